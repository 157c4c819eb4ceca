// Module-wide state of the library: the group pointer, the global lock, the
// module's handle and path, the plug-in resource file. Kept in plain storage
// that needs no constructor or destructor, so it is usable while the module
// is being loaded and unloaded, whatever order the module's objects are set
// up and torn down in.
#include "PlugInEntry.h"

#include "CProcessGroup.h"
#include "PlugInGlue.h"

#include <dlfcn.h>

#include <cstring>
#include <new>

namespace {

CProcessGroup* gGroup = nullptr;
DigiExtResFile gResourceFile = nullptr;
void* gModuleHandle = nullptr;
bool gModuleKnown = false;
char gModulePath[4096] = {0};

alignas(std::recursive_mutex) unsigned char gLockStorage[sizeof(std::recursive_mutex)];
std::recursive_mutex* gLock = nullptr;

void findModule()
{
    if (gModuleKnown)
        return;
    gModuleKnown = true;
    // The module is the object this function was loaded from; its handle is
    // its load address, as a module handle is on the platform the library
    // comes from.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&findModule), &info) && info.dli_fname) {
        gModuleHandle = info.dli_fbase;
        std::strncpy(gModulePath, info.dli_fname, sizeof(gModulePath) - 1);
    }
}

} // namespace

void SetPlugInGroup(CProcessGroup* group)
{
    gGroup = group;
}

CProcessGroup* GetPlugInGroup()
{
    return gGroup;
}

__attribute__((weak)) void DeletePlugInGroup()
{
    CPlugInLock lock;
    if (!gGroup)
        return;
    CProcessGroup* group = gGroup;
    delete group;
    gGroup = nullptr;
}

void* PlugInModuleInstance()
{
    findModule();
    return gModuleHandle;
}

const char* PlugInModulePath()
{
    findModule();
    return gModulePath;
}

DigiExtResFile PlugInResourceFile()
{
    return gResourceFile;
}

void SetPlugInResourceFile(DigiExtResFile file)
{
    gResourceFile = file;
}

std::recursive_mutex& PlugInGlobalLock()
{
    // Made on first use and never destroyed (see the file comment).
    if (!gLock)
        gLock = new (gLockStorage) std::recursive_mutex();
    return *gLock;
}
