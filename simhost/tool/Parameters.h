// What a host knows of an instance's parameters, learnt from the module
// alone: the control names, kinds, ranges and steps from its controls; the
// parameters' own names (kPitchShift) from the state the instance writes,
// where every parameter stands under its name in parameter order; values in
// the parameters' units through the controls' display conversions; and the
// names of a list parameter's values from the menus of the module's layout
// document, or from the value texts where those are names ("Off", "On").
#pragma once

#include "simhost/SimHost.h"
#include "simhost/tool/Values.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vltool {

class Parameters {
public:
    /// Reads the names from the state the instance writes now and the menus
    /// of the module's layout; throws ToolError when the instance writes no
    /// state the tool can read.
    explicit Parameters(simhost::Instance& instance);
    /// The same with the menus given (by tag name, as menusOfLayout gives).
    Parameters(simhost::Instance& instance, const std::map<std::string, std::vector<std::string>>& menus);

    int32_t count() const { return controls; }
    /// The parameter's own name for control (1-based), empty when none.
    const std::string& name(int32_t control) const;
    /// "kFreq (Freq)", for messages.
    std::string describe(int32_t control) const;

    /// The control of a parameter given by its own name (kPitchShift), its
    /// control name (Shift) or its number; a name that matches no name
    /// exactly is looked for without regard to case, and taken when exactly
    /// one control has it. Throws UsageError for any other.
    int32_t find(const std::string& name) const;

    /// The host control value that gives the parameter the setting's value:
    /// a plain value in the parameter's units, the name of one of its
    /// entries (without regard to case), or a 0..1 control position.
    /// A continuous control converts through its display conversion; a
    /// stepped control whose steps are its whole step numbers takes whole
    /// numbers at the host's evenly spread step positions; one whose steps
    /// follow a curve (the pitch shifts) takes any value of its range through
    /// its display conversion. Throws UsageError (a command line that cannot
    /// be used) for a value that is neither a number nor an entry, out of
    /// the range, or not a whole step where only steps exist.
    int32_t controlValue(int32_t control, const Setting& setting) const;

    /// True for a stepped control whose step k holds the plain value k.
    bool takesWholeSteps(int32_t control) const;
    /// The names of the parameter's values, entry k naming the plain value
    /// minimum + k; empty when its values have no names.
    const std::vector<std::string>& entries(int32_t control) const;
    /// The plain value (in the parameter's units) of a host control value.
    double plainValue(int32_t control, int32_t value) const;
    /// The entry that names a host control value, empty when none does.
    std::string entryOf(int32_t control, int32_t value) const;

private:
    void learnEntries(const std::map<std::string, std::vector<std::string>>& menus);

    simhost::Instance& instance;
    int32_t controls = 0;
    std::vector<std::string> names;                 ///< by control - 1
    std::vector<std::vector<std::string>> entryNames; ///< by control - 1
    mutable std::vector<signed char> wholeSteps;    ///< by control - 1; -1 not yet known
};

/// The host control value of step `step` of a stepped control: the host
/// spreads the steps evenly over its range.
int32_t stepValue(const PI_ControlInfo& control, int32_t step);

} // namespace vltool
