// The product's editor through the module, as a host shows it: the host's
// view for the plug-in, the editor window opened in a host window and sized
// as the editor is, the layout switch followed by the host, idle on the host
// clock animating the preset box, a program change and the saved project
// reaching the window, opening again, and the user's mouse, wheel and keys
// reaching the effect and the host's controls.
#include "support/ModuleFixture.h"

#include "simhost/EditorWindow.h"
#include "winhost_ui.h"

#include <string>

using namespace hosttest;
using simhost::EditorWindow;

namespace {

constexpr int kEditorWidth = 776;
constexpr int kCompact = 575;
constexpr int kFull = 675;

// Frame points of the top bar and of the first engine's controls in the
// compact layout (the main section 100 pixels higher than in the full one).
constexpr int kPanelButton[2] = {620, 10};
constexpr int kPresetBoxButton[2] = {670, 10};
constexpr int kBypassButton[2] = {760, 10};
constexpr int kPitchKnob[2] = {111, 90};
constexpr int kFreqText[2] = {340, 126};
constexpr int kModeMenu[2] = {100, 37};

class EditorWindowTest : public ModuleTest {
protected:
    int32_t sizeTokens() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < HostEnv_TokenCount(); ++i) {
            uint32_t words[3] = {};
            HostEnv_GetToken(i, words, sizeof words);
            n += words[1] == simhost::fourCC("SETV") && words[2] == simhost::fourCC("WNRS");
        }
        return n;
    }
};

bool samePicture(const w32::WindowPicture& a, const w32::WindowPicture& b)
{
    return a.width == b.width && a.height == b.height && a.bgra == b.bgra;
}

TEST_F(EditorWindowTest, TheHostsViewShowsTheEditorAtItsSize)
{
    auto instance = make(kRTST);
    const Rect before = instance->viewRect();
    EXPECT_EQ(before.right, kEditorWidth) << "the editor's size before it ever opened";
    EXPECT_EQ(before.bottom, kFull);
    const size_t windowsBefore = w32::windowCount();
    {
        EditorWindow window(*instance);
        PI_ViewState view{};
        ASSERT_EQ(module->get<PI_GetViewStateProc>(kPI_GetViewState)(instance->handle(), &view), 0);
        EXPECT_EQ(view.subviewID, simhost::fourCC("NoID")) << "the host's \"NoUIView\"";
        EXPECT_EQ(view.subviewVisible, 1);

        // The editor opens in the compact layout it was left in, and the host
        // follows the size it opened at.
        struct Step {
            bool clickPanel;
            int height;
        };
        int32_t tokens = sizeTokens();
        for (const Step& s : {Step{false, kCompact}, Step{true, kFull}, Step{true, kCompact}}) {
            SCOPED_TRACE(s.height);
            if (s.clickPanel) {
                window.click(kPanelButton[0], kPanelButton[1]);
                window.idle(0.01);
                EXPECT_EQ(sizeTokens(), tokens + 1) << "one size token per switch";
                tokens = sizeTokens();
            }
            EXPECT_EQ(window.width(), kEditorWidth);
            EXPECT_EQ(window.height(), s.height);
            const Rect r = instance->viewRect();
            EXPECT_EQ(r.bottom - r.top, s.height);
            ASSERT_EQ(w32::childCount(window.hostWindow()), 1u);
            HWND custom = w32::childAt(window.hostWindow(), 0);
            EXPECT_EQ(w32::windowClassName(custom), "TemplateLocal");
            RECT inner{};
            GetClientRect(custom, &inner);
            EXPECT_EQ(inner.bottom, s.height) << "the plug-in's window follows its editor";
            const w32::WindowPicture shown = window.picture();
            EXPECT_EQ(shown.height, s.height);
        }
        window.idle(0.1);
        EXPECT_EQ(sizeTokens(), tokens) << "idle with an unchanged layout sends nothing";
    }
    PI_ViewState view{};
    ASSERT_EQ(module->get<PI_GetViewStateProc>(kPI_GetViewState)(instance->handle(), &view), 0);
    EXPECT_EQ(view.port, nullptr);
    EXPECT_EQ(view.subviewVisible, 0) << "detaching hides the view";
    EXPECT_EQ(w32::windowCount(), windowsBefore) << "closing leaves no window behind";
}

