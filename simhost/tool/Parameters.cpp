/*
 * Turns the parameter names and value texts of a command line into control numbers and control
 * values of a plug-in instance, and values back into entry names. The constructor takes the names
 * from the instance's state text and then learns each control's entries, from a menu or from the
 * value texts. A caller gets a control number from find and passes it to controlValue with the
 * setting. Controls count from 1, while the vectors that describe them are indexed from 0.
 */
#include "simhost/tool/Parameters.h"

#include "numbertext/NumberText.h"

#include "simhost/tool/LayoutMenus.h"
#include "simhost/tool/PluginState.h"
#include "simhost/tool/StateJSON.h"
#include "simhost/tool/ToolError.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace vltool {

// Places the step as a fraction of the range and converts that: step 1 of 0..4 is 0.25. A reversed
// range works as well, since both differences change sign: step 4 of 10..0 is -6 / -10 = 0.6. A
// range of one value would divide by zero, so it gets the lowest control value.
int32_t stepValue(const PI_ControlInfo& c, int32_t step)
{
    const double span = static_cast<double>(c.maximum) - c.minimum;
    return span == 0.0 ? INT32_MIN : simhost::fractionToValue((static_cast<double>(step) - c.minimum) / span);
}

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// A value text that is a name ("On"), not a number with a unit ("3 ").
bool isName(const std::string& text)
{
    return !text.empty() && !std::isdigit(static_cast<unsigned char>(text[0])) && text[0] != '-' && text[0] != '+'
           && text[0] != '.';
}

/// The whole plain values a control holds, lowest first: false when its
/// range is not whole numbers or too wide to name.
bool wholeRange(const PI_ControlInfo& c, int32_t& lowest, int32_t& count)
{
    // A discrete control is measured by its own range, others by the range they display; either
    // may run downwards. For -12..12, lowest is -12 and count is 25.
    double lo = c.discrete ? std::min(c.minimum, c.maximum) : std::min(c.displayMinimum, c.displayMaximum);
    double hi = c.discrete ? std::max(c.minimum, c.maximum) : std::max(c.displayMinimum, c.displayMaximum);
    if (lo != std::floor(lo) || hi != std::floor(hi) || hi - lo > 1000.0)
        return false;
    lowest = static_cast<int32_t>(lo);
    count = static_cast<int32_t>(hi - lo) + 1;
    return true;
}

} // namespace

Parameters::Parameters(simhost::Instance& i) : Parameters(i, moduleMenus()) {}

Parameters::Parameters(simhost::Instance& i, const std::map<std::string, std::vector<std::string>>& menus)
    : instance(i), controls(i.controlCount())
{
    names = parameterNamesOf(stateText(instance));
    // The state may name fewer or more parameters than there are controls. Missing names become
    // empty and surplus ones are dropped, so that every control number has a slot.
    names.resize(static_cast<size_t>(std::max(controls, 0)));
    // -1 marks a control not yet examined. This must be filled before learnEntries, which asks
    // takesWholeSteps.
    wholeSteps.assign(names.size(), -1);
    learnEntries(menus);
}

