#pragma once
// EQ: the resonant filter of a pitch-shift engine. A cascade of up to four
// identical second-order sections (direct form I) designed from a band type,
// an order, a frequency and a Q. Each new design is reached by a linear ramp
// of the coefficients over 1000 samples, so the filter can be swept at audio
// rate without clicks. EQ knows nothing of parameters or hosts.
//
// Designs, one second-order section copied into every section:
//  - low-pass: magnitude-matched to the analog prototype w^2/(s^2 + (w/Q)s +
//    w^2) at DC, at the Nyquist frequency and at two frequencies between,
//    realised as a bilinear transform with its own frequency scale;
//  - high-pass, notch: the bilinear transform prewarped at the corner,
//    blended with the pole-zero (matched-z) mapping of the prototype so the
//    gain at Nyquist follows the prototype's; poles are kept inside the unit
//    circle;
//  - band-pass: the prewarped bilinear transform alone.
// Design frequencies are limited to 0.45 x the sample rate. Redesigns run
// only in update(true) and only when a designed-for setting changed.
//
// Lifecycle, as for every DSP unit here: construction sets the defaults (the
// filter holds no memory of its own beyond its fixed arrays); reset(rate)
// sets the rate and zeroes the section state; processSample is noexcept and
// allocates nothing.
//
// Calling context: the setters of type, order and bypass run on the thread
// that applies the effect's settings; everything else runs on the audio
// thread. Nothing here allocates, locks or logs.

#include <cstdint>

/// Band types. The engine selects only high-pass, notch, low-pass and band-pass.
enum EQType : int32_t {
    kEQFlat = 0,
    kEQHighPass = 1,
    kEQShelf2 = 2,    ///< shelving band (no design here: passes through)
    kEQPeak = 3,      ///< peaking band (no design here: passes through)
    kEQNotch = 4,
    kEQShelf5 = 5,    ///< shelving band (no design here: passes through)
    kEQLowPass = 6,
    kEQBandPass = 7,
    kEQAllPass = 8,   ///< all-pass band (no design here: passes through)
};

class EQ {
public:
    static constexpr int32_t kMaxSections = 4;
    static constexpr int32_t kRampLength = 1000;
    /// Design frequencies are limited to this share of the sample rate, so
    /// no design reaches or passes the Nyquist frequency at low rates.
    static constexpr float kMaxFrequencyRatio = 0.45f;

    /// Unity coefficients, bypassed: a fresh filter passes samples unchanged.
    EQ();
    virtual ~EQ();

    /// update(false) does nothing; update(true) redesigns when frequency,
    /// gain, q, shelfShape, aux1, type, order or bypass differ from the
    /// last design (exact comparison), starting a 1000-sample ramp.
    virtual void update(bool redesign)
    {
        if (redesign)
            redesignIfChanged();
    }
    /// Stores the rate and clears the section state; does not redesign.
    void reset(float rateHz) noexcept
    {
        sampleRate = rateHz;
        resetState();
    }
    /// The same as reset.
    virtual void setSampleRate(float rateHz) { reset(rateHz); }
    // The setters store their value and call update(false): a setter never
    // redesigns by itself.
    virtual void setBypass(int32_t on) { bypass = on; update(false); }
    virtual void setType(int32_t bandType) { type = bandType; update(false); }
    virtual void setFrequency(float frequencyHz) { frequency = frequencyHz; update(false); }
    virtual void setGain(float gainDb) { gain = gainDb; update(false); }
    virtual void setQ(float quality) { q = quality; update(false); }
    virtual void setShelfShape(float shape) { shelfShape = shape; update(false); }
    virtual void setAux1(float value) { aux1 = value; update(false); }
    virtual void setAux2(float value) { aux2 = value; update(false); }
    virtual int32_t getBypass() { return bypass; }
    virtual int32_t getType() { return type; }
    virtual float getFrequency() { return frequency; }
    virtual int32_t getOrder() { return order; }
    virtual float getGain() { return gain; }
    virtual float getQ() { return q; }
    virtual float getShelfShape() { return shelfShape; }
    virtual float getAux1() { return aux1; }
    virtual float getAux2() { return aux2; }
    virtual int32_t getBandOff() { return bandOff; }
    /// Only stores the flag.
    virtual void setBandOff(int32_t on) { bandOff = on; }
    /// Stores the order and sets sectionCount = (order + 1) / 2 at once
    /// (kept within the four sections the arrays hold).
    virtual void setOrder(int32_t filterOrder);
    /// Fills `sections` with the analog prototype sections (N2, N1, N0, D2,
    /// D1, D0 of H(s), s in rad/s) of the current settings; returns how many.
    virtual int32_t designSections(double sections[kMaxSections][6]);
    /// Magnitude of the analog prototype cascade at `frequencyHz`; 1 while
    /// bypassed unless `ignoreBypass`.
    virtual double analogMagnitude(double frequencyHz, bool ignoreBypass);
    /// Phase in radians of the analog prototype cascade at `frequencyHz`.
    virtual double analogPhase(double frequencyHz, bool ignoreBypass);
    /// analogMagnitude / digitalMagnitude at `frequencyHz`.
    virtual double matchingRatio(double frequencyHz);

