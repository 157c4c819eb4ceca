#include "editor_toolkit/EditorResources.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <windows.h>

#include "editor_toolkit/CDIB.h"
#include "vstgui.h"

BitmapCache bitmapCache;

namespace {

// Resources come from this module, not from the host: the toolkit keeps the
// module's instance handle.
HMODULE resourceModule()
{
    return static_cast<HMODULE>(hInstance);
}

}  // namespace

CDIB* getCachedBitmap(int32_t resourceId)
{
    for (size_t i = 0; i < bitmapCache.ids.size(); ++i)
        if (bitmapCache.ids[i] == resourceId && bitmapCache.bitmaps[i])
            return bitmapCache.bitmaps[i];

    CDIB* bitmap = new (std::nothrow) CDIB(resourceId);
    if (!bitmap)
        return nullptr;
    // The cache's own reference, beside the one the bitmap holds from its
    // creation: views that remember and forget it never bring it to zero.
    bitmap->remember();
    try {
        bitmapCache.bitmaps.push_back(bitmap);
        try {
            bitmapCache.ids.push_back(resourceId);
        } catch (...) {
            bitmapCache.bitmaps.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        // The view is built without the bitmap; nothing is left half entered.
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

void releaseBitmapCache()
{
    for (CDIB* bitmap : bitmapCache.bitmaps)
        delete bitmap;
    bitmapCache.bitmaps.clear();
    bitmapCache.ids.clear();
}

bool loadResourceText(const char* type, const char* name, char** text, int32_t* length)
{
    const HMODULE module = resourceModule();
    HRSRC found = FindResourceA(module, name, type);
    if (!found)
        return true;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, found);
    if (!bytes && size > 0)
        return true;
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (!copy)
        return true;
    if (size > 0)
        std::memcpy(copy, bytes, size);
    copy[size] = 0;
    *text = copy;
    *length = static_cast<int32_t>(size);
    return false;
}

long selectFile(const char* initialPath, char* returnPath, VSTGUI::CFrame* frame, bool load,
                const char* title, const char* extension, int32_t returnPathSize)
{
    const char* ext = extension ? extension : "";
    VstFileType fileType("", ext, ext, ext, ext, "");
    return runFileSelector(title, load, frame, returnPath, initialPath, &fileType, returnPathSize);
}

long runFileSelector(const char* title, bool load, VSTGUI::CFrame* frame, char* returnPath,
                     const char* initialPath, VstFileType* fileType, int32_t returnPathSize)
{
    VstFileSelect request{};
    request.command = load ? kVstFileLoad : kVstFileSave;
    request.type = kVstFileType;
    request.nbFileTypes = 1;
    request.fileTypes = fileType;
    if (title) {
        std::strncpy(request.title, title, sizeof(request.title) - 1);
        request.title[sizeof(request.title) - 1] = 0;
    }
    request.initialPath = const_cast<char*>(initialPath);
    request.returnPath = returnPath;
    // The dialog writes no more than the caller's buffer holds; a path that
    // does not fit counts as no choice.
    request.sizeReturnPath = returnPathSize;
    VSTGUI::CFileSelector* selector =
        new VSTGUI::CFileSelector(frame ? frame->getSystemWindow() : nullptr);
    const long result = selector->run(&request);
    delete selector;
    return result;
}
