/*
 * Turns the text of each --do option into an Action and plays the actions in order against an
 * editor window. Parsing checks the syntax and throws UsageError, while trouble during the run
 * becomes ToolError, both quoting the action as it was written. Menu and dialog actions only
 * prepare an answer, so they must come before the input that opens the menu or dialog. Pictures
 * are collected in memory during the run and matched by position with the output files made from
 * the same list of actions.
 */
#include "simhost/tool/Actions.h"

#include "simhost/tool/ToolError.h"
#include "simhost/tool/Values.h"

#include <stdexcept>
#include <utility>

namespace vltool {

const std::string kActionsHelp =
    "  --do ACTION             a user's action in the editor window, in order (repeatable);\n"
    "                          points X,Y are in the window, from its top-left corner:\n"
    "      click:X,Y[:MODS]        MODS: right, double, shift, ctrl, alt joined by +\n"
    "      drag:X,Y:DX,DY[:MODS]   press, move by DX,DY (4-pixel steps), release\n"
    "      move:X,Y                the pointer over a point\n"
    "      wheel:X,Y:N             N wheel notches, negative towards you\n"
    "      key:TEXT                typed; {Return} {Escape} {Tab} {Backspace}, {{ for {\n"
    "      menu:N[/M...]           the entry to choose in the next menu that pops up\n"
    "                              (from 0, separators counted; /M in a sub-menu);\n"
    "      menu:dismiss            closes it; give either before the action opening it\n"
    "      dialog:PATH             the file to choose in the next file dialog; dialog:cancel\n"
    "      idle:SECONDS            the host's idle for that long (0..600)\n"
    "      shot:FILE.png           a picture of the window at that point\n";

namespace {

// Bounds coordinates and drag distances in both directions, which also keeps the cast from the
// parsed integer to int lossless.
constexpr int64_t kLargestCoordinate = 100000;

// Being noreturn lets callers such as coordinate end on a refusal without a return value.
[[noreturn]] void refuse(const std::string& action, const std::string& why)
{
    throw UsageError("--do " + action + ": " + why);
}

// Always answers at least one part, and empty parts are kept: "" gives one empty string and "a::b"
// gives "a", "" and "b". Callers rely on this to count fields and to notice missing ones.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// The parser's own UsageError is replaced so that the message names the whole action and the
// offending text.
int coordinate(const std::string& action, const std::string& text)
{
    try {
        return static_cast<int>(parseInteger(text, "a coordinate", -kLargestCoordinate, kLargestCoordinate));
    } catch (const UsageError&) {
        refuse(action, "'" + text + "' is no whole number of pixels");
    }
}

// "X,Y" as two integers.
void pair(const std::string& action, const std::string& text, int& a, int& b)
{
    const std::vector<std::string> parts = split(text, ',');
    if (parts.size() != 2)
        refuse(action, "'" + text + "' is not two numbers X,Y");
    a = coordinate(action, parts[0]);
    b = coordinate(action, parts[1]);
}

// Joins the named flags into one mask, so order and repeats make no difference. Empty text still
// yields one empty name from split and is refused, which is why "click:5,5:" with a trailing colon
// fails.
uint32_t modifiers(const std::string& action, const std::string& text)
{
    uint32_t m = 0;
    for (const std::string& name : split(text, '+')) {
        if (name == "right")
            m |= simhost::kRightButton;
        else if (name == "double")
            m |= simhost::kDoubleClick;
        else if (name == "shift")
            m |= simhost::kShiftKey;
        else if (name == "ctrl")
            m |= simhost::kControlKey;
        else if (name == "alt")
            m |= simhost::kAltKey;
        else
            refuse(action, "unknown modifier '" + name + "' (right, double, shift, ctrl, alt)");
    }
    return m;
}

// Cuts the text into runs of plain characters and single named keys, in typing order: "ab{Tab}c"
// gives "ab", Tab, "c".
std::vector<Action::Keystroke> keystrokes(const std::string& action, const std::string& text)
{
    static const std::pair<const char*, simhost::NamedKey> named[] = {
        {"{Return}", simhost::NamedKey::Return},
        {"{Escape}", simhost::NamedKey::Escape},
        {"{Tab}", simhost::NamedKey::Tab},
        {"{Backspace}", simhost::NamedKey::Backspace},
    };
    std::vector<Action::Keystroke> keys;
    // A character joins the current run; a new run starts at the beginning and after a named key,
    // so characters never end up in a named entry.
    auto type = [&](char c) {
        if (keys.empty() || keys.back().named)
            keys.push_back(Action::Keystroke{});
        keys.back().characters += c;
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '{') {
            type(text[i++]);
            continue;
        }
        // A doubled brace types one brace, so "{{Tab}" types the text "{Tab}" and does not press
        // the key.
        if (text.compare(i, 2, "{{") == 0) {
            type('{');
            i += 2;
            continue;
        }
        bool found = false;
        for (const auto& [name, key] : named) {
            const std::string n(name);
            if (text.compare(i, n.size(), n) == 0) {
                keys.push_back(Action::Keystroke{true, key, {}});
                i += n.size();
                found = true;
                break;
            }
        }
        // An opening brace must start a known key or a doubled brace; a closing brace outside a
        // key name is typed as it is.
        if (!found)
            refuse(action, "unknown key at '" + text.substr(i) + "' ({Return}, {Escape}, {Tab}, {Backspace}; {{ types a {)");
    }
    if (keys.empty())
        refuse(action, "nothing to type");
    return keys;
}

} // namespace

