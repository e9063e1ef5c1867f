#pragma once

// One colour swatch of the paint palette ('FORE', 'BACK', 'LINE', 'FGCL'): a click pops up the colours of its
// own table, or of the system table it names; every colour it takes is snapped to that table and broadcast as
// 'cOLR'.

#include "views/CPane.h"

class CColourSelectorPane : public CPane {
public:
    enum : long { kColourChanged = 'cOLR' };
    enum : short { kStandardColours = 8 };

    CColourSelectorPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);
    ~CColourSelectorPane() override;
    CColourSelectorPane(const CColourSelectorPane&) = delete;
    CColourSelectorPane& operator=(const CColourSelectorPane&) = delete;

    virtual void GetColour(RGBColor* colour) const;
    virtual void SetColour(const RGBColor* colour);
    virtual void SetCTabID(short id);
    // A copy of table is kept (none when null); the colour is snapped to it and broadcast.
    virtual void SetColourTable(CTabHandle table);
    // The nearest colour of the pane's table through a 4-bit inverse table; the index follows. Nothing changes on
    // a QuickDraw error.
    virtual void FindBestRGBMatch(RGBColor* colour);

    void Draw(const Rect* area) override;
    void DoClick(Point hitPt, short modifiers, long when) override;

    short GetColourIndex() const { return itsIndex; }

private:
    void Changed();

    RGBColor itsColour { 65535, 65535, 65535 };
    short itsTableID = kStandardColours;
    short itsIndex = 0;
    CTabHandle itsTable = nullptr;
};
