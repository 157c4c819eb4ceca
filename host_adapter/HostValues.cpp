#include "host_adapter/HostValues.h"

#include <cmath>

int32_t normalizedToHost(float v, float minimum, float maximum)
{
    // NaN would make the integer conversion below undefined; it maps to the
    // lower end of the range.
    if (std::isnan(v))
        v = minimum;
    if (minimum < maximum) {
        if (v < minimum) v = minimum;
        if (v > maximum) v = maximum;
    } else {
        if (v < maximum) v = maximum;
        if (v > minimum) v = minimum;
    }
    float t = (v - minimum) / (maximum - minimum);
    if (std::isnan(t)) // empty range (minimum == maximum)
        t = 0.0f;
    double r = std::floor(static_cast<double>(t) * 4294967295.0 - 2147483648.0 + 0.5);
    if (r < -2147483648.0) r = -2147483648.0;
    if (r > 2147483647.0) r = 2147483647.0;
    return static_cast<int32_t>(r);
}

float hostToNormalized(int32_t h, float minimum, float maximum)
{
    const float t = static_cast<float>((static_cast<double>(h) + 2147483648.0) / 4294967295.0);
    return minimum + (maximum - minimum) * t;
}
