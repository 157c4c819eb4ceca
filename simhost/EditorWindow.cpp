/*
 * Plays the user in front of a plug-in's editor: it opens a host window, attaches the instance's
 * view to it through a port, and injects mouse, wheel and key events. An input method given a
 * point checks it first; then beforeInput clears the outcome of earlier popups, the events go in,
 * and afterInput runs the message loop, follows size changes and reports a queued answer that
 * could not be given. Menus and file dialogs call back into the object, so an answer must be
 * queued before the input that opens them. idle moves the host clock; picture repaints through
 * refresh before capturing.
 */
#include "simhost/EditorWindow.h"

#include "HostEnv.h"
#include "winhost.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace simhost {

namespace {

constexpr const char* kHostWindowClass = "SimHostPlugInWindow";
// Where the host puts its plug-in windows on the screen.
constexpr int kScreenX = 40;
constexpr int kScreenY = 30;
constexpr int kDragStep = 4;
constexpr uint32_t kIdleTickMs = 10;

// The size token a plug-in sends when its view changed size: host reference,
// then 'SETV' 'WNRS' as 32-bit words.
constexpr uint32_t kSizeTokenWords[2] = {fourCC("SETV"), fourCC("WNRS")};

// Looks the class up before registering it, so a second editor in the same process reuses the
// first one's registration.
void registerHostClass()
{
    WNDCLASSEXA existing{};
    if (GetClassInfoExA(nullptr, kHostWindowClass, &existing))
        return;
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = kHostWindowClass;
    RegisterClassExA(&c);
}

// Holds modifier keys down while it lives, as the user's fingers would.
class HeldKeys {
public:
    explicit HeldKeys(uint32_t modifiers)
    {
        if (modifiers & kShiftKey)
            hold(VK_SHIFT);
        if (modifiers & kControlKey)
            hold(VK_CONTROL);
        if (modifiers & kAltKey)
            hold(VK_MENU);
    }
    // Runs on the exception path too, so an input that ends in AnswerRefused leaves no modifier
    // down for the next one.
    ~HeldKeys()
    {
        for (int key : held)
            w32::setKeyDown(key, false);
    }

private:
    void hold(int key)
    {
        w32::setKeyDown(key, true);
        held[count++] = key;
    }
    // One slot per modifier; the constructor calls hold at most three times, so count cannot pass
    // the end.
    int held[3] = {};
    int count = 0;
};

struct Buttons {
    UINT down, up, doubleClick;
    WPARAM held;
};

// Looks at kRightButton alone; without it the left button's messages are used, whatever else is
// set.
Buttons buttonsFor(uint32_t modifiers)
{
    if (modifiers & kRightButton)
        return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON};
    return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON};
}

} // namespace

