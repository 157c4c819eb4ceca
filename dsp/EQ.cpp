#include "dsp/EQ.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Magnitude below 2^-1021: biased exponent 0 or 1 (zeros and denormals).
constexpr double kFlushBelow = 0x1p-1021;

void unityCoefficients(double c[5])
{
    c[0] = 1.0;
    c[1] = c[2] = c[3] = c[4] = 0.0;
}

// Low-pass section whose magnitude matches the analog prototype
// H(s) = w^2 / (s^2 + (w/Q) s + w^2) at DC, at the Nyquist frequency and at
// two frequencies Omega1 = 2 atan(T) and Omega2 = 2 atan(T / sqrt(t)), built
// as the bilinear transform (scale T) of a second-order section with the
// Nyquist gain t. w is the corner in radians per sample.
void designLowPass(double w, double Q, double c[5])
{
    const double pi2 = kPi * kPi;
    const double w2 = w * w;
    const double Q2 = Q * Q;
    auto A = [&](double omega) {
        const double r = omega * omega / w2;
        return 1.0 / std::sqrt((1.0 - r) * (1.0 - r) + r / Q2);
    };

    // The prototype's magnitude at the Nyquist frequency.
    double t = 2.0 / std::sqrt(4.0 * pi2 / (Q2 * w2) + (2.0 - 2.0 * pi2 / w2) * (2.0 - 2.0 * pi2 / w2));
    if (std::fabs(1.0 - t) < 1e-6)
        t = t - 1e-6;

    // Frequency scale of the bilinear transform.
    double T;
    if (Q > 1.0 / std::sqrt(2.0)) {
        const double P = 2.0 * Q2 / std::sqrt(4.0 * Q2 - 1.0);  // peak magnitude
        const double wp = w * std::sqrt(1.0 - 1.0 / (2.0 * Q2));  // peak frequency
        const double T0 = std::clamp(std::fabs(std::tan(wp / 2.0)), 1e-6, 1e6);
        T = T0 * std::pow((P * P - t * t) / (P * P - 1.0), 0.25);
    } else {
        const double u = std::sqrt((1.0 - 4.0 * Q2) / (Q2 * Q2) + 4.0 / t);
        const double T1 = std::tan((w / 2.0) * std::sqrt((2.0 - 1.0 / Q2 + u) / 2.0));
        const double T2 = (w / 2.0) * std::pow(1.0 - t * t, 0.25);
        T = std::min(T1, T2);
    }

    // The two matching frequencies and the prototype's magnitudes there.
    const double A1 = A(2.0 * std::atan(T));
    const double A2 = A(2.0 * std::atan(T / std::sqrt(t)));
    const double M = A1 * A1 - A2 * A2;

    // Damping of the denominator (X) and of the numerator (Y).
    const double tm1 = (t - 1.0) * (t - 1.0);
    const double X = std::sqrt(t * M / (tm1 * (t + A2 * A2)));
    const double Y = std::sqrt(M * t * t / (tm1 * A2 * A2 * (A1 * A1 + t)));

    // Bilinear transform of (t s^2 + (sqrt(t)/Y) s + 1) / (s^2 + s/X + 1).
    const double T2 = T * T;
    const double st = std::sqrt(t);
    const double S = 1.0 + T2 + T / X;
    c[0] = (t + T2 + T * st / Y) / S;
    c[1] = 2.0 * (T2 - t) / S;
    c[2] = (t + T2 - T * st / Y) / S;
    c[3] = 2.0 * (T2 - 1.0) / S;
    c[4] = (1.0 + T2 - T / X) / S;
}

double sectionMagnitudeAtNyquist(const double c[5])
{
    return std::fabs((c[0] - c[1] + c[2]) / (1.0 - c[3] + c[4]));
}

