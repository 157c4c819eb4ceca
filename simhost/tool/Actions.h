// What a user does in the editor window, as `screenshot` and `render` take it
// from `--do ACTION` options, applied in order to the host's editor window
// (simhost/EditorWindow.h). Points are in the editor's coordinates, the
// window's client area from its top-left corner.
//   click:X,Y[:MODS]      press and release; MODS a '+'-joined list of right,
//                         double, shift, ctrl, alt
//   drag:X,Y:DX,DY[:MODS] press, move by DX,DY in steps of at most 4 pixels,
//                         release
//   move:X,Y              the pointer over a point, no button held
//   wheel:X,Y:N           N notches of the wheel, negative towards the user
//   key:TEXT              typed into the focused view; {Return}, {Escape},
//                         {Tab}, {Backspace} press those keys, {{ types a {
//   menu:N[/M...]         the choice for the next menu that pops up (entry N
//                         from 0, separators counted, then M in its sub-menu);
//   menu:dismiss          closes it; either is given before the input opening it
//   dialog:PATH           the answer of the next file dialog; dialog:cancel
//   idle:SECONDS          the host's idle for that long, ticks 10 ms apart
//   shot:FILE.png         a picture of the window at this point
#pragma once

#include "simhost/EditorWindow.h"
#include "simhost/tool/OutputFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vltool {

struct Action {
    enum Kind { Click, Drag, Move, Wheel, Key, Menu, Dialog, Idle, Shot };
    /// A piece of `key:` text: characters to type, or one named key.
    struct Keystroke {
        bool named = false;
        simhost::NamedKey key = simhost::NamedKey::Return;
        std::string characters;
    };

    Kind kind = Click;
    std::string written;           ///< the action as given, for messages
    int x = 0, y = 0, dx = 0, dy = 0;
    uint32_t modifiers = 0;        ///< simhost::PointerModifier flags
    int notches = 0;
    std::vector<Keystroke> keys;
    std::vector<int> menuPath;     ///< empty: dismiss the menu
    std::string path;              ///< Dialog: the answer, empty to cancel; Shot: the file
    double seconds = 0.0;
};

/// One `--do` action; throws UsageError naming it when it cannot be read.
Action parseAction(const std::string& text);

/// Applies the actions in order. The picture of each shot goes, PNG encoded,
/// to `shots` in order. Throws ToolError naming the action that cannot be
/// done (a point outside the window, a menu choice no menu asked for), or a
/// menu or dialog answer with no action after it.
void runActions(simhost::EditorWindow& window, const std::vector<Action>& actions,
                std::vector<std::vector<unsigned char>>& shots);

/// The picture files the shot actions name, checked when made (OutputFile.h)
/// and written with a command's other outputs.
class ActionOutputs {
public:
    explicit ActionOutputs(const std::vector<Action>& actions);
    /// Adds them to the outputs a command checks against each other.
    void addTo(std::vector<const OutputFile*>& outputs) const;
    void prepare();
    /// One write per shot action, of the picture it took (`shots`, in order).
    void addWrites(std::vector<std::pair<OutputFile*, const std::vector<unsigned char>*>>& writes,
                   const std::vector<std::vector<unsigned char>>& shots);

private:
    std::vector<std::unique_ptr<OutputFile>> files;
};

/// The host's idle right after it opened the editor window, as it would idle
/// while showing it: one tick of the editor's 30 per second.
constexpr double kIdleAfterOpening = 0.04;

/// The --help lines of --do.
extern const std::string kActionsHelp;

} // namespace vltool
