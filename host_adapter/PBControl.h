// The host controls through which the adapter presents the effect's
// parameters: one control per parameter, parameter i being host control i + 1.
// Every text, conversion and default is asked of the effect.
#pragma once

#include "CPluginControl.h"

#include <cstdint>

class PlugBase;

/// Control ID bases: the four characters " ld " and " dd ".
constexpr int32_t kPBControlIDBase = 0x206C6420;
constexpr int32_t kPBControlDiscreteIDBase = 0x20646420;

/// Host value of the effect's normalised value v for parameter i, with the
/// automation scaling of 5-step parameters (effect to host).
int32_t effectToHostValue(PlugBase* effect, int32_t i, float v);
/// Normalised value for parameter i of the host value h, with the automation
/// scaling of 5-step parameters (host to effect).
float hostToEffectValue(PlugBase* effect, int32_t i, int32_t h);

/// A continuous parameter (curves linear, logarithmic, cube): range 0..1 with
/// the plain range as its display range and 1000 steps.
class CPBControl : public CPluginControl_Continuous {
public:
    CPBControl(int32_t parameterIndex, PlugBase* effect, const char* name);
    ~CPBControl() override = default;

    int32_t GetNumberOfSteps() const override;
    void GetValueString(char* text, int32_t length, int32_t value) const override;
    int32_t ConvertDisplayToControl(double display) const override;
    double ConvertControlToDisplay(int32_t value) const override;

private:
    PlugBase* effect;
    int32_t parameterIndex;
};

/// A stepped parameter (integer steps, on/off, bipolar cube): its plain range
/// truncated to integers, and the effect's step count (for the on/off curve,
/// the range's whole values: 2 for a switch). Its
/// display conversions go through the effect as the continuous control's do
/// (with the automation scaling of 5-step parameters, as its value text), so
/// a host converts a value in the parameter's units, not a 0..1 fraction: the
/// pitch shifts' 401 steps follow their curve, not their step numbers.
class CPBControlDiscrete : public CPluginControl_Discrete {
public:
    CPBControlDiscrete(int32_t parameterIndex, PlugBase* effect, const char* name);
    ~CPBControlDiscrete() override = default;

    int32_t GetNumberOfSteps() const override;
    void GetValueString(char* text, int32_t length, int32_t value) const override;
    int32_t ConvertDisplayToControl(double display) const override;
    double ConvertControlToDisplay(int32_t value) const override;

private:
    PlugBase* effect;
    int32_t parameterIndex;
};
