#pragma once

#include "views/CPane.h"

// A pane that fills its area with a background colour, or draws a theme placard. Until a colour is set the
// theme background shows.
class CColourPane : public CPane {
public:
    // The colour that stands for none set.
    static constexpr RGBColor kNoColour { 0xEEEE, 0xEEEE, 0xEEEE };

    CColourPane();
    CColourPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, bool placard);

    // Only store: the pane is not redrawn.
    virtual void SetColour(const RGBColor* colour);
    virtual void SetColour(short red, short green, short blue);

    void Draw(const Rect* area) override;
    void SetupThemeState() override;

protected:
    RGBColor backColour;
    Boolean placard;
};
