#pragma once
// Module-level services every editor needs: the bitmap cache, the resource
// text loader and (with the toolkit's file selector) the file dialogs.
//
// Context: the host's user-interface thread only (editor construction,
// opening, building and closing); module-wide state without locks.

#include <cstdint>
#include <vector>

class CDIB;
struct VstFileType;
namespace VSTGUI {
class CFrame;
}

/// The module-wide bitmap cache: two lists of equal length, position i of
/// `bitmaps` being the bitmap loaded from resource id `ids[i]`. Entries are
/// only appended (an id is looked up before it is entered, so it never stands
/// twice) and only `releaseBitmapCache` removes them. The cache holds one
/// reference of its own to each bitmap, so views that remember and forget a
/// bitmap can never bring its count to zero.
struct BitmapCache
{
    std::vector<int32_t> ids;
    std::vector<CDIB*> bitmaps;
};
extern BitmapCache bitmapCache;

/// The cached bitmap of this "PNG" resource id, loaded on first use; null only
/// when memory for a new bitmap cannot be had. A resource that does not load
/// is cached like any other bitmap (as the empty bitmap the loader leaves).
/// Callers treat id 0 as "no bitmap" and do not ask for it.
CDIB* getCachedBitmap(int32_t resourceId);

/// Deletes every cached bitmap outright, whatever its reference count, and
/// empties the cache. Called when the last editor object of the module goes.
void releaseBitmapCache();

/// Copies the module's resource of this type and name into a new buffer
/// (freed by the caller with free) followed by a NUL; `length` is the
/// resource's size, not the distance to a NUL inside it. Answers true, with
/// nothing allocated and the outs untouched, when there is no such resource
/// (or no memory for the copy); false on success.
bool loadResourceText(const char* type, const char* name, char** text, int32_t* length);

/// Shows the platform's open (load true) or save dialog for files of one
/// extension; answers non-zero when the user chose a file, whose path is then
/// in `returnPath`. A path longer than `returnPathSize` bytes with its
/// terminator is refused (answer 0) rather than cut or overflowing the buffer.
long selectFile(const char* initialPath, char* returnPath, VSTGUI::CFrame* frame, bool load,
                const char* title, const char* extension, int32_t returnPathSize);

/// Fills a file dialog request and runs a file selector for the frame's window.
long runFileSelector(const char* title, bool load, VSTGUI::CFrame* frame, char* returnPath,
                     const char* initialPath, VstFileType* fileType, int32_t returnPathSize);
