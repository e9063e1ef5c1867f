#pragma once

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/Icons.h"
#include "views/CPane.h"

class CSlider;

// A labelled slider for a real value: a title line (with an optional icon at its right end), a slider, and under
// it the minimum, the current value and the maximum, each followed by the units. Values lie between the minimum
// and the maximum on a grid of the step. When the user moves or nudges the slider the panel broadcasts 'SPVl'
// with a pointer to its value (a double).
class CSliderPanel : public CPane {
public:
    // A step of 0 is refused (paramErr). The panel owns icon (may be null).
    CSliderPanel(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        double minimum, double maximum, double step, CIconHandle icon, const CBetterString& units,
        const CBetterString& title, SizingOption hSizing, SizingOption vSizing);
    ~CSliderPanel() override;

    // Clamped to the range (not snapped); moves the slider. Broadcasts nothing.
    virtual void SetValue(double value);
    virtual double GetValue();
    virtual void SetMin(double value);
    virtual double GetMin();
    virtual void SetMax(double value);
    virtual double GetMax();
    // A step of 0 is refused (paramErr) and the old step kept.
    virtual void SetStep(double value);
    virtual double GetStep();
    virtual void SetIcon(CIconHandle icon);
    virtual void SetUnits(const CBetterString& units);
    virtual void SetTitle(const CBetterString& title);
    virtual CSlider* GetSlider();
    // The slider follows the value.
    virtual void UpdateSlider();
    // The value follows the slider, snapped to the step and kept within the range.
    virtual void UpdateValue();
    virtual void MakeMinString(CBetterString& out);
    virtual void MakeMaxString(CBetterString& out);
    virtual void MakeValueString(CBetterString& out);
    virtual void NudgeUp();
    virtual void NudgeDown();
    virtual void DrawValueText();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Draw(const Rect* area) override;

    // Maps 0 ... max + 1 onto min ... max along a square curve (through 0 when the range spans it); LogToLin is
    // its inverse.
    static double LinToLog(double x, double min, double max);
    static double LogToLin(double v, double min, double max);

protected:
    void FormatNumber(double number, CBetterString& out) const;
    // Font, face and mode of the panel's texts, and greyed colours while it is inactive or disabled.
    void SetUpTextDrawing();

    CSlider* slider;
    CIconHandle icon;
    double value;
    double minimum;
    double maximum;
    double step;
    CBetterString units;
    CBetterString title;
    Boolean squareRootScaling;
    long lastSliderPosition;
    Boolean updatingSlider;
};
