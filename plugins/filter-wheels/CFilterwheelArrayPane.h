#pragma once

// The rows of a filter wheel's palette, one per position: the position's number, the filter drawn as a coloured
// oval, its name (and its wavelength or transmission), a pop-up icon that gives the position a filter of the
// global set, and the selector at the wheel's present position. Clicking a position's filter or number moves the
// wheel there ('fil>' with the 16-bit position); a double click on the name renames the filter. The filter-set
// editor shows its working list in a compact pane made from its dialog: no numbers, selector, icon or renaming.

#include "COpticalFilter.h"
#include "controls/CArrayPane.h"
#include "foundation/CBetterString.h"
#include "toolbox/ui/Dialogs.h"

class CFilterwheelArrayPane : public CArrayPane {
public:
    enum : long { kPositionChosen = 'fil>' };
    enum : short { kNoPart = 0, kElementPart = 1, kNamePart = 2, kNumberPart = 3, kPopUpPart = 4 };
    enum : short { kUltravioletBelow = 380, kFilterIconOffset = 3, kUltravioletIconOffset = 4, kMenuOffset = 2 };
    enum : short { kSelectorIcon = 12701, kInfoTexts = 12702 };

    // Made by name: click selects.
    CFilterwheelArrayPane();
    CFilterwheelArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
        short vEncl, SizingOption hSizing, SizingOption vSizing);

    Boolean BecomeGopher(Boolean become) override;
    // A template's active-border flag makes the pane compact.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void DrawCell(Point cell, const Rect* rect) override;
    // A selected row is shown inverted, but its filter's element keeps its own colours: a green filter's dot stays
    // green.
    void Hilite(const Rect* cells, Boolean on) override;

    // Null outside the array.
    virtual COpticalFilter* GetCellFilter(Point cell);
    // Ignored outside 1 to the number of rows and when unchanged; redraws the old and the new row at once.
    virtual void SetCurrentItem(short item);
    virtual short GetCurrentItem();
    virtual void DoSetName(Point cell, Rect* rect);
    virtual void RedrawCellNow(Point cell);
    // Puts the description of every selected row's filter on the clipboard as text; nothing selected leaves the
    // clipboard alone.
    virtual void CopyFilterInfoToClipboard(unsigned char* deviceName);
    // cellRect and where in frame coordinates.
    virtual short FindHitPartInCell(LongRect* cellRect, LongPt* where);
    virtual void DrawSelector(Point cell, Rect* rect, unsigned char on);
    virtual Boolean SetNameDialog(unsigned char* text, Rect* rect);
    virtual void LocateDialog(DialogRef dialog, Rect* rect);
    // Follows the mouse over the row's element: true when released on it.
    virtual Boolean TrackFilter(COpticalFilter* filter, Rect* rect, Point where);
    virtual void DrawFilterElement(COpticalFilter* filter, Rect* rect, unsigned char hilite, unsigned char unused);
    virtual void DoFilterPopUpMenu(Point cell);

    // The clipboard text of the selected rows (every line ended by a return); empty without a selection.
    CBetterString FilterInfoText(const unsigned char* deviceName);
    bool IsCompact() const { return itsCompact; }
    void SetCompact(bool compact) { itsCompact = compact; }
    bool GetClickSelects() const { return itsClickSelects; }
    void SetClickSelects(bool selects) { itsClickSelects = selects; }

private:
    void InitFilterPane();
    Rect CellQDRect(Point cell);
    Rect ElementRect(const Rect& row) const;
    void DrawFilterText(COpticalFilter* filter, const Rect& row, const Rect& element);
    void DrawRowNumber(short number, const Rect& element);

    short itsCurrentItem = 1;
    bool itsCompact = false;
    bool itsClickSelects = true;
};

TCL_DECLARE_CLASS_INFO(CFilterwheelArrayPane)

