// Stand-in for the editor toolkit's file dialog, run by a handler. Leaves out
// multiple-file and folder selection.
#include "cfileselector.h"

#include <cstring>

namespace VSTGUI {

namespace {
FileSelectorHandler& handler() {
  static FileSelectorHandler h;
  return h;
}
}  // namespace

void setFileSelectorHandler(FileSelectorHandler h) { handler() = std::move(h); }

long CFileSelector::run(VstFileSelect* request) {
  if (!request || !handler()) return 0;
  std::string path;
  if (!handler()(*request, path)) return 0;
  if (!request->returnPath) return 0;
  const std::size_t capacity = request->sizeReturnPath > 0
                                   ? static_cast<std::size_t>(request->sizeReturnPath)
                                   : static_cast<std::size_t>(kFileSelectorDefaultPathSize);
  // A cut path would name another file: refuse it whole.
  if (path.empty() || path.size() + 1 > capacity) return 0;
  std::memcpy(request->returnPath, path.c_str(), path.size() + 1);
  return 1;
}

}  // namespace VSTGUI
