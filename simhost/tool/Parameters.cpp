#include "simhost/tool/Parameters.h"

#include "simhost/tool/PluginState.h"
#include "simhost/tool/StateJSON.h"
#include "simhost/tool/ToolError.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vltool {

int32_t stepValue(const PI_ControlInfo& c, int32_t step)
{
    const double span = static_cast<double>(c.maximum) - c.minimum;
    return span == 0.0 ? INT32_MIN : simhost::fractionToValue((static_cast<double>(step) - c.minimum) / span);
}

Parameters::Parameters(simhost::Instance& i) : instance(i), controls(i.controlCount())
{
    names = parameterNamesOf(stateText(instance));
    names.resize(static_cast<size_t>(std::max(controls, 0)));
    wholeSteps.assign(names.size(), -1);
}

const std::string& Parameters::name(int32_t control) const
{
    static const std::string none;
    return control >= 1 && control <= controls ? names[static_cast<size_t>(control - 1)] : none;
}

std::string Parameters::describe(int32_t control) const
{
    const std::string& own = name(control);
    const std::string shown = instance.control(control).name;
    return own.empty() ? shown : own + " (" + shown + ")";
}

int32_t Parameters::find(const std::string& wanted) const
{
    for (int32_t control = 1; control <= controls; ++control)
        if (names[static_cast<size_t>(control - 1)] == wanted)
            return control;
    const int32_t control = instance.findControl(wanted);
    if (control >= 1 && control <= controls)
        return control;
    throw UsageError("unknown parameter '" + wanted + "' (vibrolune-host info lists them)");
}

bool Parameters::takesWholeSteps(int32_t control) const
{
    if (control < 1 || control > controls)
        return false;
    signed char& known = wholeSteps[static_cast<size_t>(control - 1)];
    if (known < 0) {
        const PI_ControlInfo c = instance.control(control);
        bool whole = c.discrete != 0;
        const int32_t lo = std::min(c.minimum, c.maximum);
        const int32_t hi = std::max(c.minimum, c.maximum);
        // Every step of the effect's controls is looked at; a control of
        // very many steps is sampled.
        const int64_t stride = std::max<int64_t>(1, (static_cast<int64_t>(hi) - lo) / 4096);
        for (int64_t k = lo; whole && k <= hi; k += stride)
            whole = instance.controlToDisplay(control, stepValue(c, static_cast<int32_t>(k))) == static_cast<double>(k);
        known = whole ? 1 : 0;
    }
    return known == 1;
}

int32_t Parameters::controlValue(int32_t control, const Setting& setting) const
{
    const PI_ControlInfo c = instance.control(control);
    const std::string what = "the value of " + describe(control);
    const double v = parseNumber(setting.value, what);
    if (setting.normalized) {
        if (v < 0.0 || v > 1.0)
            throw UsageError(what + " must lie in 0..1 with --set-normalized, not " + setting.value);
        return simhost::fractionToValue(v);
    }
    if (!c.discrete) {
        const double lo = std::min(c.displayMinimum, c.displayMaximum);
        const double hi = std::max(c.displayMinimum, c.displayMaximum);
        // The range ends are single-precision numbers: 0.1 stands for 0.1f.
        const double slack = 1e-6 * std::max({std::fabs(lo), std::fabs(hi), hi - lo});
        if (v < lo - slack || v > hi + slack)
            throw UsageError(what + " must lie in " + formatFloat(static_cast<float>(lo)) + ".."
                            + formatFloat(static_cast<float>(hi)) + ", not " + setting.value);
        return instance.displayToControl(control, std::clamp(v, lo, hi));
    }
    const int32_t lo = std::min(c.minimum, c.maximum);
    const int32_t hi = std::max(c.minimum, c.maximum);
    if (v < lo || v > hi)
        throw UsageError(what + " must lie in " + std::to_string(lo) + ".." + std::to_string(hi) + ", not "
                        + setting.value);
    if (!takesWholeSteps(control))
        return instance.displayToControl(control, v);
    if (v != std::floor(v))
        throw UsageError(what + " takes whole steps " + std::to_string(lo) + ".." + std::to_string(hi) + ", not "
                        + setting.value);
    return stepValue(c, static_cast<int32_t>(v));
}

} // namespace vltool
