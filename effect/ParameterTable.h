// The effect's parameters: display name, unit label, default plain value,
// range and curve of each of the kNumParams parameters, by parameter number.
#pragma once

#include "framework/ParameterInfo.h"
#include "framework/ParameterNames.h"

/// Static parameter table. Its plain values are the defaults; the effect base
/// (re)computes the normalised values of its rows when it is constructed and
/// then uses them as the normalised defaults.
extern ParameterInfo parameterTable[kNumParams];
