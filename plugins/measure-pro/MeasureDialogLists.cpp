/*
 * Swaps a dialog's placeholder items for a working scroll pane and string list, and offers help
 * for detaching the list and reading its selection.
 */
#include "MeasureDialogLists.h"

#include "CToggleListBox.h"

#include "controls/CBetterScrollPane.h"
#include "controls/CStringListBox.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "views/CDirector.h"
#include "views/CWindow.h"

CStringListBox* MakeDialogList(CDirector* dialog, short scrollItem, short listItem, bool rowsToggle)
{
    auto* placeholder = dynamic_cast<CPane*>(dialog->FindViewByID(scrollItem));
    if (!placeholder || !dialog->FindViewByID(listItem))
        Failure(memFullErr, 0);
    // The frame is read before the placeholder is deleted and turned into the enclosure's
    // coordinates, because the new scroll pane is placed in that enclosure.
    LongRect place;
    placeholder->GetFrame(&place);
    placeholder->FrameToEnclR(&place);
    CView* enclosure = placeholder->GetEnclosure();
    delete placeholder;
    // Looked up again, as the first deletion may have changed the views; deleting null does
    // nothing.
    delete dialog->FindViewByID(listItem);
    CWindow* window = dialog->GetWindow();
    auto* scroll = new CBetterScrollPane(enclosure, window, short(place.right - place.left),
        short(place.bottom - place.top), short(place.left), short(place.top), sizFIXEDSTICKY, sizFIXEDSTICKY, false,
        true, false);
    // The new views take over the old item numbers, so later lookups by number find them.
    scroll->SetID(scrollItem);
    CStringListBox* list = rowsToggle ? new CToggleListBox(scroll, window) : new CStringListBox(scroll, window);
    list->SetID(listItem);
    scroll->InstallPanorama(list);
    list->SetCanBeGopher(true);
    list->SetDrawActiveBorder(true);
    list->AutoLineHeight();
    dialog->DependUpon(list);
    return list;
}

void DetachDialogList(CStringListBox* list)
{
    list->SetArray(new CStringTable, true);
}

short LowestSelectedRow(CStringListBox* list)
{
    // Searches from the last row upwards: with rows 2 and 5 selected the result is 5.
    for (long row = list->GetRowCount() - 1; row >= 0; --row)
        if (list->IsSelected(Point { short(row), 0 }))
            return short(row);
    return -1;
}
