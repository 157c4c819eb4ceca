// Popup menus and the common file dialogs of the Windows stand-in. Nothing is
// shown: the host answers each menu and dialog as its user would, through
// the tracker and the handler it sets (winhost_ui.h). Leaves out menu bars,
// owner-drawn items, bitmaps, keyboard navigation and multiple selection.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"
#include "winhost_ui.h"

namespace {

struct MenuItem {
  UINT flags;
  UINT_PTR id;  // the command, or the sub-menu for MF_POPUP
  std::string text;
};

struct Menu {
  std::vector<MenuItem> items;
};

struct MenuState {
  std::map<HMENU, std::unique_ptr<Menu>> menus;
  // Raised before use, so the first handle is 0x70010. resetMenus does not rewind it, which keeps
  // old handles from naming new menus.
  uintptr_t next = 0x70000;
  w32::MenuTracker tracker;
  w32::FileDialogHandler dialogs;
};

MenuState& ms() {
  static MenuState s;
  return s;
}

// One value per thread, so a dialog on one thread does not overwrite the error another thread is
// about to read.
thread_local DWORD lastDialogError = 0;

Menu* findMenu(HMENU h) {
  auto it = ms().menus.find(h);
  return it == ms().menus.end() ? nullptr : it->second.get();
}

// By position, any item can be returned, separators and sub-menus included. By command, both are
// skipped and only this menu's own items are searched. The pointer lasts until the menu is
// appended to or destroyed.
const MenuItem* itemOf(HMENU h, UINT item, UINT flags) {
  Menu* m = findMenu(h);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
  for (const MenuItem& i : m->items)
    if (!(i.flags & (MF_POPUP | MF_SEPARATOR)) && i.id == item) return &i;
  return nullptr;
}

// Whether `command` is an item the user can choose, in the menu or its sub-menus.
bool choosable(HMENU h, UINT_PTR command) {
  Menu* m = findMenu(h);
  if (!m) return false;
  for (const MenuItem& i : m->items) {
    if (i.flags & MF_POPUP) {
      if (choosable(reinterpret_cast<HMENU>(i.id), command)) return true;
    } else if (!(i.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) && i.id == command) {
      return true;
    }
  }
  return false;
}

// FALSE with a zero error means the dialog was cancelled; FALSE with a non-zero error means the
// request failed.
BOOL runFileDialog(OPENFILENAMEA* request, bool save) {
  lastDialogError = 0;
  if (!request || !request->lpstrFile || request->nMaxFile == 0) {
    lastDialogError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  // With no handler set, the dialog behaves as if the user had cancelled it.
  if (!ms().dialogs) return FALSE;
  w32::FileDialogRequest shown;
  shown.save = save;
  shown.title = request->lpstrTitle ? request->lpstrTitle : "";
  shown.initialFolder = request->lpstrInitialDir ? request->lpstrInitialDir : "";
  // The length is bounded by nMaxFile, so a buffer without a terminator is not read past its end.
  shown.fileName = std::string(request->lpstrFile, strnlen(request->lpstrFile, request->nMaxFile));
  shown.defaultExtension = request->lpstrDefExt ? request->lpstrDefExt : "";
  shown.flags = request->Flags;
  // The filter is a run of terminated strings closed by an empty one: "Text\0*.txt\0\0" yields two
  // entries.
  for (const char* f = request->lpstrFilter; f && *f; f += std::strlen(f) + 1) shown.filter.emplace_back(f);
  std::string path;
  if (!ms().dialogs(shown, path) || path.empty()) return FALSE;
  // One extra for the terminator: a path of 260 characters needs nMaxFile of at least 261. When it
  // does not fit, the caller's buffer is left as it was.
  if (path.size() + 1 > request->nMaxFile) {
    lastDialogError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::memcpy(request->lpstrFile, path.c_str(), path.size() + 1);
  const size_t slash = path.find_last_of("\\/");
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.find_last_of('.');
  request->nFileOffset = static_cast<WORD>(std::min<size_t>(nameAt, 0xFFFF));
  // For "C:\a\b.txt" the name starts at 5 and the extension at 7. A dot before the name does not
  // count, so "dir.v1/name" gives 0.
  request->nFileExtension =
      static_cast<WORD>(dot == std::string::npos || dot < nameAt ? 0 : std::min<size_t>(dot + 1, 0xFFFF));
  return TRUE;
}

}  // namespace

HMENU CreatePopupMenu() {
  MenuState& s = ms();
  HMENU h = reinterpret_cast<HMENU>(s.next += 0x10);
  s.menus[h] = std::make_unique<Menu>();
  return h;
}

BOOL DestroyMenu(HMENU h) {
  Menu* m = findMenu(h);
  if (!m) return FALSE;
  // Copied because erasing the menu destroys its items. Erasing before descending also ends the
  // recursion if a menu contains itself, since the second visit no longer finds it.
  const std::vector<MenuItem> items = m->items;
  ms().menus.erase(h);
  for (const MenuItem& i : items)
    if (i.flags & MF_POPUP) DestroyMenu(reinterpret_cast<HMENU>(i.id));
  return TRUE;
}

BOOL IsMenu(HMENU h) { return findMenu(h) != nullptr; }

BOOL AppendMenuA(HMENU h, UINT flags, UINT_PTR id, LPCSTR text) {
  Menu* m = findMenu(h);
  // A sub-menu must already exist when it is attached. From then on DestroyMenu on the parent
  // destroys it as well.
  if (!m || ((flags & MF_POPUP) && !findMenu(reinterpret_cast<HMENU>(id)))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  m->items.push_back(MenuItem{flags, (flags & MF_SEPARATOR) ? 0 : id,
                              (flags & MF_SEPARATOR) || !text ? std::string() : std::string(text)});
  return TRUE;
}

// An unknown menu gives -1, which keeps it apart from an empty one, 0.
int GetMenuItemCount(HMENU h) {
  Menu* m = findMenu(h);
  return m ? static_cast<int>(m->items.size()) : -1;
}

// Sub-menus and positions out of range give -1; a separator gives 0, the id AppendMenuA stored for
// it.
UINT GetMenuItemID(HMENU h, int position) {
  const MenuItem* i = position >= 0 ? itemOf(h, static_cast<UINT>(position), MF_BYPOSITION) : nullptr;
  if (!i || (i->flags & MF_POPUP)) return static_cast<UINT>(-1);
  return static_cast<UINT>(i->id);
}

HMENU GetSubMenu(HMENU h, int position) {
  const MenuItem* i = position >= 0 ? itemOf(h, static_cast<UINT>(position), MF_BYPOSITION) : nullptr;
  return i && (i->flags & MF_POPUP) ? reinterpret_cast<HMENU>(i->id) : nullptr;
}

int GetMenuStringA(HMENU h, UINT item, LPSTR text, int size, UINT flags) {
  const MenuItem* i = itemOf(h, item, flags);
  if (!i) return 0;
  // Without a buffer the answer is the full text length, terminator not counted.
  if (!text || size <= 0) return static_cast<int>(i->text.size());
  // Leaves room for the terminator: "Open" into a buffer of 4 becomes "Ope" and returns 3.
  const int n = std::min<int>(size - 1, static_cast<int>(i->text.size()));
  std::memcpy(text, i->text.data(), static_cast<size_t>(n));
  text[n] = 0;
  return n;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  const MenuItem* i = itemOf(h, item, flags);
  // Zero is a valid answer, an enabled and unchecked plain item, so a missing item is reported as
  // -1.
  return i ? i->flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP) : static_cast<UINT>(-1);
}

BOOL TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!findMenu(h)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UINT command = 0;
  if (ms().tracker) {
    // A copy: the tracker may set another tracker.
    const w32::MenuTracker tracker = ms().tracker;
    command = tracker(h, POINT{x, y});
  }
  // The menu is looked up again because the tracker may have destroyed it. A command that is
  // absent, greyed or disabled is treated as no choice.
  if (command != 0 && (!findMenu(h) || !choosable(h, command))) command = 0;
  // Here the result is the command itself and no message is sent; 0 means nothing was chosen.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  // Sent before this function returns. Only the low 16 bits go out, so command 0x12345 would
  // arrive as 0x2345.
  if (command != 0 && owner && !(flags & TPM_NONOTIFY)) SendMessageA(owner, WM_COMMAND, command & 0xFFFF, 0);
  return command != 0;
}

BOOL GetOpenFileNameA(OPENFILENAMEA* request) { return runFileDialog(request, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* request) { return runFileDialog(request, true); }
// Reports on the calling thread's latest dialog, as each new one first sets the value back to 0.
DWORD CommDlgExtendedError() { return lastDialogError; }

namespace w32 {

void setMenuTracker(MenuTracker tracker) { ms().tracker = std::move(tracker); }

// Drops the tracker and the dialog handler too, so later menus return no command and later dialogs
// count as cancelled until new ones are set.
void resetMenus() {
  ms().menus.clear();
  ms().tracker = nullptr;
  ms().dialogs = nullptr;
}
void setFileDialogHandler(FileDialogHandler handler) { ms().dialogs = std::move(handler); }

}  // namespace w32
