#pragma once

// What the shutter and the aperture list panes share: one row per device of the palette's device list, the
// device's graphic (kept in its refcon) in the row's element square, its user name (or its name) and, once it has
// a user name, its own name in italics below. A double click on the name renames the device in a small dialog.

#include "controls/CArrayPane.h"
#include "shared/devices/CFilterwheel.h"
#include "toolbox/ui/Dialogs.h"

class CDeviceArrayPane : public CArrayPane {
public:
    enum : short { kElementLeft = 10 };

    CDeviceArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    // The device of a row; null outside the array.
    virtual CFilterwheel* GetCellDevice(Point cell);
    // The row of a device, found by its place in the array: false when it is not listed.
    virtual Boolean FindCellForDevice(CFilterwheel* device, Point* cell);
    // Offers the user name (or the name) under the prompt; OK stores it as the user name.
    virtual void DoSetName(Point cell, Rect* rect);
    virtual Boolean SetNameDialog(unsigned char* text, Rect* rect);
    virtual void LocateDialog(DialogRef dialog, Rect* rect);

protected:
    // The prompt of the renaming dialog.
    virtual short NamePrompt() const = 0;
    // The row's name lines from h, at the two baselines.
    void DrawNames(CFilterwheel* device, const Rect& row, short h, short firstLine, short secondLine);
    Rect CellQDRect(Point cell);
    // elementPart in the element square, namePart on the first name line, 0 elsewhere.
    static short ElementOrNamePart(const LongRect& row, const LongPt& where, short elementPart, short namePart);
    // The row under a point of the pane and the frame point, when inside the visible area.
    bool RowAt(Point hitPt, Point* cell, LongPt* framePt, LongRect* cellRect);
};
