// The editor's commands through the module, as a user drives them in the
// host's window for the plug-in: undo and redo of drags reaching the host's
// controls as complete gestures, and the panel's sliders dragged from either
// end of their travel and stepped by the wheel.
#include "support/ModuleFixture.h"

#include "simhost/EditorWindow.h"
#include "winhost_ui.h"

#include <cmath>

using namespace hosttest;
using simhost::EditorWindow;

namespace {

// Frame points of the compact layout (the default).
constexpr int kUndoButton[2] = {520, 10};
constexpr int kRedoButton[2] = {545, 10};
constexpr int kPanelButton[2] = {620, 10};
constexpr int kPitchKnob[2] = {111, 90};
constexpr int kFreqKnob[2] = {339, 90};

// The host's controls of kDistortion and kAliasing (parameter number + 1).
constexpr int32_t kDistortionControl = 122;
constexpr int32_t kAliasingControl = 121;

double fraction(simhost::Instance& instance, int32_t control)
{
    return simhost::valueToFraction(instance.value(control));
}

// The automation of one replayed value: touch, the value, release.
void expectReplay(const std::vector<simhost::AutomationEvent>& events, int32_t control, double value)
{
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, simhost::AutomationEvent::Touch);
    EXPECT_EQ(events[1].kind, simhost::AutomationEvent::Set);
    EXPECT_NEAR(simhost::valueToFraction(events[1].value), value, 1e-6);
    EXPECT_EQ(events[2].kind, simhost::AutomationEvent::Release);
    for (const simhost::AutomationEvent& e : events)
        EXPECT_EQ(e.control, control);
}

class EditorCommandsTest : public ModuleTest {};

TEST_F(EditorCommandsTest, UndoAndRedoOfDragsReachTheHostsControls)
{
    auto instance = make(kRTST);
    EditorWindow window(*instance);
    const double pitch = fraction(*instance, kShiftControl);
    const double freq = fraction(*instance, kFreqControl);

    // Undo with nothing done sends nothing.
    window.click(kUndoButton[0], kUndoButton[1]);
    EXPECT_TRUE(instance->automation().empty());

    window.drag(kPitchKnob[0], kPitchKnob[1], 0, -40);
    window.drag(kFreqKnob[0], kFreqKnob[1], 0, 20);
    const double pitchDragged = fraction(*instance, kShiftControl);
    const double freqDragged = fraction(*instance, kFreqControl);
    ASSERT_NEAR(pitchDragged, pitch + 0.2, 1e-3);
    ASSERT_NEAR(freqDragged, freq - 0.1, 1e-3);

    // Undo takes the drags back newest first, each as one gesture the host
    // sees; redo does them again in their order.
    struct Step {
        const int* button;
        int32_t control;
        double value;
    };
    const Step steps[] = {
        {kUndoButton, kFreqControl, freq},          {kUndoButton, kShiftControl, pitch},
        {kRedoButton, kShiftControl, pitchDragged}, {kRedoButton, kFreqControl, freqDragged},
        {kUndoButton, kFreqControl, freq},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.control);
        instance->clearAutomation();
        window.click(s.button[0], s.button[1]);
        EXPECT_NEAR(fraction(*instance, s.control), s.value, 1e-6);
        expectReplay(instance->automation(), s.control, s.value);
    }
    EXPECT_NEAR(fraction(*instance, kShiftControl), pitchDragged, 1e-6);

    // What undo left is what the saved project holds.
    const std::string chunk = chunkText(instance->getChunk(kPluginChunk));
    EXPECT_NEAR(numberAfter(chunk, "kFreq"), freq, 1e-6);
    EXPECT_NEAR(numberAfter(chunk, "kPitchShift"), pitchDragged, 1e-6);
}

TEST_F(EditorCommandsTest, APanelSliderIsShownAndDraggedAtEitherEndOfItsTravel)
{
    auto instance = make(kRTST);
    EditorWindow window(*instance);
    window.click(kPanelButton[0], kPanelButton[1]);
    window.idle(0.05);
    ASSERT_EQ(window.height(), 675);

    // Distortion rests at its maximum, the handle (15 pixels wide) at the far
    // end of its 148-pixel travel, x 261..275 of the slider's row 68..90.
    ASSERT_EQ(fraction(*instance, kDistortionControl), 1.0);
    auto handleArea = [&] {
        const w32::WindowPicture p = window.picture();
        std::vector<unsigned char> area;
        for (int y = 68; y < 91; ++y)
            for (int x = 261; x < 276; ++x)
                for (int c = 0; c < 3; ++c)
                    area.push_back(p.bgra[(static_cast<size_t>(y) * p.width + x) * 4 + c]);
        return area;
    };
    const std::vector<unsigned char> atMaximum = handleArea();
    instance->setFraction(kDistortionControl, 0.0);
    window.refresh();
    const std::vector<unsigned char> atMinimum = handleArea();
    EXPECT_TRUE(atMaximum != atMinimum) << "the handle shows at the end of its travel";
    instance->setFraction(kDistortionControl, 1.0);
    window.refresh();
    EXPECT_TRUE(handleArea() == atMaximum);

    // A drag on that handle moves it; the end of the track is then drawn
    // without it.
    window.drag(268, 79, -40, 0);
    EXPECT_NEAR(fraction(*instance, kDistortionControl), 1.0 - 40.0 / 148.0, 1e-3);
    EXPECT_TRUE(handleArea() == atMinimum) << "no handle left behind";
    // The wheel steps it by 4 % (the default wheel step on a slider).
    const double dragged = fraction(*instance, kDistortionControl);
    window.wheel(200, 79, -1);
    EXPECT_NEAR(fraction(*instance, kDistortionControl), dragged - 0.04, 1e-3);

    // Aliasing, at its minimum, drags from the near end.
    ASSERT_EQ(fraction(*instance, kAliasingControl), 0.0);
    window.drag(120, 54, 37, 0);
    EXPECT_NEAR(fraction(*instance, kAliasingControl), 37.0 / 148.0, 1e-3);
}

}  // namespace