// Maps an analog prototype section (N2, N1, N0, D2, D1, D0; s in rad/s) to a
// digital section: the bilinear design prewarped at f, blended with a
// pole-zero (matched-z) mapping so that the magnitude at the Nyquist
// frequency follows the prototype's. Band-pass sections (N2 = 0) take the
// bilinear design alone.
void mapSection(const double proto[6], double fs, double f, double c[5])
{
    const double N2 = proto[0], N1 = proto[1], N0 = proto[2];
    const double D2 = proto[3], D1 = proto[4], D0 = proto[5];

    // Bilinear, s = (2 pi f / tan(pi f / fs)) (1 - 1/z) / (1 + 1/z).
    const double K = std::tan(kPi * f / fs) / f;
    const double U2 = 4.0 * kPi * kPi * N2, U1 = 2.0 * kPi * K * N1, U0 = K * K * N0;
    const double V2 = 4.0 * kPi * kPi * D2, V1 = 2.0 * kPi * K * D1, V0 = K * K * D0;
    const double S = V2 + V1 + V0;
    const double bilinear[5] = {(U2 + U1 + U0) / S, 2.0 * (U0 - U2) / S, (U2 - U1 + U0) / S,
                                2.0 * (V0 - V2) / S, (V2 - V1 + V0) / S};
    // A band-pass (no s^2 term in the numerator) takes the bilinear design alone.
    if (N2 == 0.0) {
        std::copy(bilinear, bilinear + 5, c);
        return;
    }

    // Monic polynomials.
    const double n2 = N2 / D2, n1 = N1 / D2, n0 = N0 / D2, d1 = D1 / D2, d0 = D0 / D2;
    double Z1, Z0;
    if (n2 != 0.0) {
        Z1 = n1 / n2;
        Z0 = n0 / n2;
    } else {
        Z1 = 1.0;
        Z0 = n0 / n1;
    }

    // Zeros mapped by z = exp(s / fs).
    double B1, B2;
    {
        const double r = -Z1 / 2.0;
        const double delta = r * r - Z0;
        if (delta >= 0.0) {
            const double e1 = std::exp((r - std::sqrt(delta)) / fs);
            const double e2 = std::exp((r + std::sqrt(delta)) / fs);
            B1 = -(e1 + e2);
            B2 = e1 * e2;
        } else {
            const double rho = std::exp(r / fs);
            const double theta = std::sqrt(-delta) / fs;
            B1 = -2.0 * rho * std::cos(theta);
            B2 = rho * rho;
        }
    }

    // Poles mapped likewise, pulled inside the unit circle.
    double A1, A2;
    {
        const double r = -d1 / 2.0;
        const double delta = r * r - d0;
        if (delta < 0.0) {
            double rho = std::exp(r / fs);
            if (rho >= 1.0)
                rho = 0.99999;
            const double theta = std::sqrt(-delta) / fs;
            A1 = -2.0 * rho * std::cos(theta);
            A2 = rho * rho;
        } else {
            auto limit = [](double p) { return p >= 1.0 ? 0.99999 : (p <= -1.0 ? -0.9999 : p); };
            const double q1 = limit(std::exp((r - std::sqrt(delta)) / fs));
            const double q2 = limit(std::exp((r + std::sqrt(delta)) / fs));
            A1 = -(q1 + q2);
            A2 = q1 * q2;
        }
    }

    // Gain of the mapped section at DC.
    const double ND = 1.0 + B1 + B2;
    const double DD = 1.0 + A1 + A2;
    const double g0 = ND == DD ? 1.0 : std::fabs(ND / DD);
    const double g = (n0 != 0.0 && d0 != 0.0 && g0 != 0.0) ? (n0 / d0) / g0 : g0;
    const double h = g * ND / DD;
    const double m = (N0 != 0.0 && D0 != 0.0) ? (N0 / D0) / h : h;
    const double mapped[5] = {g * m, g * m * B1, g * m * B2, A1, A2};

    // Magnitudes at the Nyquist frequency.
    const double Mb = sectionMagnitudeAtNyquist(bilinear);
    const double Mm = sectionMagnitudeAtNyquist(mapped);
    const double W = kPi * fs;
    const double numRe = N0 - N2 * W * W, numIm = N1 * W;
    const double denRe = D0 - D2 * W * W, denIm = D1 * W;
    const double Ma = std::sqrt((numRe * numRe + numIm * numIm) / (denRe * denRe + denIm * denIm));

    // Blend of the two designs.
    double alpha = 1.0;
    if (Ma != Mb) {
        alpha = (Ma - Mm) / (Mb - Mm);
        alpha = alpha > 0.0 ? (alpha < 1.0 ? alpha : 1.0) : 0.0;
    }
    for (int k = 0; k < 5; ++k)
        c[k] = mapped[k] + alpha * (bilinear[k] - mapped[k]);
}

std::complex<double> prototypeResponse(const double p[6], double frequencyHz)
{
    const std::complex<double> s(0.0, 2.0 * kPi * frequencyHz);
    return (p[0] * s * s + p[1] * s + p[2]) / (p[3] * s * s + p[4] * s + p[5]);
}

}  // namespace

