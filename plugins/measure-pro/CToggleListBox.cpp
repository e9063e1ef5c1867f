/*
 * Makes a plain click act on its row alone by passing it on as a Command click.
 */
#include "CToggleListBox.h"

#include "toolbox/events/Events.h"

CToggleListBox::CToggleListBox(CView* enclosure, CBureaucrat* supervisor)
    : CStringListBox(enclosure, supervisor)
{
}

CMouseTask* CToggleListBox::MakeMouseTask(short modifiers)
{
    // The table's own toggling click is the Command click.
    return CStringListBox::MakeMouseTask(short(modifiers | cmdKey));
}

void CToggleListBox::DoDblClick(Point cell, short, long)
{
    // Rows count from 0, so a double click outside the filled rows changes nothing.
    if (cell.v < 0 || cell.v >= GetRowCount())
        return;
    if (IsSelected(cell))
        DeselectCell(cell, true);
    else
        SelectCell(cell, true, true);
}
