#pragma once

// The corner pane of the paint palette ('RRRR'): a sample corner whose handle, dragged, sets the oval width and
// height of the rounded-rectangle tools.

#include "views/CPane.h"

class CRRPickerPane : public CPane {
public:
    CRRPickerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);

    virtual void GetRadii(short* width, short* height) const;
    // Sizes outside 1..W - 10 and 1..H - 10 change nothing.
    virtual void SetRadii(short width, short height);
    virtual void DrawExampleCorner(const Rect& r);
    // The corner a mouse point tracks, the point pinned into the pane less its margins.
    Rect TrackedCorner(Point mouse) const;

    const Rect& GetSizeHandle() const { return itsSizeHandle; }

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

private:
    Rect SampleCorner() const;

    short itsOvalWidth = 16;
    short itsOvalHeight = 16;
    Rect itsSizeHandle {};
};
