// Stand-in for the editor toolkit's file dialog: the dialog is a handler a
// test sets, else the system's. Leaves out multiple-file and folder selection.
#pragma once

#include <functional>
#include <string>

#include "aeffguitypes.h"

namespace VSTGUI {

/// Shows the dialog for `request`; answers true with the chosen path in
/// `path`, false when the user cancelled.
using FileSelectorHandler = std::function<bool(const VstFileSelect& request, std::string& path)>;
/// Sets the module-wide dialog (empty: the system's open and save dialogs,
/// which the host answers through the Windows layer).
void setFileSelectorHandler(FileSelectorHandler handler);

/// Paths written into a request whose sizeReturnPath is 0 stay below this
/// many bytes with their terminator.
constexpr int kFileSelectorDefaultPathSize = 1024;

class CFileSelector {
 public:
  /// `ptr`: the window (or effect) owning the dialog; not used.
  explicit CFileSelector(void* ptr) : ptr(ptr) {}
  /// Runs the dialog. Non-zero when a file was chosen; its path is then in
  /// `returnPath`. A path that does not fit the buffer (sizeReturnPath, or
  /// kFileSelectorDefaultPathSize when that is 0) counts as cancelled and
  /// nothing is written.
  long run(VstFileSelect* vstFileSelect);

 private:
  [[maybe_unused]] void* ptr;
};

}  // namespace VSTGUI
