/*
 * Sets the first builtInCount rows of a single-selection string list apart by style and passes on
 * only clicks that land on a row.
 */
#include "CItalicsListBox.h"

#include "toolbox/quickdraw/QuickDraw.h"

TCL_DEFINE_CLASS_INFO(CItalicsListBox)

CItalicsListBox::CItalicsListBox() = default;

CItalicsListBox::CItalicsListBox(CView* enclosure, CBureaucrat* supervisor)
    : CMyStringListBox(enclosure, supervisor)
{
    SetSelectionFlags(kSingleCellOnly);
}

Style CItalicsListBox::GetStyle(Point cell) const
{
    return cell.v < builtInCount ? Style(italic) : Style(normal);
}

void CItalicsListBox::DrawCell(Point cell, const Rect* rect)
{
    TextFace(GetStyle(cell));
    CMyStringListBox::DrawCell(cell, rect);
    // Restores the plain face so that later drawing in the port is not italic.
    TextFace(normal);
}

void CItalicsListBox::DoClick(Point hitPt, short modifiers, long when)
{
    LongPt framePt;
    // FindRow is given frame coordinates, so the click is converted first.
    QDToFrame(hitPt, &framePt);
    if (FindRow(framePt.v) < 0 || FindRow(framePt.v) >= GetRowCount())
        return;
    CMyStringListBox::DoClick(hitPt, modifiers, when);
}