EQ::EQ()
{
    designCache = {frequency, gain, q, shelfShape, aux1, type, order, bypass};
    setUnity(true);
    resetState();
}

EQ::~EQ() = default;

void EQ::setOrder(int32_t filterOrder)
{
    order = filterOrder;
    // The arrays hold four sections; other orders are outside the model and
    // are kept from indexing past them.
    sectionCount = std::clamp((filterOrder + 1) / 2, 0, kMaxSections);
    update(false);
}

void EQ::resetState() noexcept
{
    for (auto& s : sectionState)
        s[0] = s[1] = s[2] = s[3] = 0.0;
}

void EQ::setTargetCoefficients(const double coefficients[kMaxSections][5])
{
    for (int32_t s = 0; s < sectionCount; ++s)
        for (int k = 0; k < 5; ++k) {
            targetCoefficients[s][k] = coefficients[s][k];
            coefficientIncrements[s][k] = (coefficients[s][k] - currentCoefficients[s][k]) * 0.001;
        }
    rampCounter = kRampLength;
}

void EQ::setUnity(bool immediate)
{
    if (immediate) {
        for (int32_t s = 0; s < kMaxSections; ++s) {
            unityCoefficients(currentCoefficients[s]);
            unityCoefficients(targetCoefficients[s]);
            for (double& inc : coefficientIncrements[s])
                inc = 0.0;
        }
        return;
    }
    double unity[kMaxSections][5];
    for (auto& c : unity)
        unityCoefficients(c);
    setTargetCoefficients(unity);
}

namespace {

// The cascade of N sections for one sample. N is fixed at compile time so
// that the flush and ramp loops run over contiguous arrays of known length
// and vectorise, and the section loop unrolls.
template <int N>
inline double processSections(double x, double (&state)[EQ::kMaxSections][4],
                              double (&current)[EQ::kMaxSections][5],
                              const double (&target)[EQ::kMaxSections][5],
                              const double (&increment)[EQ::kMaxSections][5], int32_t rampCounter) noexcept
{
    // Zeros and denormals in the state become exact zeros. Each section's
    // state is only touched by that section, so flushing all of them before
    // filtering is the same as flushing each just before its own use.
    double* st = &state[0][0];
    for (int k = 0; k < N * 4; ++k)
        st[k] = std::fabs(st[k]) < kFlushBelow ? 0.0 : st[k];

    // Ramp: current = target - counter x increment, so the first sample after
    // a new target still uses the old coefficients and counter 0 the target.
    if (rampCounter >= 0) {
        const double counter = rampCounter;
        double* c = &current[0][0];
        const double* t = &target[0][0];
        const double* inc = &increment[0][0];
        for (int k = 0; k < N * 5; ++k)
            c[k] = t[k] - counter * inc[k];
    }

#pragma GCC unroll 4
    for (int s = 0; s < N; ++s) {
        const double* c = current[s];
        double* v = state[s];
        // y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, summed so that the input
        // (the previous section's output of this sample) enters last: the
        // chain through the cascade is one multiply and one add per section.
        const double history = c[1] * v[0] + c[2] * v[1] - c[4] * v[3] - c[3] * v[2];
        const double y = history + c[0] * x;
        v[1] = v[0];
        v[0] = x;
        v[3] = v[2];
        v[2] = y;
        x = y;
    }
    return x;
}

// processSections for two channels with the same coefficients: the ramp step
// is taken once; each channel's state and arithmetic are those of its own call.
template <int N>
inline void processSectionsPair(double& x0, double& x1, double (&state0)[EQ::kMaxSections][4],
                                double (&state1)[EQ::kMaxSections][4], double (&current)[EQ::kMaxSections][5],
                                const double (&target)[EQ::kMaxSections][5],
                                const double (&increment)[EQ::kMaxSections][5], int32_t rampCounter) noexcept
{
    double* st0 = &state0[0][0];
    double* st1 = &state1[0][0];
    for (int k = 0; k < N * 4; ++k) {
        st0[k] = std::fabs(st0[k]) < kFlushBelow ? 0.0 : st0[k];
        st1[k] = std::fabs(st1[k]) < kFlushBelow ? 0.0 : st1[k];
    }
    if (rampCounter >= 0) {
        const double counter = rampCounter;
        double* c = &current[0][0];
        const double* t = &target[0][0];
        const double* inc = &increment[0][0];
        for (int k = 0; k < N * 5; ++k)
            c[k] = t[k] - counter * inc[k];
    }
#pragma GCC unroll 4
    for (int s = 0; s < N; ++s) {
        const double* c = current[s];
        double* v = state0[s];
        double* u = state1[s];
        const double history0 = c[1] * v[0] + c[2] * v[1] - c[4] * v[3] - c[3] * v[2];
        const double history1 = c[1] * u[0] + c[2] * u[1] - c[4] * u[3] - c[3] * u[2];
        const double y0 = history0 + c[0] * x0;
        const double y1 = history1 + c[0] * x1;
        v[1] = v[0];
        v[0] = x0;
        v[3] = v[2];
        v[2] = y0;
        u[1] = u[0];
        u[0] = x1;
        u[3] = u[2];
        u[2] = y1;
        x0 = y0;
        x1 = y1;
    }
}

}  // namespace

