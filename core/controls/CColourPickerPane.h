#pragma once

#include "views/CPane.h"

// A colour swatch that offers the colours of a colour table in a pop-up. A choice, or a colour set by code, is
// matched to the nearest colour of the table and broadcast as 'cOLR' with a pointer to the colour; a choice also
// sends the supervisor the command -(menu id × 65536 + item).
class CColourPickerPane : public CPane {
public:
    CColourPickerPane();
    CColourPickerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CColourPickerPane() override;

    virtual void CommonInit();
    virtual void GetColour(RGBColor* colour);
    virtual void SetColour(const RGBColor* colour);
    // The colour table resource offered while the pane holds no table.
    virtual void SetCTabID(short id);
    // Holds a copy of table (none: holds none).
    virtual void SetColourTable(CTabHandle table);
    // The nearest colour of the held table, or of the table resource, replaces colour; the selection becomes its
    // item. Without a table colour is left as it is.
    virtual void FindBestRGBMatch(RGBColor* colour);

    short GetSelection() const { return selection; }
    CTabHandle GetColourTable() const { return colourTable; }

    // 256 colours: 15 columns of 16 hues at falling lightness and a column of greys. Null when memory runs out;
    // the caller owns it.
    static CTabHandle MakeCoolCTable();

    void Draw(const Rect* area) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    // Then the colour table id (offset 22) and the selection (offset 24).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

protected:
    void DrawSwatch(bool pressed);
    // The inverse table of table, kept while the table's colours (its seed) stay the same.
    ITabHandle InverseOf(CTabHandle table);
    void Announce();

    RGBColor colour;
    short cTabID;
    short selection;
    CTabHandle colourTable;
    ITabHandle inverseTable;
};

TCL_DECLARE_CLASS_INFO(CColourPickerPane)
