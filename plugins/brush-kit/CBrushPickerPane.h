#pragma once

// The brush pane of the paint palette ('BRSH'): the paintbrush's footprint, w x h pixels set by dragging a
// handle, and its shape picked from four samples; it lays a stroke segment's footprints into the current port.

#include "BrushFootprint.h"

#include "views/CPane.h"

class CBrushPickerPane : public CPane {
public:
    enum : short { kLargestSide = 50, kBrushTypes = 4 };

    CBrushPickerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);

    virtual short GetBrushType() const { return itsType; }
    virtual void GetBrushRect(Rect* r) const;
    virtual void PaintLine(Point from, Point to);
    // Sizes outside 1..50 and types outside 0..3 change nothing.
    virtual void SetBrush(short width, short height, short type);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

private:
    void DrawExampleBrush();
    Rect BrushFrame() const;

    short itsWidth = 4;
    short itsHeight = 4;
    short itsType = kRoundBrush;
    RGBColor itsColour { 0, 0, 0 };
};
