#pragma once
// Where the editor's layout puts things, in pixels of the full layout (the
// window's top left corner is 0, 0). The art is drawn on this grid: knob
// columns every 76 pixels, matrix rows every 25.

namespace art::geometry {

constexpr int kWidth = 776;
constexpr int kHeight = 675;
constexpr int kCompactHeight = 575;
constexpr int kTopBar = 25;        ///< height of the top bar
constexpr int kBandTop = 32;       ///< first row that the compact layout leaves out
constexpr int kBandHeight = 100;   ///< rows the compact layout leaves out

// Panel (full layout only), inside the band.
constexpr int kPanelTop = 25;
constexpr int kSliderX = 113, kSliderWidth = 148, kSliderHeight = 23;
constexpr int kSliderY[3] = {43, 68, 93};        ///< Aliasing, Distortion, DelaySmooth
constexpr int kPanelMenuX = 370, kPanelMenuWidth = 92;
constexpr int kPanelMenuY[3] = {37, 62, 87};     ///< Topology, Gain Stage, FX Mix
constexpr int kSequenceX = 620, kSequenceWidth = 92;
constexpr int kSequenceRateWidth = 60, kSequenceDotX = 680;

// Main section.
constexpr int kMainTop = 132;
constexpr int kModeMenuX = 77, kModeMenuWidth = 143;
constexpr int kDelayModeMenuX = 230, kDelayModeMenuWidth = 67;
constexpr int kFilterMenuX = 306, kFilterMenuWidth = 143;
constexpr int kStripRow = 11;                    ///< height of one menu strip row
constexpr int kColumns = 9;
constexpr int kColumnPitch = 76;
constexpr int kKnobSize = 45;
constexpr int knobLeft(int k) { return 89 + kColumnPitch * k; }
constexpr int kKnobTop = kMainTop + 28 + 8;      ///< 168
/// The centre the knob turns about (and its modulation ring's centre).
constexpr float knobCentreX(int k) { return static_cast<float>(knobLeft(k) + 22); }
constexpr float kKnobCentreY = static_cast<float>(kKnobTop + 21);
constexpr int cellLeft(int k) { return 78 + kColumnPitch * k; }
constexpr int kCellWidth = 70, kCellHeight = 14;
constexpr int kValueTop = kMainTop + 28 + 60;    ///< 220
constexpr int kMatrixRows = 4;
constexpr int kMatrixPitch = 25;
constexpr int matrixTop(int r) { return kMainTop + 28 + 90 + kMatrixPitch * r; }
constexpr int kPitchLockX = 134, kPitchLockY = kMainTop + 71, kPitchLockSize = 11;
constexpr int kDelaySynchX = 286, kDelaySynchY = kMainTop + 72;
// Left column: engine selector and modulation page tabs.
constexpr int kSelectorX = 16, kSelectorWidth = 41, kSelectorHeight = 21;
constexpr int kEngineTop = kMainTop + 28 + 10;   ///< 170: the selector group's top
constexpr int kEngineLabelX = kSelectorX + 2, kEngineLabelY = kEngineTop + 6;
constexpr int kCopyX = kSelectorX + 45;
constexpr int tabTop(int j) { return kMainTop + 28 + 87 + kMatrixPitch * j; }

// Modulation section.
constexpr int kModTop = 355;
constexpr int kTitleX = 304, kTitleWidth = 167, kTitleHeight = 13;
constexpr int kGraphX = 18, kGraphY = kModTop + 25, kGraphWidth = 436, kGraphHeight = 277;
constexpr int kPageX = 457, kPageY = kModTop + 21, kPageWidth = 305, kPageHeight = 285;
constexpr int kFieldX = 150, kFieldWidth = 70, kFieldHeight = 14;
constexpr int kLfoFieldY[9] = {44, 65, 86, 107, 128, 149, 182, 203, 224};
constexpr int kEnvFieldY[6] = {78, 100, 122, 144, 166, 188};

// Top bar: logo, tile, buttons.
constexpr int kLogoWidth = 169;
constexpr int kButtonsX = 466;
struct BarButton
{
    int id, x, width;
};
constexpr BarButton kBarButtons[8] = {{807, 0, 41},  {806, 41, 26},  {805, 67, 26},
                                      {802, 93, 39}, {801, 132, 49}, {810, 181, 53},
                                      {808, 234, 49}, {804, 283, 27}};

// Preset box (shown at its lowest position).
constexpr int kPresetBoxX = 225, kPresetBoxY = 25, kPresetBoxWidth = 325, kPresetBoxHeight = 30;

// Setup window.
constexpr int kSetupX = 59, kSetupY = 82, kSetupWidth = 497, kSetupHeight = 321;

}  // namespace art::geometry
