// What a host knows of an instance's parameters, learnt from the instance
// alone: the control names, kinds, ranges and steps from its controls; the
// parameters' own names (kPitchShift) from the state the instance writes,
// where every parameter stands under its name in parameter order; values in
// the parameters' units through the controls' display conversions.
#pragma once

#include "simhost/SimHost.h"
#include "simhost/tool/Values.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vltool {

class Parameters {
public:
    /// Reads the names from the state the instance writes now; throws
    /// ToolError when the instance writes no state the tool can read.
    explicit Parameters(simhost::Instance& instance);

    int32_t count() const { return controls; }
    /// The parameter's own name for control (1-based), empty when none.
    const std::string& name(int32_t control) const;
    /// "kFreq (Freq)", for messages.
    std::string describe(int32_t control) const;

    /// The control of a parameter given by its own name (kPitchShift), its
    /// control name (Shift) or its number; throws UsageError for any other.
    int32_t find(const std::string& name) const;

    /// The host control value that gives the parameter the setting's value:
    /// a plain value in the parameter's units, or a 0..1 control position.
    /// A continuous control converts through its display conversion; a
    /// stepped control whose steps are its whole step numbers takes whole
    /// numbers at the host's evenly spread step positions; one whose steps
    /// follow a curve (the pitch shifts) takes any value of its range through
    /// its display conversion. Throws for a value that is not a
    /// number, out of the range, or not a whole step where only steps exist
    /// (UsageError: the command line cannot be used).
    int32_t controlValue(int32_t control, const Setting& setting) const;

    /// True for a stepped control whose step k holds the plain value k.
    bool takesWholeSteps(int32_t control) const;

private:
    simhost::Instance& instance;
    int32_t controls = 0;
    std::vector<std::string> names;            ///< by control - 1
    mutable std::vector<signed char> wholeSteps; ///< by control - 1; -1 not yet known
};

/// The host control value of step `step` of a stepped control: the host
/// spreads the steps evenly over its range.
int32_t stepValue(const PI_ControlInfo& control, int32_t step);

} // namespace vltool