EditorWindow::EditorWindow(Instance& i) : instance(i)
{
    // Taken before the view is made, so tokens from earlier activity are passed over while a size
    // token sent during creation is still seen by the first followSize.
    tokensSeen = HostEnv_TokenCount();
    bool made = false;
    const int32_t r = instance.createView(&made);
    // A call that reports success but makes no view still counts as a failure, with
    // kErrUnsupported standing in for the missing code.
    if (r != 0 || !made)
        throw HostError{r != 0 ? r : kErrUnsupported, "the plug-in made no view"};
    const Rect size = instance.viewRect();
    registerHostClass();
    window = CreateWindowExA(0, kHostWindowClass, "Vibrolune", WS_VISIBLE, kScreenX, kScreenY,
                             size.right - size.left, size.bottom - size.top, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        throw HostError{kErrUnsupported, "the host window could not be made"};
    port = HostEnv_CreatePort(window, 0, 0);
    // Both handlers capture this, so release must take them down before the object goes away. They
    // are in place before the port is attached, so a popup opened while attaching is already
    // dismissed.
    w32::setMenuTracker([this](HMENU m, POINT) { return chooseFromMenu(m); });
    w32::setFileDialogHandler(
        [this](const w32::FileDialogRequest& asked, std::string& path) { return answerDialog(asked, path); });
    // The destructor does not run when a constructor throws, so from here on a failure has to undo
    // the port, the handlers and the window by hand.
    try {
        const int32_t attached = instance.setViewPort(port);
        if (attached != 0 || w32::childCount(window) == 0)
            throw HostError{attached != 0 ? attached : kErrUnsupported, "the plug-in opened no editor window"};
        followSize();
        refresh();
    } catch (...) {
        release();
        throw;
    }
}

EditorWindow::~EditorWindow()
{
    release();
}

// The order matters: the view is detached while its port and window still exist, then the port
// goes, and last the window the port was made for. The detach result is dropped because this runs
// in the destructor.
void EditorWindow::release()
{
    w32::setMenuTracker(nullptr);
    w32::setFileDialogHandler(nullptr);
    instance.setViewPort(nullptr);
    HostEnv_DestroyPort(port);
    DestroyWindow(window);
}

// A client rectangle starts at 0, 0, so its right edge is the width.
int EditorWindow::width() const
{
    RECT r{};
    GetClientRect(window, &r);
    return r.right;
}

int EditorWindow::height() const
{
    RECT r{};
    GetClientRect(window, &r);
    return r.bottom;
}

// The far edges are outside: a 300 x 200 window takes x from 0 to 299 and y from 0 to 199.
bool EditorWindow::contains(int x, int y) const
{
    return x >= 0 && y >= 0 && x < width() && y < height();
}

POINT EditorWindow::screenPoint(int x, int y) const
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

void EditorWindow::checkInside(int x, int y, const char* what) const
{
    if (!contains(x, y))
        throw std::invalid_argument(std::string(what) + " at (" + std::to_string(x) + ", " + std::to_string(y)
                                    + ") lies outside the editor's " + std::to_string(width()) + " x "
                                    + std::to_string(height()) + " window");
}

// Reads the tokens that arrived since the last call and advances tokensSeen past them, so a token
// is looked at once. Several size tokens lead to a single resize, to the rectangle the view
// reports now.
void EditorWindow::followSize()
{
    const int32_t count = HostEnv_TokenCount();
    bool resized = false;
    for (; tokensSeen < count; ++tokensSeen) {
        uint32_t words[3] = {};
        // A token shorter than the three words cannot be a size token; the loop's increment still
        // steps past it.
        if (HostEnv_GetToken(tokensSeen, words, sizeof words) < static_cast<int32_t>(sizeof words))
            continue;
        // The first word must be this instance's host reference, so another instance's resize does
        // not touch this window.
        resized |= words[0] == instance.info().hostReference && words[1] == kSizeTokenWords[0]
                   && words[2] == kSizeTokenWords[1];
    }
    if (!resized)
        return;
    const Rect size = instance.viewRect();
    SetWindowPos(window, nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// Replaces an earlier menu answer that has not been used; the path is followed when the menu
// opens, in chooseFromMenu.
void EditorWindow::answerNextMenu(const std::vector<int>& path)
{
    menu = Answer{true, false, {}};
    menuPath = path;
}

void EditorWindow::answerNextDialog(const std::string& path)
{
    dialog = Answer{true, false, {}};
    dialogPath = path;
}

// Called while a popup menu is up; returns the command to choose, or 0 to dismiss. A path of {2,
// 0} requires entry 2 to open a sub-menu and then takes that sub-menu's entry 0. A path that fails
// leaves its reason in menu.problem for afterInput to throw, rather than throwing through the
// plug-in's menu call.
UINT EditorWindow::chooseFromMenu(HMENU shown)
{
    if (!menu.queued || menu.asked)
        return 0;
    // Set before the path is checked, so a bad path is reported as such and not as a menu that
    // failed to open. A second menu in the same input is dismissed.
    menu.asked = true;
    HMENU at = shown;
    for (size_t k = 0; k < menuPath.size(); ++k) {
        const int position = menuPath[k];
        const int count = GetMenuItemCount(at);
        if (position < 0 || position >= count) {
            menu.problem = "entry " + std::to_string(position) + " does not exist: the menu has entries 0 to "
                           + std::to_string(count - 1);
            return 0;
        }
        char text[256] = {};
        GetMenuStringA(at, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
        const std::string entry = "entry " + std::to_string(position) + (text[0] ? " (\"" + std::string(text) + "\")" : "");
        const UINT state = GetMenuState(at, static_cast<UINT>(position), MF_BYPOSITION);
        const bool last = k + 1 == menuPath.size();
        if (state & MF_POPUP) {
            if (last) {
                menu.problem = entry + " opens a sub-menu: name one of its entries after a '/'";
                return 0;
            }
            at = GetSubMenu(at, position);
            continue;
        }
        if (!last) {
            menu.problem = entry + " opens no sub-menu";
            return 0;
        }
        if (state & MF_SEPARATOR) {
            menu.problem = entry + " is a separator";
            return 0;
        }
        if (state & (MF_GRAYED | MF_DISABLED)) {
            menu.problem = entry + " cannot be chosen";
            return 0;
        }
        return GetMenuItemID(at, position);
    }
    return 0; // an empty path dismisses the menu
}

// Writes path and returns true only when the answer is usable; false cancels the dialog. An empty
// answer cancels without a problem being recorded.
bool EditorWindow::answerDialog(const w32::FileDialogRequest& request, std::string& path)
{
    if (!dialog.queued || dialog.asked)
        return false;
    dialog.asked = true;
    if (dialogPath.empty())
        return false;
    struct stat info{};
    if (!request.save && (stat(dialogPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) {
        dialog.problem = "there is no file " + dialogPath + " to open";
        return false;
    }
    if (request.save) {
        const size_t slash = dialogPath.find_last_of('/');
        // The folder that must exist: "out/a.wav" gives "out", "a.wav" gives ".", and "/a.wav"
        // gives "/".
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : dialogPath.substr(0, slash);
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            dialog.problem = "there is no folder " + folder + " to save " + dialogPath + " in";
            return false;
        }
    }
    path = dialogPath;
    return true;
}

// Clears the outcome but keeps queued, so the answer given just before this input stays armed.
void EditorWindow::beforeInput()
{
    menu.asked = dialog.asked = false;
    menu.problem.clear();
    dialog.problem.clear();
}

void EditorWindow::afterInput()
{
    w32::pumpMessages();
    followSize();
    // A queued answer belongs to the input right after it.
    std::string problem;
    // The menu comes second, so its problem is the one thrown when both answers fail. Both are
    // reset before the throw, and the next input starts with nothing queued.
    for (Answer* a : {&dialog, &menu}) {
        if (a->queued && !a->asked)
            problem = a == &menu ? "no menu opened for the choice" : "no file dialog opened for the answer";
        else if (a->queued && !a->problem.empty())
            problem = a->problem;
        *a = Answer{};
    }
    if (!problem.empty())
        throw AnswerRefused(problem);
}

void EditorWindow::click(int x, int y, uint32_t modifiers)
{
    checkInside(x, y, "a click");
    beforeInput();
    // Lives until the method returns, so the modifiers are still down while afterInput runs the
    // message loop.
    HeldKeys keys(modifiers);
    const Buttons b = buttonsFor(modifiers);
    const POINT p = screenPoint(x, y);
    // The pointer arrives before the button goes down, as it would under a real hand.
    w32::injectMouse(WM_MOUSEMOVE, p);
    lastClicked = w32::injectMouse(b.down, p);
    w32::injectMouse(b.up, p);
    if (modifiers & kDoubleClick) {
        w32::injectMouse(b.doubleClick, p);
        w32::injectMouse(b.up, p);
    }
    afterInput();
}

void EditorWindow::drag(int x, int y, int dx, int dy, uint32_t modifiers)
{
    checkInside(x, y, "a drag");
    checkInside(x + dx, y + dy, "the end of a drag");
    beforeInput();
    HeldKeys keys(modifiers);
    const Buttons b = buttonsFor(modifiers);
    w32::injectMouse(WM_MOUSEMOVE, screenPoint(x, y));
    lastClicked = w32::injectMouse(b.down, screenPoint(x, y));
    // Rounds up on the longer axis: dx 10, dy 3 gives (10 + 3) / 4 = 3 steps, through x offsets 3,
    // 7 and 10. With no movement there are 0 steps, so the loop and its division are skipped.
    const int steps = (std::max(std::abs(dx), std::abs(dy)) + kDragStep - 1) / kDragStep;
    for (int s = 1; s <= steps; ++s) {
        // Evenly spaced points on the way, so no step is longer than 4 pixels.
        const int px = x + static_cast<int>(std::lround(static_cast<double>(dx) * s / steps));
        const int py = y + static_cast<int>(std::lround(static_cast<double>(dy) * s / steps));
        // Moves carry the held button's flag, which is how a window tells a drag from hovering.
        w32::injectMouse(WM_MOUSEMOVE, screenPoint(px, py), b.held);
    }
    w32::injectMouse(b.up, screenPoint(x + dx, y + dy));
    afterInput();
}

void EditorWindow::move(int x, int y)
{
    checkInside(x, y, "the pointer");
    beforeInput();
    w32::injectMouse(WM_MOUSEMOVE, screenPoint(x, y));
    afterInput();
}

void EditorWindow::wheel(int x, int y, int notches)
{
    checkInside(x, y, "the wheel");
    beforeInput();
    const POINT p = screenPoint(x, y);
    w32::injectMouse(WM_MOUSEMOVE, p);
    // Windows counts the wheel in units of 120 per notch, so -2 notches are sent as -240.
    w32::injectWheel(p, notches * WHEEL_DELTA);
    afterInput();
}

void EditorWindow::type(const std::string& text)
{
    beforeInput();
    // The clicked window may have been destroyed since, for example a text field that closed; then
    // the window at the editor's top-left corner gets the input.
    HWND target = lastClicked && IsWindow(lastClicked) ? lastClicked : WindowFromPoint(screenPoint(0, 0));
    SetFocus(target);
    for (char c : text)
        w32::injectChar(c);
    afterInput();
}

void EditorWindow::press(NamedKey key)
{
    beforeInput();
    HWND target = lastClicked && IsWindow(lastClicked) ? lastClicked : WindowFromPoint(screenPoint(0, 0));
    SetFocus(target);
    int virtualKey = VK_RETURN;
    char character = 0;
    switch (key) {
    case NamedKey::Return: virtualKey = VK_RETURN; character = '\r'; break;
    case NamedKey::Escape: virtualKey = VK_ESCAPE; character = 0x1B; break;
    case NamedKey::Tab: virtualKey = VK_TAB; character = '\t'; break;
    case NamedKey::Backspace: virtualKey = VK_BACK; character = '\b'; break;
    }
    // Key down, character, key up is the sequence a Windows message loop yields for these keys, so
    // handlers of either message kind respond.
    w32::injectKey(virtualKey, true);
    w32::injectChar(character);
    w32::injectKey(virtualKey, false);
    afterInput();
}

void EditorWindow::idle(double seconds)
{
    // Rounds up to whole ticks: 0.025 s is 2.5 ticks and runs 3. The small subtraction keeps
    // rounding error in an exact multiple from adding a tick; zero or negative time runs none.
    const auto ticks = static_cast<long long>(std::ceil(seconds * 1000.0 / kIdleTickMs - 1e-9));
    for (long long t = 0; t < ticks; ++t) {
        // The clock moves first, so timers due in this tick have fired before messages are
        // handled, the plug-in idles and its size is checked.
        pumpMessages(kIdleTickMs);
        w32::pumpMessages();
        instance.idle();
        followSize();
    }
}

void EditorWindow::refresh()
{
    w32::pumpMessages();
    instance.idle();
    followSize();
    // The host paints its window: the plug-in's view draws all of itself as
    // it is now, whether or not the editor's own idle has drawn it yet.
    instance.drawView();
}

w32::WindowPicture EditorWindow::picture()
{
    refresh();
    return w32::captureWindow(window);
}

namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Needed although it does nothing: given a null flush function, libpng falls back to its stdio
// one, which would take the vector pointer for a FILE.
void flushNothing(png_structp) {}

} // namespace

std::vector<unsigned char> pictureAsPNG(const w32::WindowPicture& picture)
{
    std::vector<unsigned char> bytes;
    if (picture.width <= 0 || picture.height <= 0)
        return bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw std::bad_alloc();
    }
    // Built before setjmp, so that a jump back does not skip its construction and the throw below
    // destroys it normally.
    std::vector<unsigned char> row(static_cast<size_t>(picture.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::bad_alloc();  // libpng fails only when memory runs out here
    }
    png_set_write_fn(png, &bytes, appendToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        // Rows are packed at four bytes a pixel: in a picture 10 wide, row 2 starts at byte 80.
        // The loop below swaps blue and red into RGB order and drops the fourth byte.
        const unsigned char* p = &picture.bgra[static_cast<size_t>(y) * picture.width * 4];
        for (int x = 0; x < picture.width; ++x) {
            row[static_cast<size_t>(x) * 3] = p[x * 4 + 2];
            row[static_cast<size_t>(x) * 3 + 1] = p[x * 4 + 1];
            row[static_cast<size_t>(x) * 3 + 2] = p[x * 4];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace simhost
