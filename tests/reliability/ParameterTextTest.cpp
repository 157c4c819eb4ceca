// Parameter value texts: per parameter, random values through value -> text
// -> value, in the effect (its display text and its plain/normalised
// curves) and through the host's display conversions of the built module.
// The text read back must land within one display step of the text shown
// (the last printed digit; whole steps for stepped parameters).
#include "HostSupport.h"

#include <charconv>

namespace rel {
namespace {

/// The number a value text starts with, in the unit of the plain value
/// ("21.8 kHz" reads as 21800), and one step of its last printed digit.
struct TextNumber {
    bool ok = false;
    double value = 0.0;
    double step = 1.0;
};

TextNumber readText(const std::string& text)
{
    TextNumber n;
    if (text == "Off" || text == "On") {
        n.ok = true;
        n.value = text == "On" ? 1.0 : 0.0;
        return n;
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    const std::from_chars_result r = std::from_chars(begin, end, n.value);  // locale-free
    if (r.ec != std::errc() || r.ptr == begin)
        return n;
    n.ok = true;
    const std::string number(begin, r.ptr);
    const size_t point = number.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
    n.step = std::pow(10.0, -decimals);
    if (std::string(r.ptr).rfind(" k", 0) == 0) {
        n.value *= 1000.0;
        n.step *= 1000.0;
    }
    return n;
}

std::string effectText(Plug& plug, int i, float normalized)
{
    char text[64 + 16];
    std::memset(text, 0x5A, sizeof text);
    plug.setParameter(i, normalized);
    plug.getParameterDisplay(i, text);
    // The effect writes at most 64 bytes, terminated inside them.
    bool intact = strnlen(text, 64) < 64;
    for (size_t k = 64; k < sizeof text; ++k)
        intact = intact && static_cast<unsigned char>(text[k]) == 0x5A;
    if (!intact)
        return "<overran its 64-byte buffer>";
    return std::string(text, strnlen(text, 64));
}

TEST(ParameterText, ValueTextValueRoundTrip)
{
    runGroup("F6 value text round trip", 300, [] {
        CellTally tally("F6 value text round trip", 20);
        Rng rng = rngFor("F6 text");
        FpuMode mode(true);
        int64_t trips = 0, hostTrips = 0;
        double worstSteps = 0.0;
        {
            EffectRig rig(48000);
            Plug& plug = rig.plug();
            for (int i = 0; i < kNumParams; ++i) {
                const int steps = plug.getParameterSteps(i);
                for (int k = 0; k < 5; ++k) {
                    const float v = steps == 0 ? static_cast<float>(rng.uniform())
                                               : stepValue(plug, i, rng.range(0, steps > 1 ? steps - 1 : 1));
                    const std::string text = effectText(plug, i, v);
                    const TextNumber shown = readText(text);
                    std::string failure;
                    if (!shown.ok) {
                        // A named setting: exactly one step shows the name,
                        // and reading the name back selects the setting shown.
                        int named = -1, matches = 0;
                        for (int step = 0; step < std::max(steps, 1); ++step)
                            if (effectText(plug, i, stepValue(plug, i, step)) == text) {
                                named = step;
                                ++matches;
                            }
                        if (steps == 0)
                            failure = "a continuous parameter shows no number";
                        else if (matches != 1)
                            failure = std::to_string(matches) + " steps show this name";
                        else if (plug.toPlain(i, stepValue(plug, i, named)) != plug.toPlain(i, v))
                            failure = "read back as step " + std::to_string(named) + " (plain "
                                + std::to_string(plug.toPlain(i, stepValue(plug, i, named))) + ", shown for "
                                + std::to_string(plug.toPlain(i, v)) + ")";
                    } else if (steps == 0) {
                        // Continuous: the number shown is the plain value to
                        // within one display step, and reading it back lands
                        // within one step of it.
                        const double plain = plug.toPlain(i, v);
                        const float back = plug.toNormalized(i, static_cast<float>(shown.value));
                        const TextNumber again = readText(effectText(plug, i, back));
                        const double off = std::fabs(again.value - shown.value) / shown.step;
                        worstSteps = std::max(worstSteps, off);
                        if (std::fabs(plain - shown.value) > shown.step)
                            failure = "shows " + std::to_string(shown.value) + " for the plain value " + std::to_string(plain);
                        else if (!again.ok || off > 1.0)
                            failure = "read back as '" + effectText(plug, i, back) + "'";
                    } else {
                        // Stepped: the number shown is the setting; read
                        // back, it shows the same text.
                        const std::string again = effectText(plug, i, plug.toNormalized(i, static_cast<float>(shown.value)));
                        if (again != text)
                            failure = "read back as '" + again + "'";
                    }
                    ++trips;
                    tally.cell(failure.empty(), "parameter " + std::to_string(i) + " at " + std::to_string(v) + " ('"
                                                    + text + "'): " + failure);
                }
            }
        }
        // Through the host: value -> display -> value keeps the text, for
        // every continuous control (the stepped ones show their step).
        auto module = loadModule();
        auto instance = instantiate(*module, kRTST, 48000);
        EffectRig reference(48000);
        for (int32_t c = 2; c <= instance->controlCount(); ++c) {
            if (reference.plug().getParameterSteps(c - 1) != 0)
                continue;
            for (int k = 0; k < 5; ++k) {
                const int32_t v = static_cast<int32_t>(rng.next());
                const std::string text = instance->valueString(c, v);
                const TextNumber shown = readText(text);
                const double display = instance->controlToDisplay(c, v);
                const int32_t back = instance->displayToControl(c, display);
                const std::string again = instance->valueString(c, back);
                const TextNumber read = readText(again);
                std::string failure;
                if (!shown.ok || !read.ok)
                    failure = "texts '" + text + "', '" + again + "' carry no number";
                else if (std::fabs(read.value - shown.value) > shown.step)
                    failure = "display " + std::to_string(display) + " comes back as '" + again + "'";
                else if (std::fabs(display - shown.value) > shown.step)
                    failure = "the host displays " + std::to_string(display);
                ++hostTrips;
                tally.cell(failure.empty(), "control " + std::to_string(c) + " at " + std::to_string(v) + " ('" + text
                                                + "'): " + failure);
            }
        }
        std::printf("F6 value text round trip: %lld in the effect, %lld through the host, worst read-back %.2f display "
                    "steps\n",
                    static_cast<long long>(trips), static_cast<long long>(hostTrips), worstSteps);
    });
}

}  // namespace
}  // namespace rel
