/*
 * Maps between three views of a control: the stored signed 32-bit value, a fraction in 0..1, and
 * display units or integer steps. All conversions pass through the fraction, using ValueToFraction
 * and FractionToValue, so the continuous and discrete controls differ only in how they scale it.
 * Text output converts the value first and then cuts the result to the caller's length.
 */
#include "CPluginControl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kValueSpan = 4294967295.0; // 2^32 - 1
constexpr double kValueOffset = 2147483648.0; // 2^31

// Copies src into text, cut to length characters and NUL-terminated; text
// holds length + 1 bytes.
void copyCut(char* text, int32_t length, const char* src)
{
    // A null buffer or a negative length writes nothing at all, not even the NUL.
    if (!text || length < 0)
        return;
    const size_t n = std::min(std::strlen(src), static_cast<size_t>(length));
    std::memcpy(text, src, n);
    text[n] = 0;
}

} // namespace

CPluginControl::CPluginControl(OSType id, const char* name, bool automatable)
    : mID(id), mName(name ? name : ""), mAutomatable(automatable)
{
}

CPluginControl::~CPluginControl() = default;

int32_t CPluginControl::ConvertDisplayToControl(double display) const
{
    return FractionToValue(display);
}

double CPluginControl::ConvertControlToDisplay(int32_t value) const
{
    return ValueToFraction(value);
}

double CPluginControl::ValueToFraction(int32_t value)
{
    // Widening to double before adding the offset avoids integer overflow. The value 0 maps to
    // slightly more than 0.5, because the span is odd.
    return (static_cast<double>(value) + kValueOffset) / kValueSpan;
}

int32_t CPluginControl::FractionToValue(double fraction)
{
    // Must come before the clamp, which lets NaN through; converting NaN to an integer is
    // undefined.
    if (std::isnan(fraction))
        return INT32_MIN;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Adding 0.5 before floor rounds to the nearest value. Fraction 0.5 gives 2147483647.5 -
    // 2147483648 + 0.5 = 0.
    const double v = std::floor(fraction * kValueSpan - kValueOffset + 0.5);
    return static_cast<int32_t>(std::clamp(v, -kValueOffset, kValueOffset - 1.0));
}

// --- continuous -------------------------------------------------------------------

CPluginControl_Continuous::CPluginControl_Continuous(OSType id, const char* name, double minimum, double maximum,
                                                     double defaultValue, bool automatable)
    : CPluginControl(id, name, automatable),
      mMinimum(minimum), mMaximum(maximum), mDisplayMinimum(minimum), mDisplayMaximum(maximum)
{
    const double span = maximum - minimum;
    // A range of 0..10 with default 5 gives fraction 0.5 and control value 0. An empty range would
    // divide by zero, so it takes the bottom value.
    const int32_t value = span != 0.0 ? FractionToValue((defaultValue - minimum) / span) : INT32_MIN;
    SetDefaultValue(value);
    SetValue(value);
}

void CPluginControl_Continuous::SetDisplayRange(double minimum, double maximum)
{
    // Changes only the units; the stored and default values stay, so the same value now reads
    // differently. A reversed range also works, since the sign of the span carries through both
    // conversions.
    mDisplayMinimum = minimum;
    mDisplayMaximum = maximum;
}

int32_t CPluginControl_Continuous::GetNumberOfSteps() const
{
    return 0;
}

void CPluginControl_Continuous::GetValueString(char* text, int32_t length, int32_t value) const
{
    char buffer[64];
    const double display = ConvertControlToDisplay(value);
    // to_chars adds no NUL, so one byte is held back for it. A number too long for the buffer
    // gives an empty text.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, display, std::chars_format::fixed, 3);
    *(result.ec == std::errc() ? result.ptr : buffer) = 0;
    copyCut(text, length, buffer);
}

int32_t CPluginControl_Continuous::ConvertDisplayToControl(double display) const
{
    const double span = mDisplayMaximum - mDisplayMinimum;
    if (span == 0.0)
        return INT32_MIN;
    return FractionToValue((display - mDisplayMinimum) / span);
}

double CPluginControl_Continuous::ConvertControlToDisplay(int32_t value) const
{
    return mDisplayMinimum + (mDisplayMaximum - mDisplayMinimum) * ValueToFraction(value);
}

// --- discrete ------------------------------------------------------------------------

CPluginControl_Discrete::CPluginControl_Discrete(OSType id, const char* name, int32_t minimum, int32_t maximum,
                                                 int32_t defaultValue, bool automatable)
    : CPluginControl(id, name, automatable), mMinimum(minimum), mMaximum(maximum)
{
    // An out-of-range default is clamped by StepToValue.
    const int32_t value = StepToValue(defaultValue);
    SetDefaultValue(value);
    SetValue(value);
}

int32_t CPluginControl_Discrete::GetStep(int32_t value) const
{
    // Subtracting as doubles keeps a very wide range from overflowing. For 0..4, value 0 is
    // fraction 0.5 and step 2.
    const double span = static_cast<double>(mMaximum) - static_cast<double>(mMinimum);
    const double step = static_cast<double>(mMinimum) + std::round(ValueToFraction(value) * span);
    return static_cast<int32_t>(step);
}

int32_t CPluginControl_Discrete::StepToValue(int32_t step) const
{
    // Ordering the bounds lets minimum exceed maximum, since std::clamp needs low <= high. The
    // span below keeps its sign, so step minimum still maps to the bottom value.
    const int32_t low = std::min(mMinimum, mMaximum);
    const int32_t high = std::max(mMinimum, mMaximum);
    step = std::clamp(step, low, high);
    const double span = static_cast<double>(mMaximum) - static_cast<double>(mMinimum);
    if (span == 0.0)
        return INT32_MIN;
    // For 0..4, step 1 is fraction 0.25 and value -1073741824, which GetStep turns back into 1.
    return FractionToValue((static_cast<double>(step) - mMinimum) / span);
}

int32_t CPluginControl_Discrete::GetNumberOfSteps() const
{
    // Computed in 64 bits because the full int32 range has 2^32 steps, which is then capped at
    // INT32_MAX. The absolute value makes a reversed range count the same; 0..4 gives 5.
    const int64_t steps = static_cast<int64_t>(mMaximum) - mMinimum;
    return static_cast<int32_t>(std::min<int64_t>(std::llabs(steps) + 1, INT32_MAX));
}

void CPluginControl_Discrete::GetValueString(char* text, int32_t length, int32_t value) const
{
    // Large enough for "-2147483648" and its NUL.
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", GetStep(value));
    copyCut(text, length, buffer);
}
