#pragma once

// Where things sit in a row of the filter-device list panes: the square of the row's element (a filter, a shutter
// or an iris) and the small pop-up icon at the row's bottom right.

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Menus.h"

class CTable;

namespace filter_rows {

enum : short { kFilterWheelResBase = 12700, kSmallIconList = 200, kPopUpIcon = 3, kPopUpWidth = 13, kPopUpHeight = 10 };

// The element square of a row: its side the row's height less 5, its top 2 below the row's, left offset in.
inline Rect ElementSquare(const Rect& row, short leftOffset)
{
    const short side = short(row.bottom - row.top - 5);
    const short top = short(row.top + 2), left = short(row.left + leftOffset);
    return Rect { top, left, short(top + side), short(left + side) };
}

inline Rect PopUpIconRect(const Rect& row)
{
    const short top = short(row.bottom - 14), left = short(row.right - 16);
    return Rect { top, left, short(top + kPopUpHeight), short(left + kPopUpWidth) };
}

// The rectangle of a table's cell in the table's drawing coordinates.
Rect CellDrawingRect(CTable* table, Point cell);
// Paints the rectangle white, then small icon index of the list one pixel to its left.
void DrawSmallIcon(short list, short index, const Rect& box);
// Colour icon id with its top-left at the point; nothing when it is missing.
void PlotColourIcon(short id, short h, short v, bool selected = false);
// Colour icon id centred in box.
void PlotColourIconCentred(short id, const Rect& box, bool selected);
// A Pascal string truncated in its middle to width pixels of the current font, drawn at the pen.
void DrawTruncated(const unsigned char* text, short width);
// Pops up menu one pixel below and right of the icon's bottom-left corner, the icon inverted meanwhile: the item
// chosen, 0 for none.
short PopUpBelowIcon(MenuRef menu, const Rect& icon);

} // namespace filter_rows

namespace filter_rows {

// The plug-in's resource base: the manager's, or the number the plug-in is built with.
short ResBase();
// Item index of a string list, empty when it is missing.
CBetterString ListText(short list, short index);

} // namespace filter_rows

#include "views/CDrawingEnvironment.h"

namespace filter_rows {

// The port's drawing state, saved while it lives.
class SavedDrawing {
public:
    SavedDrawing() { itsState.Save(); }
    ~SavedDrawing()
    {
        try {
            itsState.Restore();
        } catch (...) {
            // The state is put back as far as it can be.
        }
    }
    SavedDrawing(const SavedDrawing&) = delete;
    SavedDrawing& operator=(const SavedDrawing&) = delete;

private:
    CDrawingEnvironment itsState;
};

} // namespace filter_rows
