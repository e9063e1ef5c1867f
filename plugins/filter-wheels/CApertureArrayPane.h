#pragma once

// The rows of the aperture palette: each aperture's iris, whose lever the user drags to set the opening, its names
// and its opening as the device words it.

#include "CDeviceArrayPane.h"

class CIrisGraphic;

class CApertureArrayPane : public CDeviceArrayPane {
public:
    enum : short { kNoPart = 0, kIrisPart = 32, kNamePart = 33 };

    using CDeviceArrayPane::CDeviceArrayPane;

    void DoClick(Point hitPt, short modifiers, long when) override;
    void DrawCell(Point cell, const Rect* rect) override;

    virtual CFilterwheel* GetCellApertureDevice(Point cell) { return GetCellDevice(cell); }
    // The iris takes the device's range and opening; the row's value text is redrawn.
    virtual void UpdateApertureState(CFilterwheel* device);
    // The device's opening as text under its names.
    virtual void DrawValue(Point cell, Rect* rect);
    virtual short FindHitPartInCell(LongRect* cellRect, LongPt* where);

    static CIrisGraphic* IrisOf(CFilterwheel* device);
    // The iris value of an opening: the smallest opening is the whole range, the largest 0.
    static short IrisValueOf(CFilterwheel* device);

protected:
    short NamePrompt() const override { return 9; }
};