Action parseAction(const std::string& text)
{
    Action a;
    a.written = text;
    const size_t colon = text.find(':');
    // Without a colon, at is npos and the verb is the whole text; the check below then refuses it
    // before the verb is looked at.
    const std::string verb = text.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    if (colon == std::string::npos)
        refuse(text, "an action is written VERB:WHAT (click, drag, move, wheel, key, menu, dialog, idle, shot)");
    // Only the verbs with point fields use this split. The key, menu, dialog, idle and shot verbs
    // read rest whole, so typed text and file paths may contain colons.
    const std::vector<std::string> fields = split(rest, ':');

    if (verb == "click" || verb == "drag") {
        const bool drag = verb == "drag";
        a.kind = drag ? Action::Drag : Action::Click;
        // Number of coordinate fields, and so also the index of the optional modifiers:
        // "drag:10,20:0,-8:shift" has points 2 and its modifiers in fields[2].
        const size_t points = drag ? 2 : 1;
        if (fields.size() < points || fields.size() > points + 1)
            refuse(text, drag ? "write drag:X,Y:DX,DY[:MODS]" : "write click:X,Y[:MODS]");
        pair(text, fields[0], a.x, a.y);
        if (drag)
            pair(text, fields[1], a.dx, a.dy);
        if (fields.size() == points + 1)
            a.modifiers = modifiers(text, fields[points]);
    } else if (verb == "move") {
        a.kind = Action::Move;
        if (fields.size() != 1)
            refuse(text, "write move:X,Y");
        pair(text, fields[0], a.x, a.y);
    } else if (verb == "wheel") {
        a.kind = Action::Wheel;
        if (fields.size() != 2)
            refuse(text, "write wheel:X,Y:N");
        pair(text, fields[0], a.x, a.y);
        try {
            a.notches = static_cast<int>(parseInteger(fields[1], "notches", -1000, 1000));
        } catch (const UsageError&) {
            refuse(text, "'" + fields[1] + "' is no whole number of notches in -1000..1000");
        }
    } else if (verb == "key") {
        a.kind = Action::Key;
        a.keys = keystrokes(text, rest);
    } else if (verb == "menu") {
        a.kind = Action::Menu;
        // Dismissing leaves menuPath empty, while "menu:2/0" stores 2 then 0, the entry in the
        // menu followed by the one in its sub-menu.
        if (rest != "dismiss") {
            for (const std::string& entry : split(rest, '/')) {
                try {
                    a.menuPath.push_back(static_cast<int>(parseInteger(entry, "an entry", 0, 100000)));
                } catch (const UsageError&) {
                    refuse(text, "'" + entry + "' is no entry number (write menu:N[/M...] or menu:dismiss)");
                }
            }
        }
    } else if (verb == "dialog") {
        a.kind = Action::Dialog;
        if (rest.empty())
            refuse(text, "write dialog:PATH or dialog:cancel");
        // Cancelling is stored as an empty path; an empty path in the text was refused above, so
        // the two cannot be confused.
        if (rest != "cancel")
            a.path = rest;
    } else if (verb == "idle") {
        a.kind = Action::Idle;
        try {
            a.seconds = parseNumberIn(rest, "seconds", 0.0, 600.0);
        } catch (const UsageError&) {
            refuse(text, "'" + rest + "' is no number of seconds in 0..600");
        }
    } else if (verb == "shot") {
        a.kind = Action::Shot;
        if (rest.empty())
            refuse(text, "write shot:FILE.png");
        a.path = rest;
    } else {
        refuse(text, "unknown action '" + verb + "' (click, drag, move, wheel, key, menu, dialog, idle, shot)");
    }
    return a;
}

