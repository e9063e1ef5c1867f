#pragma once

// The neighbourhood of the pixel under the mouse, magnified: 7 by 7 pixels in cells with gaps between them, or,
// after a click, 16 by 16 without gaps. What lies outside the layer is filled with the window pattern.

#include "views/CPane.h"

class CPixPIPalette;

class CMagnifierPane : public CPane {
public:
    enum : short { kFineResolution = 7, kCoarseResolution = 16 };

    CMagnifierPane(CView* enclosure, CPixPIPalette* palette, short width, short height, short hEncl, short vEncl);
    ~CMagnifierPane() override;
    CMagnifierPane(const CMagnifierPane&) = delete;
    CMagnifierPane& operator=(const CMagnifierPane&) = delete;

    virtual void UpdateMagnifier(Point point);
    virtual void SetResolution(short n);
    virtual void MakeMask();
    void Draw(const Rect* area) override;
    void DoClick(Point hitPt, short modifiers, long when) override;

    short GetResolution() const { return resolution; }
    // The side of one magnified pixel.
    short CellSize() const { return short(width / resolution); }
    RgnHandle GetMask() const { return mask; }
    Rect GetDestination() const { return destination; }

private:
    CPixPIPalette* palette;
    RgnHandle mask;
    short resolution = kFineResolution;
    Rect destination {};
    PixPatHandle fill = nullptr;
};