void EQ::processSample(double& sample) noexcept
{
    if ((bypass || bandOff) && rampCounter <= 0)
        return;
    switch (sectionCount) {
    case 1:
        sample = processSections<1>(sample, sectionState, currentCoefficients, targetCoefficients,
                                    coefficientIncrements, rampCounter);
        break;
    case 2:
        sample = processSections<2>(sample, sectionState, currentCoefficients, targetCoefficients,
                                    coefficientIncrements, rampCounter);
        break;
    case 3:
        sample = processSections<3>(sample, sectionState, currentCoefficients, targetCoefficients,
                                    coefficientIncrements, rampCounter);
        break;
    case 4:
        sample = processSections<4>(sample, sectionState, currentCoefficients, targetCoefficients,
                                    coefficientIncrements, rampCounter);
        break;
    default:
        break;  // no sections: the sample passes
    }
    if (rampCounter >= 0)
        --rampCounter;
}

bool EQ::inStepWith(const EQ& twin) const noexcept
{
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const DesignCache& c = designCache;
    const DesignCache& t = twin.designCache;
    return type == twin.type && order == twin.order && bypass == twin.bypass && bandOff == twin.bandOff &&
           same(frequency, twin.frequency) && same(gain, twin.gain) && same(q, twin.q) &&
           same(shelfShape, twin.shelfShape) && same(aux1, twin.aux1) && same(aux2, twin.aux2) &&
           same(sampleRate, twin.sampleRate) && sectionCount == twin.sectionCount &&
           rampCounter == twin.rampCounter && same(currentCoefficients, twin.currentCoefficients) &&
           same(targetCoefficients, twin.targetCoefficients) &&
           same(coefficientIncrements, twin.coefficientIncrements) && same(c.frequency, t.frequency) &&
           same(c.gain, t.gain) && same(c.q, t.q) && same(c.shelfShape, t.shelfShape) && same(c.aux1, t.aux1) &&
           c.type == t.type && c.order == t.order && c.bypass == t.bypass;
}

void EQ::processPair(EQ& twin, double& x0, double& x1) noexcept
{
    if ((bypass || bandOff) && rampCounter <= 0)
        return;
    const bool ramping = rampCounter >= 0;
    switch (sectionCount) {
    case 1:
        processSectionsPair<1>(x0, x1, sectionState, twin.sectionState, currentCoefficients, targetCoefficients,
                               coefficientIncrements, rampCounter);
        break;
    case 2:
        processSectionsPair<2>(x0, x1, sectionState, twin.sectionState, currentCoefficients, targetCoefficients,
                               coefficientIncrements, rampCounter);
        break;
    case 3:
        processSectionsPair<3>(x0, x1, sectionState, twin.sectionState, currentCoefficients, targetCoefficients,
                               coefficientIncrements, rampCounter);
        break;
    case 4:
        processSectionsPair<4>(x0, x1, sectionState, twin.sectionState, currentCoefficients, targetCoefficients,
                               coefficientIncrements, rampCounter);
        break;
    default:
        break;  // no sections: the samples pass
    }
    if (ramping) {
        --rampCounter;
        std::memcpy(twin.currentCoefficients, currentCoefficients, sizeof currentCoefficients);
    }
    twin.rampCounter = rampCounter;
}

float EQ::designFrequency() const
{
    return std::min(frequency, kMaxFrequencyRatio * sampleRate);
}

