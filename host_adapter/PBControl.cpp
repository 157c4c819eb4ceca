#include "host_adapter/PBControl.h"

#include "framework/PlugBase.h"
#include "host_adapter/HostValues.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>

int32_t effectToHostValue(PlugBase* effect, int32_t i, float v)
{
    if (effect->getParameterSteps(i) == kScaledStepCount)
        v = v * kFiveStepToHost;
    return normalizedToHost(v, 0.0f, 1.0f);
}

float hostToEffectValue(PlugBase* effect, int32_t i, int32_t h)
{
    float v = hostToNormalized(h, 0.0f, 1.0f);
    if (effect->getParameterSteps(i) == kScaledStepCount)
        v = v * kFiveStepFromHost;
    return v;
}

namespace {

// The effect's value text for the host value, cut to length characters. The
// effect writes into a buffer of its own: the caller's holds length + 1 bytes.
void writeValueString(PlugBase* effect, int32_t i, int32_t value, char* text, int32_t length)
{
    if (!text || length < 0)
        return;
    char full[256] = {};
    effect->displayValue(i, hostToEffectValue(effect, i, value), full, false);
    full[sizeof(full) - 1] = 0;
    size_t n = std::strlen(full);
    if (n > static_cast<size_t>(length))
        n = static_cast<size_t>(length);
    std::memcpy(text, full, n);
    text[n] = 0;
}

// A display value as the float the effect converts: beyond the float range
// the narrowing would be undefined, so it stops at the largest float (NaN
// passes, and the effect's curves take it as the range's lower end).
float displayAsFloat(double display)
{
    if (display > FLT_MAX)
        return FLT_MAX;
    if (display < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(display);
}

// Initial host values: the default from the table, the current value from the
// effect's live parameter (it may already hold a loaded bank).
void initialiseValues(CPluginControl& control, PlugBase* effect, int32_t i)
{
    control.SetDefaultValue(effectToHostValue(effect, i, effect->getParameterDefault(i)));
    control.SetValue(effectToHostValue(effect, i, effect->getParameter(i)));
}

} // namespace

CPBControl::CPBControl(int32_t index, PlugBase* owner, const char* name)
    : CPluginControl_Continuous(kPBControlIDBase + index, name, 0.0, 1.0, 0.0, true),
      effect(owner), parameterIndex(index)
{
    const double high = effect->toPlain(parameterIndex, 1.0f);
    const double low = effect->toPlain(parameterIndex, 0.0f);
    SetDisplayRange(low, high);
    initialiseValues(*this, effect, parameterIndex);
}

int32_t CPBControl::GetNumberOfSteps() const
{
    return 1000;
}

void CPBControl::GetValueString(char* text, int32_t length, int32_t value) const
{
    writeValueString(effect, parameterIndex, value, text, length);
}

int32_t CPBControl::ConvertDisplayToControl(double display) const
{
    return normalizedToHost(effect->toNormalized(parameterIndex, displayAsFloat(display)), 0.0f, 1.0f);
}

double CPBControl::ConvertControlToDisplay(int32_t value) const
{
    return effect->toPlain(parameterIndex, hostToNormalized(value, 0.0f, 1.0f));
}

namespace {
int32_t plainLimit(PlugBase* effect, int32_t i, float end)
{
    return static_cast<int32_t>(effect->toPlain(i, end)); // truncated toward zero
}
} // namespace

CPBControlDiscrete::CPBControlDiscrete(int32_t index, PlugBase* owner, const char* name)
    : CPluginControl_Discrete(kPBControlDiscreteIDBase + index, name,
                              plainLimit(owner, index, 0.0f), plainLimit(owner, index, 1.0f), 0, true),
      effect(owner), parameterIndex(index)
{
    initialiseValues(*this, effect, parameterIndex);
}

int32_t CPBControlDiscrete::GetNumberOfSteps() const
{
    // The effect counts its on/off curve as 1 step; the control holds every
    // whole value of its range: 2 for a switch, 3 for kSequenceRateDot's
    // 0..2 (none, dotted, triplet), which a count of 2 would leave a host
    // unable to reach.
    const int32_t steps = effect->getParameterSteps(parameterIndex);
    if (steps != 1)
        return steps;
    const int64_t span = static_cast<int64_t>(GetMaximum()) - GetMinimum();
    return static_cast<int32_t>(std::min<int64_t>(std::llabs(span) + 1, INT32_MAX));
}

void CPBControlDiscrete::GetValueString(char* text, int32_t length, int32_t value) const
{
    writeValueString(effect, parameterIndex, value, text, length);
}

int32_t CPBControlDiscrete::ConvertDisplayToControl(double display) const
{
    return effectToHostValue(effect, parameterIndex, effect->toNormalized(parameterIndex, displayAsFloat(display)));
}

double CPBControlDiscrete::ConvertControlToDisplay(int32_t value) const
{
    return effect->toPlain(parameterIndex, hostToEffectValue(effect, parameterIndex, value));
}