// Fills entryNames so that an entry's index plus the lowest plain value is the value it stands
// for. Controls without usable names keep an empty list.
void Parameters::learnEntries(const std::map<std::string, std::vector<std::string>>& menus)
{
    entryNames.assign(names.size(), {});
    for (int32_t control = 1; control <= controls; ++control) {
        const PI_ControlInfo c = instance.control(control);
        int32_t lowest = 0, count = 0;
        if (!wholeRange(c, lowest, count))
            continue;
        std::vector<std::string>& entries = entryNames[static_cast<size_t>(control - 1)];
        const auto menu = menus.find(name(control));
        // A menu may be shorter than the range, in which case its names cover the lowest values.
        // One with more names than values cannot belong to this range and is passed over.
        if (menu != menus.end() && menu->second.size() >= 2 && menu->second.size() <= static_cast<size_t>(count)) {
            entries = menu->second;
            continue;
        }
        // Without a menu, a switch names its values in its value texts.
        if (!takesWholeSteps(control) || count > 64)
            continue;
        for (int32_t k = 0; k < count; ++k)
            entries.push_back(instance.valueString(control, stepValue(c, lowest + k)));
        // Duplicates are looked for in a sorted copy because entries must stay in step order. A
        // single text that looks like a number, or one that occurs twice, discards the whole list:
        // it could not be used to pick a value.
        std::vector<std::string> sorted = entries;
        std::sort(sorted.begin(), sorted.end());
        if (!std::all_of(entries.begin(), entries.end(), isName)
            || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            entries.clear();
    }
}

const std::vector<std::string>& Parameters::entries(int32_t control) const
{
    static const std::vector<std::string> none;
    return control >= 1 && control <= controls ? entryNames[static_cast<size_t>(control - 1)] : none;
}

double Parameters::plainValue(int32_t control, int32_t value) const
{
    return instance.controlToDisplay(control, value);
}

std::string Parameters::entryOf(int32_t control, int32_t value) const
{
    const std::vector<std::string>& e = entries(control);
    int32_t lowest = 0, count = 0;
    if (e.empty() || !wholeRange(instance.control(control), lowest, count))
        return "";
    const double plain = plainValue(control, value);
    const double k = plain - lowest;
    // Values between two entries, or beyond the end of a short menu, have no name. With lowest 1,
    // a plain value of 3 is the entry at index 2, and 2.5 gives an empty string.
    if (k != std::floor(k) || k < 0.0 || k >= static_cast<double>(e.size()))
        return "";
    return e[static_cast<size_t>(k)];
}

const std::string& Parameters::name(int32_t control) const
{
    // The static string lets an empty name be returned by reference for a number out of range.
    static const std::string none;
    return control >= 1 && control <= controls ? names[static_cast<size_t>(control - 1)] : none;
}

std::string Parameters::describe(int32_t control) const
{
    const std::string& own = name(control);
    const std::string shown = instance.control(control).name;
    return own.empty() ? shown : own + " (" + shown + ")";
}

// Tries the exact state name first, then the instance's own lookup, and last a comparison without
// case against both names of each control. The exact passes come first so that a precise name is
// never reported as ambiguous.
int32_t Parameters::find(const std::string& wanted) const
{
    for (int32_t control = 1; control <= controls; ++control)
        if (names[static_cast<size_t>(control - 1)] == wanted)
            return control;
    const int32_t control = instance.findControl(wanted);
    if (control >= 1 && control <= controls)
        return control;
    const std::string folded = lower(wanted);
    std::vector<int32_t> found;
    for (int32_t c = 1; c <= controls; ++c)
        if (lower(names[static_cast<size_t>(c - 1)]) == folded || lower(instance.control(c).name) == folded)
            found.push_back(c);
    if (found.size() == 1)
        return found.front();
    if (found.size() > 1) {
        std::string which;
        for (int32_t c : found)
            which += (which.empty() ? "" : ", ") + describe(c);
        throw UsageError("the parameter name '" + wanted + "' is ambiguous: " + which);
    }
    throw UsageError("unknown parameter '" + wanted + "' (vibrolune-host info lists them)");
}

bool Parameters::takesWholeSteps(int32_t control) const
{
    if (control < 1 || control > controls)
        return false;
    // The answer is kept after the first call, because finding it can take thousands of
    // conversions.
    signed char& known = wholeSteps[static_cast<size_t>(control - 1)];
    if (known < 0) {
        const PI_ControlInfo c = instance.control(control);
        bool whole = c.discrete != 0;
        const int32_t lo = std::min(c.minimum, c.maximum);
        const int32_t hi = std::max(c.minimum, c.maximum);
        // Every step of the effect's controls is looked at; a control of
        // very many steps is sampled.
        const int64_t stride = std::max<int64_t>(1, (static_cast<int64_t>(hi) - lo) / 4096);
        // A step counts as whole only if its control value converts back to exactly the same
        // number; the first one that does not ends the search.
        for (int64_t k = lo; whole && k <= hi; k += stride)
            whole = instance.controlToDisplay(control, stepValue(c, static_cast<int32_t>(k))) == static_cast<double>(k);
        known = whole ? 1 : 0;
    }
    return known == 1;
}

// Reads the text as a number or an entry's name, checks it against the range that applies, and
// converts it by the path that suits the control. Text that does not fit throws UsageError.
int32_t Parameters::controlValue(int32_t control, const Setting& setting) const
{
    const PI_ControlInfo c = instance.control(control);
    const std::string what = "the value of " + describe(control);
    double v = 0.0;
    try {
        v = parseNumber(setting.value, what);
    } catch (const UsageError&) {
        // An entry's name stands for its plain value.
        const std::vector<std::string>& e = entries(control);
        const auto named = std::find_if(e.begin(), e.end(),
                                        [&](const std::string& n) { return lower(n) == lower(setting.value); });
        // A name stands for a plain value, not a fraction, so it is refused for a normalized
        // setting.
        if (named == e.end() || setting.normalized) {
            std::string list;
            for (const std::string& n : e)
                list += (list.empty() ? "" : ", ") + n;
            throw UsageError(what + " must be a number" + (list.empty() || setting.normalized ? "" : " or one of " + list)
                             + ", not '" + setting.value + "'");
        }
        int32_t lowest = 0, count = 0;
        // The result needs no check: a control has entries only if this call succeeded when they
        // were learned.
        wholeRange(c, lowest, count);
        v = lowest + static_cast<double>(named - e.begin());
    }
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
            throw UsageError(what + " must lie in " + shortestNumberText(static_cast<float>(lo)) + ".."
                            + shortestNumberText(static_cast<float>(hi)) + ", not " + setting.value);
        return instance.displayToControl(control, std::clamp(v, lo, hi));
    }
    const int32_t lo = std::min(c.minimum, c.maximum);
    const int32_t hi = std::max(c.minimum, c.maximum);
    if (v < lo || v > hi)
        throw UsageError(what + " must lie in " + std::to_string(lo) + ".." + std::to_string(hi) + ", not "
                        + setting.value);
    // A discrete control whose steps do not display as themselves accepts fractions, and the
    // instance converts them.
    if (!takesWholeSteps(control))
        return instance.displayToControl(control, v);
    if (v != std::floor(v))
        throw UsageError(what + " takes whole steps " + std::to_string(lo) + ".." + std::to_string(hi) + ", not "
                        + setting.value);
    return stepValue(c, static_cast<int32_t>(v));
}

} // namespace vltool
