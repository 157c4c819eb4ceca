// Stands in for the host library's controls: a control value is a signed
// 32-bit integer over its whole range (-2^31 is the bottom, 2^31-1 the top).
// The library stores values exactly as given; discrete controls derive their
// step only for display. Leaves out the host's formatting objects.
#pragma once

#include "PlugInTypes.h"

#include <string>

/// A host control: ID, name, current and default value.
class CPluginControl {
public:
    CPluginControl(OSType id, const char* name, bool automatable);
    virtual ~CPluginControl();

    /// Number of distinct values the host offers for the control.
    virtual int32_t GetNumberOfSteps() const = 0;
    /// Writes the value's text, at most length characters plus NUL (the
    /// buffer holds length + 1 bytes).
    virtual void GetValueString(char* text, int32_t length, int32_t value) const = 0;
    /// Control value of a value in display units.
    virtual int32_t ConvertDisplayToControl(double display) const;
    /// Display value of a control value.
    virtual double ConvertControlToDisplay(int32_t value) const;

    OSType GetID() const { return mID; }
    const char* GetName() const { return mName.c_str(); }
    bool IsAutomatable() const { return mAutomatable; }
    int32_t GetValue() const { return mValue; }
    void SetValue(int32_t value) { mValue = value; }
    int32_t GetDefaultValue() const { return mDefaultValue; }
    void SetDefaultValue(int32_t value) { mDefaultValue = value; }

    /// Position of a control value in 0..1 (-2^31 -> 0, 2^31-1 -> 1).
    static double ValueToFraction(int32_t value);
    /// Control value nearest a position in 0..1 (clamped; NaN gives 0).
    static int32_t FractionToValue(double fraction);

private:
    OSType mID;
    std::string mName;
    bool mAutomatable;
    int32_t mValue = INT32_MIN;
    int32_t mDefaultValue = INT32_MIN;
};

/// A control over a real range; the display range gives its units.
class CPluginControl_Continuous : public CPluginControl {
public:
    CPluginControl_Continuous(OSType id, const char* name, double minimum, double maximum,
                              double defaultValue, bool automatable);

    void SetDisplayRange(double minimum, double maximum);
    double GetMinimum() const { return mMinimum; }
    double GetMaximum() const { return mMaximum; }
    double GetDisplayMinimum() const { return mDisplayMinimum; }
    double GetDisplayMaximum() const { return mDisplayMaximum; }

    /// 0: a continuous control offers every value.
    int32_t GetNumberOfSteps() const override;
    /// The display value with three decimals (locale-independent).
    void GetValueString(char* text, int32_t length, int32_t value) const override;
    int32_t ConvertDisplayToControl(double display) const override;
    double ConvertControlToDisplay(int32_t value) const override;

private:
    double mMinimum;
    double mMaximum;
    double mDisplayMinimum;
    double mDisplayMaximum;
};

/// A control over the integers minimum..maximum. Its value is kept exactly;
/// the step shown is minimum + round(fraction * (maximum - minimum)).
class CPluginControl_Discrete : public CPluginControl {
public:
    CPluginControl_Discrete(OSType id, const char* name, int32_t minimum, int32_t maximum,
                            int32_t defaultValue, bool automatable);

    int32_t GetMinimum() const { return mMinimum; }
    int32_t GetMaximum() const { return mMaximum; }
    /// The integer step a control value stands for.
    int32_t GetStep(int32_t value) const;
    /// The control value of an integer step (clamped into the range).
    int32_t StepToValue(int32_t step) const;

    /// maximum - minimum + 1.
    int32_t GetNumberOfSteps() const override;
    /// The step as a decimal integer.
    void GetValueString(char* text, int32_t length, int32_t value) const override;

private:
    int32_t mMinimum;
    int32_t mMaximum;
};