// Each Shot appends one PNG to shots, in action order. The first failure throws and the remaining
// actions are not run.
void runActions(simhost::EditorWindow& window, const std::vector<Action>& actions,
                std::vector<std::vector<unsigned char>>& shots)
{
    const Action* unanswered = nullptr;  // a menu or dialog answer no input has taken yet
    for (const Action& a : actions) {
        try {
            switch (a.kind) {
            case Action::Click: window.click(a.x, a.y, a.modifiers); break;
            case Action::Drag: window.drag(a.x, a.y, a.dx, a.dy, a.modifiers); break;
            case Action::Move: window.move(a.x, a.y); break;
            case Action::Wheel: window.wheel(a.x, a.y, a.notches); break;
            case Action::Key:
                for (const Action::Keystroke& k : a.keys) {
                    if (k.named)
                        window.press(k.key);
                    else
                        window.type(k.characters);
                }
                break;
            // Nothing is shown yet: the answer waits in the window for a later action to open the
            // menu.
            case Action::Menu: window.answerNextMenu(a.menuPath); break;
            case Action::Dialog: window.answerNextDialog(a.path); break;
            case Action::Idle: window.idle(a.seconds); break;
            case Action::Shot: shots.push_back(simhost::pictureAsPNG(window.picture())); break;
            }
        } catch (const simhost::AnswerRefused& e) {
            // The answer is what could not be done; the action that showed it
            // is named beside it.
            const std::string answer = unanswered ? unanswered->written : a.written;
            throw ToolError("--do " + answer + ": " + e.what() + " (at --do " + a.written + ")");
        } catch (const std::invalid_argument& e) {
            throw ToolError("--do " + a.written + ": " + e.what());
        }
        // A later answer replaces the remembered one. Idle and Shot give the window no input, so
        // they leave it pending; a mouse or key action counts as having used it.
        if (a.kind == Action::Menu || a.kind == Action::Dialog)
            unanswered = &a;
        else if (a.kind != Action::Idle && a.kind != Action::Shot)
            unanswered = nullptr;
    }
    // An answer still pending at the end means the actions are in the wrong order or one is
    // missing, so the run fails even though every action was carried out.
    if (unanswered)
        throw ToolError("--do " + unanswered->written + ": no action after it opens "
                        + (unanswered->kind == Action::Menu ? "a menu" : "a file dialog"));
}

// Makes one file per Shot in action order, the same order in which runActions appends pictures, so
// index i means the same shot in both.
ActionOutputs::ActionOutputs(const std::vector<Action>& actions)
{
    for (const Action& a : actions)
        if (a.kind == Action::Shot)
            files.push_back(std::make_unique<OutputFile>(a.path, "the picture of --do " + a.written));
}

// Hands out plain pointers; this object keeps ownership and must outlive their use.
void ActionOutputs::addTo(std::vector<const OutputFile*>& outputs) const
{
    for (const auto& f : files)
        outputs.push_back(f.get());
}

void ActionOutputs::prepare()
{
    for (const auto& f : files)
        f->prepare();
}

// Pairs file i with picture i and stops at the shorter list. The entries point into shots, so that
// vector must stay alive and unchanged until the writes are done.
void ActionOutputs::addWrites(std::vector<std::pair<OutputFile*, const std::vector<unsigned char>*>>& writes,
                              const std::vector<std::vector<unsigned char>>& shots)
{
    for (size_t i = 0; i < files.size() && i < shots.size(); ++i)
        writes.emplace_back(files[i].get(), &shots[i]);
}

} // namespace vltool
