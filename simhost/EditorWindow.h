// The host's window for an instance's editor: a top-level window of the
// host with a port in it, to which the instance's view is attached (the
// plug-in opens its editor window inside), and the user's mouse, wheel and
// keys entering it as the system delivers them. The window follows the
// editor's size whenever the plug-in tells the host it changed. Idle runs on
// the host clock, which moves only when told to, so runs are repeatable.
//
// Points are in the editor's coordinates: the window's client area, whose
// top-left corner is the editor frame's. Single-threaded, like the Instance.
#pragma once

#include "simhost/SimHost.h"
#include "winhost_ui.h"

#include <cstdint>
#include <string>

namespace simhost {

/// Buttons and keys held for a click or a drag; 0 is the left button alone.
enum PointerModifier : uint32_t {
    kRightButton = 1 << 0,
    kDoubleClick = 1 << 1,  ///< a double click (press, release, second press, release)
    kShiftKey = 1 << 2,
    kControlKey = 1 << 3,
    kAltKey = 1 << 4,
};

/// A key that types no character.
enum class NamedKey { Return, Escape, Tab, Backspace };

class EditorWindow {
public:
    /// Opens the instance's view in a new host window the size of the view,
    /// and lets the window paint. Throws HostError when the plug-in makes no
    /// view or opens no editor window in it.
    explicit EditorWindow(Instance& instance);
    /// Detaches the port (the plug-in closes its editor) and destroys the window.
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    /// The window's client size, which is the editor's.
    int width() const;
    int height() const;
    /// True when (x, y) lies in the window.
    bool contains(int x, int y) const;

    // --- the user's input (each throws std::invalid_argument for a point
    // outside the window, before anything is sent) -----------------------------
    /// Press and release at (x, y).
    void click(int x, int y, uint32_t modifiers = 0);
    /// Press at (x, y), move by (dx, dy) in steps of at most 4 pixels along
    /// each axis, release there. The end point must lie in the window too.
    void drag(int x, int y, int dx, int dy, uint32_t modifiers = 0);
    /// The pointer moves to (x, y) with no button held.
    void move(int x, int y);
    /// `notches` turns of the wheel at (x, y), negative towards the user.
    void wheel(int x, int y, int notches);
    /// Characters typed into the window the last click went to (the editor
    /// frame's before any click).
    void type(const std::string& text);
    /// A key pressed and released there.
    void press(NamedKey key);

    // --- time --------------------------------------------------------------------
    /// The host's idle for `seconds`: ticks 10 ms apart, each moving the host
    /// clock on (the module's timers fire on the way), running the message
    /// loop and the process's idle. At least one tick for any positive time.
    void idle(double seconds);
    /// The message loop and the process's idle once, the clock standing still:
    /// what the editor has to redraw is drawn.
    void refresh();

    /// What the window shows, after a refresh.
    w32::WindowPicture picture();

    /// The host's top-level window.
    HWND hostWindow() const { return window; }

private:
    POINT screenPoint(int x, int y) const;
    void checkInside(int x, int y, const char* what) const;
    /// Resizes the window to the view when the plug-in sent a size token since.
    void followSize();
    void afterInput();

    Instance& instance;
    HWND window = nullptr;
    PI_Port port = nullptr;
    HWND lastClicked = nullptr;
    int32_t tokensSeen = 0;
};

/// Writes a picture as an 8-bit RGB PNG file; false (with errno's reason in
/// `error` when given) when the file cannot be written.
bool writePictureAsPNG(const w32::WindowPicture& picture, const std::string& path, std::string* error = nullptr);

} // namespace simhost
