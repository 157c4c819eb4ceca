// The entry glue: what runs when the module is loaded and unloaded, and the
// module's open and close entries. Loading keeps the module handle; when the
// host's engine offers "SetPlugInOpenAndCloseProcs" the open and close
// procedures are handed to it, otherwise the open procedure runs at once (a
// failure then leaves the module refusing to open) and unloading runs the
// close procedure.
#include "PlugInEntry.h"

#include "CDAEError.h"
#include "CProcessGroup.h"
#include "DAE.h"
#include "DigiExt.h"
#include "PlugInGlue.h"

#include <string>

namespace {

int32_t gOpenCount = 0;
bool gRegistered = false;
ComponentResult gLoadFailure = kNoErr;

// The first open opens "<module path>.rsr" and makes the group; later opens
// only count. A failed open counts nothing, so a later open tries again.
int32_t openProcedure()
{
    try {
        CPlugInLock lock;
        if (gOpenCount > 0) {
            ++gOpenCount;
            return kNoErr;
        }
        const std::string path = std::string(PlugInModulePath()) + ".rsr";
        DigiExtResFile file = DigiExt_OpenResFile(path.c_str());
        if (!file)
            return kErrNotOpen;
        SetPlugInResourceFile(file);
        int32_t result;
        try {
            result = NewPlugIn(0);
        } catch (...) {
            result = kErrUnknownException;
        }
        if (result != kNoErr) {
            DeletePlugInGroup();
            DigiExt_CloseResFile(file);
            SetPlugInResourceFile(nullptr);
            return result;
        }
        gOpenCount = 1;
        return kNoErr;
    } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
    } catch (...) {
        return kErrUnknownException;
    }
}

// Each close counts; the last one deletes the group and closes the file.
int32_t closeProcedure()
{
    try {
        CPlugInLock lock;
        if (gOpenCount == 0 || --gOpenCount > 0)
            return kNoErr;
        DeletePlugInGroup();
        if (DigiExtResFile file = PlugInResourceFile()) {
            DigiExt_CloseResFile(file);
            SetPlugInResourceFile(nullptr);
        }
        return kNoErr;
    } catch (...) {
        return kErrUnknownException;
    }
}

__attribute__((constructor)) void attachModule()
{
    PlugInModuleInstance();
    auto setProcs = reinterpret_cast<DAESetPlugInOpenAndCloseProcsFn>(
        DAE_GetProcAddress("SetPlugInOpenAndCloseProcs"));
    if (setProcs) {
        setProcs(openProcedure, closeProcedure);
        gRegistered = true;
    } else {
        gLoadFailure = openProcedure();
    }
}

__attribute__((destructor)) void detachModule()
{
    if (!gRegistered)
        closeProcedure();
}

} // namespace

extern "C" int32_t WinPlugInOpen(int32_t interfaceNumber)
{
    if (interfaceNumber != kPlugInInterfaceNumber)
        return kErrWrongInterface;
    if (gLoadFailure != kNoErr)
        return gLoadFailure;
    return openProcedure();
}

extern "C" int32_t WinPlugInClose(void)
{
    return closeProcedure();
}
