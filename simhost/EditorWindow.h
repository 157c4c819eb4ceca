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
#include <stdexcept>
#include <string>
#include <vector>

namespace simhost {

/// Buttons and keys held for a click or a drag; 0 is the left button alone.
enum PointerModifier : uint32_t {
    kRightButton = 1 << 0,
    kDoubleClick = 1 << 1,  ///< a double click (press, release, second press, release)
    kShiftKey = 1 << 2,
    kControlKey = 1 << 3,
    kAltKey = 1 << 4,
};

/// An answer to a menu or a file dialog that could not be given: nothing
/// asked for it, or it names no entry or file there is.
struct AnswerRefused : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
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

    // --- answers to what the editor pops up ---------------------------------------
    // With no answer given, every popup menu is dismissed and every file
    // dialog cancelled, as a user who closes them would.
    /// The choice for the next popup menu: the entry at each position in turn
    /// (from 0, separators counted), down into sub-menus; empty dismisses it.
    /// The next input (click, drag, move, wheel, key) must open a menu, and the
    /// path must name an entry that can be chosen; else that input throws
    /// AnswerRefused saying why (the menu is then dismissed).
    void answerNextMenu(const std::vector<int>& path);
    /// The answer to the next file dialog: the file to choose, empty to
    /// cancel. The next input must open a dialog; a file to open must exist
    /// and a file to save must have an existing folder, else that input
    /// throws AnswerRefused (the dialog is then cancelled).
    void answerNextDialog(const std::string& path);

    // --- time --------------------------------------------------------------------
    /// The host's idle for `seconds`: ticks 10 ms apart, each moving the host
    /// clock on (the module's timers fire on the way), running the message
    /// loop and the process's idle. At least one tick for any positive time.
    void idle(double seconds);
    /// The message loop and the process's idle once, the clock standing still,
    /// then the host paints its window: the view draws all of itself as it is.
    void refresh();

    /// What the window shows, after a refresh.
    w32::WindowPicture picture();

    /// The host's top-level window.
    HWND hostWindow() const { return window; }

private:
    /// Detaches the port, destroys it and the window, forgets the answers.
    void release();
    POINT screenPoint(int x, int y) const;
    void checkInside(int x, int y, const char* what) const;
    /// Resizes the window to the view when the plug-in sent a size token since.
    void followSize();
    void beforeInput();
    /// Runs the message loop, follows the size, and throws for an answer that
    /// found nothing to answer or could not be given.
    void afterInput();
    UINT chooseFromMenu(HMENU menu);
    bool answerDialog(const w32::FileDialogRequest& request, std::string& path);

    /// A queued answer and what became of it during the last input.
    struct Answer {
        bool queued = false;
        bool asked = false;
        std::string problem;
    };

    Instance& instance;
    HWND window = nullptr;
    PI_Port port = nullptr;
    HWND lastClicked = nullptr;
    int32_t tokensSeen = 0;
    Answer menu, dialog;
    std::vector<int> menuPath;
    std::string dialogPath;
};

/// The bytes of a PNG file (8-bit RGB) of the picture; empty for an empty picture.
std::vector<unsigned char> pictureAsPNG(const w32::WindowPicture& picture);

} // namespace simhost
