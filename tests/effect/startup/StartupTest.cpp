// The first effect of a process: it takes "Sync New Extra Range" from the
// stored global settings, loads the factory bank from the install folder the
// registry names when there is no default bank, and keeps the module's idle
// timer running while it lives. Runs alone in its process because the settings
// store and the name table are created by the first effect.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "effect/Plug.h"
#include "support/DSPProbes.h"
#include "support/FakeHost.h"
#include "windows.h"
#include "winhost.h"
#include "winpath.h"

namespace {

void setRegistryText(const char* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarnwick\\Vibrolune", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

// A bank as plain JSON text: program 0 named, with one value, a GUI value and
// a shape; every other program stays as built.
const char* const kFactoryBank =
    "{\"presets\": [{\"parameters\": {\"kWetDry\": 0.25, \"kStereoMode\": 0.5},"
    " \"gui_parameters\": {\"kGUISnap\": 1}, \"LFO2\": \"0,0.25,1,0.75,0.3,0.25,0.6,0.75\","
    " \"name\": \"Startup\"}]}";

}  // namespace

TEST(Startup, FirstEffectTakesStoredSettingsAndTheFactoryBank) {
    w32::useMemoryRegistry();
    w32::useVirtualClock(1000);
    setRegistryText("globals", "{\"Sync New Extra Range\":1}");
    setRegistryText("Path", "C:\\Banks\\Vibrolune");
    const std::string folder = w32::mapPath("C:\\Banks\\Vibrolune");
    std::filesystem::create_directories(folder);
    std::FILE* f = w32::fopen("C:\\Banks\\Vibrolune\\Factory Bank.vlb", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(kFactoryBank, 1, std::strlen(kFactoryBank) + 1, f);
    std::fclose(f);

    FakeHost host;
    std::unique_ptr<Plug> p(static_cast<Plug*>(createEffectInstance(&FakeHost::callback)));
    ASSERT_TRUE(p);
    p->setSampleRate(48000.0f);
    p->resume();

    // Global settings into both engines.
    EXPECT_EQ(ShifterProbe(p->engineA).extraRange, 1);
    EXPECT_EQ(ShifterProbe(p->engineB).extraRange, 1);

    // The factory bank, applied as the current program; the default bank path
    // still names the default bank.
    char name[32] = {};
    p->getProgramName(name);
    EXPECT_STREQ(name, "Startup");
    EXPECT_NEAR(p->getParameter(kWetDry), 0.25f, 1e-6);
    EXPECT_EQ(p->stereoMode, 1);
    EXPECT_EQ(p->getParameter(1003), 1.0f);
    EXPECT_EQ(p->programGUIData[0].shapeTexts[2], "0,0.25,1,0.75,0.3,0.25,0.6,0.75");
    EXPECT_EQ(std::string(p->getDefaultsPath()), "C:\\Banks\\Vibrolune\\Default Bank.vlb");

    EXPECT_EQ(w32::timerCount(), 1u) << "the idle timer runs while the effect lives";
    // The effect leaves the idle timer when it goes.
    p.reset();
    EXPECT_EQ(w32::timerCount(), 0u);
}

TEST(Startup, RandomShapesDrawTheModuleSequenceInOrder) {
    // Nothing before drew a random number, so the module's source gives its
    // sequence from the start: 0.285381, 0.253358, 0.093469, 0.608497,
    // 0.903420, 0.195873, ... A smooth shape takes its start height, then per
    // segment the x step, the end height and the handles' x and y in turn.
    FakeHost host;
    std::unique_ptr<Plug> p(static_cast<Plug*>(createEffectInstance(&FakeHost::callback)));
    p->randomizeLFOShape(0, false);
    const BezierSegment& s = p->lfoShapes[0].segments[0];
    const float w = LFOShape::kWidth, h = LFOShape::kHeight;
    const float step = 0.253358f;
    EXPECT_NEAR(s.startY, 0.285381f * h, 1e-3f);
    EXPECT_NEAR(s.endX, step * w, 1e-3f);
    EXPECT_NEAR(s.endY, 0.093469f * h, 1e-3f);
    // Parsing moves the start from x = 0 into the box at x = 1, and the
    // handles with it.
    EXPECT_NEAR(s.handle1X, 0.608497f * step * w + 1.0f, 2e-3f);
    EXPECT_NEAR(s.handle1Y, 0.903420f * h, 1e-3f);
    EXPECT_NEAR(s.handle2X, 0.195873f * step * w + 1.0f, 2e-3f);
    EXPECT_GE(p->lfoShapes[0].segmentCount, 2);
}