TEST_F(EditorWindowTest, IdleSlidesThePresetBoxOnTheThirtyHertzTick)
{
    auto instance = make(kRTST);
    EditorWindow window(*instance);
    // The box (325 x 30, centred) rests under the top bar, rows -5..24; shown,
    // its rows reach below the bar. Where it is shows in the window: its
    // lowest row on the screen is the lowest one that differs from the window
    // with the box hidden.
    const w32::WindowPicture hidden = window.picture();
    auto boxTop = [&] {
        const w32::WindowPicture now = window.picture();
        for (int y = 59; y >= 25; --y)
            for (int x = 225; x < 550; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t at = (static_cast<size_t>(y) * now.width + x) * 4 + c;
                    if (now.bgra[at] != hidden.bgra[at])
                        return y - 29;
                }
        return -5;
    };
    EXPECT_EQ(boxTop(), -5);

    for (const std::vector<int>& expected : {std::vector<int>{-5, 5, 15, 25}, std::vector<int>{25, 15, 5, -5}}) {
        window.click(kPresetBoxButton[0], kPresetBoxButton[1]);
        std::vector<int> seen{boxTop()};
        int sameTicks = 0;
        for (int ms = 0; ms < 300; ms += 10) {
            window.idle(0.01);
            const int top = boxTop();
            if (top == seen.back()) {
                ++sameTicks;
                continue;
            }
            // Idle runs every 10 ms; the box moves on the 1/30-second tick only.
            if (seen.size() > 1) {
                EXPECT_GE(sameTicks, 2) << "moved too soon after " << seen.back();
            }
            sameTicks = 0;
            seen.push_back(top);
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(EditorWindowTest, AProgramChangeReachesEveryControlOnScreen)
{
    // The source: an instance whose current program differs from the factory's.
    auto source = make(kRTST);
    for (int32_t control : {kShiftControl, kWetDryControl, kDelayControl, kFreqControl, kQControl,
                            kLFO1ToWetControl, kEnvToWetControl, kModeControl})
        source->setFraction(control, 0.3);
    const simhost::Project project = source->saveProject();
    w32::WindowPicture wanted;
    {
        EditorWindow window(*source);
        wanted = window.picture();
    }

    auto instance = make(kRTST);
    EditorWindow window(*instance);
    EXPECT_FALSE(samePicture(window.picture(), wanted));
    ASSERT_EQ(instance->restoreProject(project), 0);
    EXPECT_TRUE(samePicture(window.picture(), wanted)) << "every control shows the restored program";
}

TEST_F(EditorWindowTest, TheEditorStateRoundTripsThroughTheProject)
{
    auto source = make(kRTST);
    {
        EditorWindow window(*source);
        window.click(kPanelButton[0], kPanelButton[1]);
        window.idle(0.01);
        ASSERT_EQ(window.height(), kFull);
    }
    const simhost::Project project = source->saveProject();
    const std::string text = chunkText(project.chunks.front().record);
    EXPECT_EQ(numberAfter(text, "currentPage"), 1.0);
    EXPECT_EQ(numberAfter(text, "currentPreset"), 0.0);

    // Restored while no window is open, the project opens in the full layout.
    auto instance = make(kRTST);
    ASSERT_EQ(instance->restoreProject(project), 0);
    EditorWindow window(*instance);
    EXPECT_EQ(window.height(), kFull);
    EXPECT_EQ(instance->viewRect().bottom, kFull);
}

TEST_F(EditorWindowTest, OpeningTwiceRebuildsInTheSameWindow)
{
    auto instance = make(kRTST);
    EditorWindow window(*instance);
    const w32::WindowPicture first = window.picture();
    const size_t windows = w32::windowCount();

    // The host attaches the port again without detaching it first.
    PI_ViewState view{};
    ASSERT_EQ(module->get<PI_GetViewStateProc>(kPI_GetViewState)(instance->handle(), &view), 0);
    ASSERT_EQ(instance->setViewPort(view.port), 0);
    EXPECT_EQ(w32::childCount(window.hostWindow()), 1u) << "one editor window, in the new place";
    EXPECT_EQ(w32::windowCount(), windows);
    EXPECT_TRUE(samePicture(window.picture(), first));

    // The rebuilt editor takes input.
    window.click(kBypassButton[0], kBypassButton[1]);
    EXPECT_EQ(instance->value(kBypassControl), kMax);
}

TEST_F(EditorWindowTest, MouseWheelAndKeysReachTheEffectAndTheHost)
{
    auto instance = make(kRTST);
    EditorWindow window(*instance);

    // The bypass button: the plug-in sets its control and the saved state holds it.
    window.click(kBypassButton[0], kBypassButton[1]);
    EXPECT_EQ(instance->value(kBypassControl), kMax);
    EXPECT_EQ(numberAfter(chunkText(instance->getChunk(kPluginChunk)), "kBypass"), 1.0);

    // A drag 40 pixels up the pitch knob is one edit gesture: +0.2 of its range.
    instance->clearAutomation();
    const double pitchBefore = simhost::valueToFraction(instance->value(kShiftControl));
    window.drag(kPitchKnob[0], kPitchKnob[1], 0, -40);
    EXPECT_NEAR(simhost::valueToFraction(instance->value(kShiftControl)), pitchBefore + 0.2, 1e-3);
    const auto& events = instance->automation();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, simhost::AutomationEvent::Touch);
    EXPECT_EQ(events.front().control, kShiftControl);
    EXPECT_EQ(events.back().kind, simhost::AutomationEvent::Release);

    // The wheel steps the knob up and back down.
    const double beforeWheel = simhost::valueToFraction(instance->value(kShiftControl));
    window.wheel(kPitchKnob[0], kPitchKnob[1], 1);
    EXPECT_GT(simhost::valueToFraction(instance->value(kShiftControl)), beforeWheel + 1e-3);
    window.wheel(kPitchKnob[0], kPitchKnob[1], -1);
    EXPECT_NEAR(simhost::valueToFraction(instance->value(kShiftControl)), beforeWheel, 1e-6);

    // A double click opens the frequency text for typing, holding the text
    // shown; the user clears it, types, and Return commits.
    window.click(kFreqText[0], kFreqText[1], simhost::kDoubleClick);
    for (int i = 0; i < 12; ++i)
        window.press(simhost::NamedKey::Backspace);
    window.type("2k5");
    window.press(simhost::NamedKey::Return);
    EXPECT_NEAR(instance->controlToDisplay(kFreqControl, instance->value(kFreqControl)), 2500.0, 1.0);

    // Points outside the window are refused before anything is sent.
    EXPECT_THROW(window.click(kEditorWidth, 10), std::invalid_argument);
    EXPECT_THROW(window.drag(10, 10, 0, kCompact), std::invalid_argument);
}

TEST_F(EditorWindowTest, MenusPopUpForTheHostToAnswer)
{
    auto instance = make(kRTST);
    EditorWindow window(*instance);
    // The first engine's mode menu: entry 3 is the fourth of its ten modes.
    window.answerNextMenu({3});
    window.click(kModeMenu[0], kModeMenu[1]);
    EXPECT_NEAR(simhost::valueToFraction(instance->value(kModeControl)), 3.0 / 9.0, 1e-6);
    EXPECT_NEAR(numberAfter(chunkText(instance->getChunk(kPluginChunk)), "kMode"), 3.0 / 9.0, 1e-6);

    // An answer nothing asks for, or one that names no entry, is refused by
    // the input after it, and the menu it meant is dismissed.
    struct Case {
        std::vector<int> path;
        int x, y;
        const char* says;
    };
    const Case cases[] = {
        {{42}, kModeMenu[0], kModeMenu[1], "entry 42 does not exist: the menu has entries 0 to 9"},
        {{2, 1}, kModeMenu[0], kModeMenu[1], "entry 2 (\"Sync Fwd Old\") opens no sub-menu"},
        {{1}, kBypassButton[0], kBypassButton[1], "no menu opened for the choice"},
    };
    for (const Case& c : cases) {
        window.answerNextMenu(c.path);
        try {
            window.click(c.x, c.y);
            ADD_FAILURE() << "no error for " << c.says;
        } catch (const simhost::AnswerRefused& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
        }
        EXPECT_NEAR(simhost::valueToFraction(instance->value(kModeControl)), 3.0 / 9.0, 1e-6);
    }
    window.answerNextDialog("/nowhere");
    EXPECT_THROW(window.click(kModeMenu[0], kModeMenu[1]), simhost::AnswerRefused) << "a menu is no file dialog";
    // A menu with no answer given is dismissed.
    window.click(kModeMenu[0], kModeMenu[1]);
    EXPECT_NEAR(simhost::valueToFraction(instance->value(kModeControl)), 3.0 / 9.0, 1e-6);
}

} // namespace
