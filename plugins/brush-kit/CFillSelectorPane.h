#pragma once

// The fill pane of the paint palette ('FILL'): how the bucket and the selection fill paint an area (solid colour,
// black-and-white pattern on the back colour, colour pattern or gradient), with the gradient record it owns; it
// also paints regions that way into the current port.

#include "PaintParamRec.h"

#include "views/CPane.h"

class CFillSelectorPane : public CPane {
public:
    enum : short { kSolidFill = 1, kPatternFill = 2, kColourPatternFill = 3, kGradientFill = 4 };
    enum : short { kFirstPattern = 1, kLastPattern = 38, kFirstColourPattern = 2600, kLastColourPattern = 2635 };
    enum : long { kPreviousPattern = 2640, kNextPattern = 2641 };
    enum : short { kFillMenu = 2600, kGradientDialog = 2601, kGradientItem = 6, kFillSelectionItem = 8 };

    CFillSelectorPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);
    ~CFillSelectorPane() override;
    CFillSelectorPane(const CFillSelectorPane&) = delete;
    CFillSelectorPane& operator=(const CFillSelectorPane&) = delete;

    virtual void DoFillRect(const Rect* r);
    // Paints rgn into the current port as the fill type says; where places radial gradients.
    virtual void DoFillRgn(RgnHandle rgn, Point where);
    virtual void SetFillColour(const RGBColor* colour);
    virtual void SetBackColour(const RGBColor* colour);
    // Ids outside 2600..2635 are ignored.
    virtual void SetColourPattern(short id);
    virtual void SetFillType(short type);
    virtual void SetPatternIndex(short index);

    // Asks the paint module to fill the image view's selection.
    virtual void DoFillSelection();
    // The pattern pop-up's arrow at the bottom right, shown for the pattern fills.
    virtual void DrawPatMenuArrow(bool on);
    // The gradient dialog on the pane's record; accepted, the fill becomes the gradient.
    virtual void DoGradDialog();

    void DoCommand(long command) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

    short GetFillType() const { return itsFillType; }
    short GetPatternIndex() const { return itsPatternIndex; }
    short GetColourPatternID() const { return itsColourPatternID; }
    bool HasColourPattern() const { return itsColourPattern != nullptr; }
    // The gradient record, or null when it could not be made.
    PaintParamRec* GetGradient() const;

private:
    void LoadPattern();
    Rect MarkerRect() const;
    void DoFillMenu();
    // The pattern pop-up of the pattern and colour-pattern fills.
    void DoPatternMenu();
    // A small triangle pointing down, 9 pixels wide, its top-left there.
    static void DrawTriangle(short left, short top);

    short itsFillType = kSolidFill;
    RGBColor itsFillColour { 0, 0, 0 };
    RGBColor itsBackColour { 65535, 65535, 65535 };
    PixPatHandle itsColourPattern = nullptr;
    Pattern itsPattern {};
    Handle itsGradient = nullptr;
    short itsPatternIndex = 4;
    short itsColourPatternID = kFirstColourPattern;
};
