#pragma once

// The rows of the shutter palette: each shutter drawn open or closed (animated between the two), its names, a
// mark when it follows video capture and a pop-up icon whose menu switches that on or off. Clicking the shutter
// opens or closes it.

#include "CDeviceArrayPane.h"

class CShutterGraphic;

class CShutterArrayPane : public CDeviceArrayPane {
public:
    enum : short { kNoPart = 0, kShutterPart = 16, kNamePart = 17, kPopUpPart = 18 };
    enum : short { kFollowsCaptureIcon = 12705, kNominateMenu = 12707 };

    using CDeviceArrayPane::CDeviceArrayPane;

    void DoClick(Point hitPt, short modifiers, long when) override;
    void DrawCell(Point cell, const Rect* rect) override;

    // Advances every pending animation one step.
    virtual void IdleShutters();
    // The graphic takes the device's state; with animate, the animation runs to its end at once.
    virtual void UpdateShutterState(CFilterwheel* device, unsigned char animate);
    virtual short FindHitPartInCell(LongRect* cellRect, LongPt* where);
    virtual CFilterwheel* GetCellShutterDevice(Point cell) { return GetCellDevice(cell); }
    virtual void ToggleShutter(Point cell);

    // Colour icon n with its top-left at (h, v), only while the pane is visible.
    void DrawCIcon(short id, short h, short v);
    void DrawSIcon(short list, short index, short h, short v, short width, short height);
    void DoShutterNominateMenu(Point cell);

    static CShutterGraphic* GraphicOf(CFilterwheel* device);

protected:
    short NamePrompt() const override { return 8; }
};