    /// Filters one sample in place and advances the coefficient ramp.
    void processSample(double& sample) noexcept;
    /// True when `twin` has had the same settings, designs and ramp steps as
    /// this filter (a second channel driven by the same calls); only the
    /// section states may differ.
    bool inStepWith(const EQ& twin) const noexcept;
    /// processSample(x0) on this filter and twin.processSample(x1) on `twin`,
    /// which must be in step with it: the ramp step is taken once and the two
    /// channels' sections run side by side.
    void processPair(EQ& twin, double& x0, double& x1) noexcept;
    /// Starts a ramp of the first sectionCount sections to `coefficients`
    /// (b0, b1, b2, a1, a2 per section).
    void setTargetCoefficients(const double coefficients[kMaxSections][5]);
    /// true: all sections become pass-through at once (ramp counter kept);
    /// false: ramp the first sectionCount sections to pass-through.
    void setUnity(bool immediate);
    /// Clears the state of all sections.
    void resetState() noexcept;
    /// Magnitude of the current digital cascade at `frequencyHz`.
    double digitalMagnitude(double frequencyHz);

private:
    friend struct EQProbe;

    /// The redesign of update(true).
    void redesignIfChanged();
    /// Frequency the design uses: `frequency` limited below Nyquist.
    float designFrequency() const;
    /// One analog prototype section of the current settings.
    void prototypeSection(double p[6]) const;
    bool designSecondOrder(double section[5]) const;

    int32_t type = kEQFlat;
    int32_t order = 2;
    int32_t bypass = 1;
    int32_t bandOff = 0;
    float frequency = 1000.0f;
    float gain = 0.0f;
    float q = 0.707f;
    float shelfShape = 0.5f;
    float aux1 = 0.0f;
    float aux2 = 1.0f;
    float sampleRate = 44100.0f;
    /// Per section: x1, x2, y1, y2.
    double sectionState[kMaxSections][4] = {};
    /// Per section: b0, b1, b2, a1, a2 in use.
    double currentCoefficients[kMaxSections][5] = {};
    int32_t sectionCount = 1;
    /// Samples left in the ramp; negative when no ramp runs.
    int32_t rampCounter = 0;
    double targetCoefficients[kMaxSections][5] = {};
    double coefficientIncrements[kMaxSections][5] = {};

    /// Settings as of the last design.
    struct DesignCache {
        float frequency;
        float gain;
        float q;
        float shelfShape;
        float aux1;
        int32_t type;
        int32_t order;
        int32_t bypass;
    };
    DesignCache designCache;
};
