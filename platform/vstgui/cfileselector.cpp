// Stand-in for the editor toolkit's file dialog, run by a handler a test sets,
// else by the system's open and save dialogs. Leaves out multiple-file and
// folder selection.
#include "cfileselector.h"

#include <cstring>
#include <string>
#include <vector>

#include "windows.h"

namespace VSTGUI {

namespace {
FileSelectorHandler& handler() {
  static FileSelectorHandler h;
  return h;
}
}  // namespace

void setFileSelectorHandler(FileSelectorHandler h) { handler() = std::move(h); }

namespace {

// The system's open or save dialog for the request, writing into the
// request's buffer of `capacity` bytes.
long runSystemDialog(VstFileSelect& request, std::size_t capacity) {
  // Filter pairs: the type's name (else its extension) and "*.ext", each
  // NUL-ended, the list ended by an empty text.
  std::string filter;
  for (VstInt32 i = 0; request.fileTypes && i < request.nbFileTypes; ++i) {
    const VstFileType& t = request.fileTypes[i];
    filter += std::string(t.name[0] ? t.name : t.dosType) + '\0' + "*." + t.dosType + '\0';
  }
  filter += '\0';
  // The dialog writes into a buffer of its own; the request's buffer gets a
  // chosen path only.
  std::vector<char> chosenPath(capacity, '\0');
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = chosenPath.data();
  dialog.nMaxFile = static_cast<DWORD>(capacity);
  dialog.lpstrInitialDir = request.initialPath;
  dialog.lpstrTitle = request.title;
  dialog.lpstrDefExt = request.fileTypes && request.nbFileTypes > 0 ? request.fileTypes[0].dosType : nullptr;
  const bool save = request.command == kVstFileSave;
  dialog.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                 (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  const BOOL chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
  if (!chosen || !chosenPath[0]) return 0;
  std::memcpy(request.returnPath, chosenPath.data(), capacity);
  return 1;
}

}  // namespace

long CFileSelector::run(VstFileSelect* request) {
  if (!request || !request->returnPath) return 0;
  const std::size_t capacity = request->sizeReturnPath > 0
                                   ? static_cast<std::size_t>(request->sizeReturnPath)
                                   : static_cast<std::size_t>(kFileSelectorDefaultPathSize);
  if (!handler()) return runSystemDialog(*request, capacity);
  std::string path;
  if (!handler()(*request, path)) return 0;
  // A cut path would name another file: refuse it whole.
  if (path.empty() || path.size() + 1 > capacity) return 0;
  std::memcpy(request->returnPath, path.c_str(), path.size() + 1);
  return 1;
}

}  // namespace VSTGUI