void EQ::prototypeSection(double p[6]) const
{
    const float f = designFrequency();
    const float w = 2.0f * static_cast<float>(kPi) * f;  // rad/s, single precision
    const double wd = w;
    const double flat[6] = {0.0, 0.0, wd * wd, 0.0, 0.0, wd * wd};
    std::copy(flat, flat + 6, p);
    switch (type) {
    case kEQHighPass: {
        // Near the top of the band the Q eases to 0.707. The easing follows
        // the set frequency, whatever the sample rate, not the design
        // frequency that the limit below Nyquist may have lowered.
        float designQ = q;
        if (frequency > 17000.0f) {
            const float m = (22050.0f - frequency) / 5050.0f;
            designQ = m * m * m * (q - 0.707f) + 0.707f;
        }
        double scale = 1.0;
        if (gain != 0.0f && sectionCount > 0)
            scale = std::pow(10.0, gain / (20.0 * sectionCount));
        const double pp[6] = {scale, 0.0, 0.0, 1.0, wd / designQ, wd * wd};
        std::copy(pp, pp + 6, p);
        break;
    }
    case kEQNotch: {
        const double pp[6] = {1.0, 0.0, wd * wd, 1.0, wd / q, wd * wd};
        std::copy(pp, pp + 6, p);
        break;
    }
    case kEQLowPass: {
        const double pp[6] = {0.0, 0.0, wd * wd, 1.0, wd / q, wd * wd};
        std::copy(pp, pp + 6, p);
        break;
    }
    case kEQBandPass: {
        const double G = std::pow(std::pow(10.0, gain / 40.0), 2.0);
        const double pp[6] = {0.0, G * wd / q, 0.0, 1.0, wd / q, wd * wd};
        std::copy(pp, pp + 6, p);
        break;
    }
    default:
        break;
    }
}

int32_t EQ::designSections(double sections[kMaxSections][6])
{
    double p[6];
    prototypeSection(p);
    for (int32_t s = 0; s < sectionCount; ++s)
        std::copy(p, p + 6, sections[s]);
    return sectionCount;
}

bool EQ::designSecondOrder(double section[5]) const
{
    const double fs = sampleRate;
    const float f = designFrequency();
    if (type == kEQLowPass) {
        designLowPass(2.0 * kPi * f / fs, q, section);
        return true;
    }
    if (type != kEQHighPass && type != kEQNotch && type != kEQBandPass)
        return false;
    double p[6];
    prototypeSection(p);
    mapSection(p, fs, f, section);
    return true;
}

void EQ::redesignIfChanged()
{
    const DesignCache& c = designCache;
    if (frequency == c.frequency && gain == c.gain && q == c.q && shelfShape == c.shelfShape &&
        aux1 == c.aux1 && type == c.type && order == c.order && bypass == c.bypass)
        return;
    designCache = {frequency, gain, q, shelfShape, aux1, type, order, bypass};

    if (type == kEQFlat || bypass) {
        setUnity(false);
        return;
    }
    if ((type == kEQShelf2 || type == kEQPeak || type == kEQShelf5) && std::fabs(gain) < 0.01f) {
        bandOff = 1;
        setUnity(false);
        return;
    }
    bandOff = 0;
    double section[5];
    if (!designSecondOrder(section))
        unityCoefficients(section);  // types without a design here pass through
    double coefficients[kMaxSections][5];
    for (int32_t s = 0; s < sectionCount; ++s)
        std::copy(section, section + 5, coefficients[s]);
    setTargetCoefficients(coefficients);
}

double EQ::analogMagnitude(double frequencyHz, bool ignoreBypass)
{
    if (bypass && !ignoreBypass)
        return 1.0;
    double sections[kMaxSections][6];
    const int32_t n = designSections(sections);
    double magnitude = 1.0;
    for (int32_t s = 0; s < n; ++s)
        magnitude *= std::abs(prototypeResponse(sections[s], frequencyHz));
    return magnitude;
}

double EQ::analogPhase(double frequencyHz, bool ignoreBypass)
{
    if (bypass && !ignoreBypass)
        return 0.0;
    double sections[kMaxSections][6];
    const int32_t n = designSections(sections);
    double phase = 0.0;
    for (int32_t s = 0; s < n; ++s)
        phase += std::arg(prototypeResponse(sections[s], frequencyHz));
    return phase;
}

double EQ::digitalMagnitude(double frequencyHz)
{
    if ((bypass || bandOff) && rampCounter <= 0)
        return 1.0;  // processSample passes the sample through
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * frequencyHz / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    double magnitude = 1.0;
    for (int32_t s = 0; s < sectionCount; ++s) {
        const double* c = currentCoefficients[s];
        magnitude *= std::abs((c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2));
    }
    return magnitude;
}

double EQ::matchingRatio(double frequencyHz)
{
    return analogMagnitude(frequencyHz, false) / digitalMagnitude(frequencyHz);
}
