// The module level of the host library stand-in: the module's single group,
// the global lock, the module handle kept at load, and the module's own entry
// NewPlugIn that the entry glue calls.
#pragma once

#include "PlugInRoutines.h"

#include <cstdint>
#include <mutex>

class CProcessGroup;

/// The module's own entry (defined by the plug-in, not by the library): makes
/// the group, stores it with SetPlugInGroup before initialising it, and
/// answers 0 or a host error code. Called by the open procedure only.
extern "C" PI_EXPORT int16_t NewPlugIn(uint32_t unused);

/// The module's single group; null before NewPlugIn and after DeletePlugInGroup.
void SetPlugInGroup(CProcessGroup* group);
CProcessGroup* GetPlugInGroup();
/// Under the global lock: deletes the group when there is one and clears the
/// pointer. A second call does nothing.
void DeletePlugInGroup();

/// The handle of the module the library is linked into (its load address),
/// kept when the module is loaded.
void* PlugInModuleInstance();
/// The module's full file path ("" when unknown).
const char* PlugInModulePath();
/// The plug-in's resource file ("<module path>.rsr"), null while the module
/// is not open.
DigiExtResFile PlugInResourceFile();

/// The library's global lock: recursive, because plug-in code calls back into
/// the library from inside locked calls (render -> automation).
std::recursive_mutex& PlugInGlobalLock();

/// Holds the global lock for a scope.
class CPlugInLock {
public:
    CPlugInLock() : mLock(PlugInGlobalLock()) {}

private:
    std::lock_guard<std::recursive_mutex> mLock;
};
