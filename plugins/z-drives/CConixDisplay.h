#pragma once

// The focus read-out: the position in µm (one decimal) or mm (three or two decimals) in LCD digits, with a small
// range finder whose marker shows where the position lies between the drive's upper and lower limit.

#include "controls/CBetterDigitalDisplay.h"
#include "toolbox/quickdraw/Icons.h"

class CConixDisplay : public CBetterDigitalDisplay {
public:
    enum : SInt32 { kMicrons = 0, kMillimetres = 1 };

    CConixDisplay(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CConixDisplay() override;

    // Shows v (0.1 µm) unless it is shown already; recalculate: the marker follows it.
    virtual void SetValue(long v, bool recalculate);
    virtual void SetValueUnknown();
    virtual void SetThresholds(double upper, double lower);
    virtual void RemoveThresholds();
    virtual void DrawRangeFinder(bool prepare);

    void Draw(const Rect* area) override;

    const CBetterString& GetText() const { return value; }
    SInt32 GetUnit() const { return itsUnit; }
    bool IsInRange() const { return itsInRange; }
    short GetMarkerPosition() const { return itsMarker; }
    bool HasValue() const { return !itsNoValue; }

    // The read-out's number for v, without the unit.
    static CBetterString Format(long v, SInt32* unit);
    // Where the marker stands for v between the thresholds: 0 at the upper, 16 at the lower, 8 when the
    // thresholds leave no range.
    static short MarkerPosition(double v, double upper, double lower, bool* inRange);

private:
    void PlaceMarker();

    SInt32 itsValue = 0;
    SInt32 itsUnit = kMicrons;
    double itsUpper = 0;
    double itsLower = 0;
    bool itsRecalculate = false;
    bool itsInRange = true;
    short itsMarker = 8;
    bool itsNoValue = true;
    bool itsThresholdsOn = false;
    CIconHandle itsInRangeIcon = nullptr;
    CIconHandle itsOutOfRangeIcon = nullptr;
};
