#pragma once

#include "foundation/CBetterString.h"
#include "views/CPane.h"

// Shows a duration as hours, minutes, seconds and milliseconds ("001:30:05.250") and lets the user pick one of
// the four parts with the mouse; the owner raises or lowers the picked part. A double click on a part issues the
// owner's command with the part's global rectangle in gDialogZoomRect. Nothing is broadcast.
class CTimeEdit : public CPane {
public:
    enum : long { kNoPart = -1, kHoursPart = 0, kMinutesPart = 1, kSecondsPart = 2, kMillisecondsPart = 3 };

    CTimeEdit();
    CTimeEdit(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);

    // Microseconds, copied as they are (no clamping, no redraw).
    virtual void SetTimeValue(long long* microseconds);
    virtual void GetTimeValue(long long* microseconds);
    virtual void SetDoubleClickCmd(long command);
    // Raises or lowers the picked part by one of its units, on the grid of the resolution, within the limits.
    virtual void IncDecCurEdit(Boolean up);
    // The part under point (QuickDraw coordinates); kNoPart for none.
    virtual long GetHitPart(Point point);
    virtual long GetEditPart();
    virtual void SelectEditPart(long part);
    // The part's box in the system font; empty for kNoPart.
    virtual void GetPartRect(long part, Rect* rect);
    virtual void GetTString(CBetterString& text);
    // The limits and the grid of the value, in microseconds.
    void SetMinTime(long long microseconds) { minTime = microseconds; }
    void SetMaxTime(long long microseconds) { maxTime = microseconds; }
    void SetResolution(long long microseconds) { resolution = microseconds; }
    long long GetMinTime() const { return minTime; }
    long long GetMaxTime() const { return maxTime; }
    long long GetResolution() const { return resolution; }

    void DoClick(Point hitPt, short modifiers, long when) override;
    // The earlier press in global coordinates, the later one in window coordinates, as the click counter gives them.
    Boolean HitSamePart(Point pointA, Point pointB) override;
    void Draw(const Rect* area) override;
    // The value, the picked part and the double-click command after the pane's data.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    long long timeValue;
    long long minTime;
    long long maxTime;
    long long resolution;
    long editPart;
    long doubleClickCmd;
};

TCL_DECLARE_CLASS_INFO(CTimeEdit)
