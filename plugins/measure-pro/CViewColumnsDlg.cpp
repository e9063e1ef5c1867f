/*
 * Lets the user choose a table's visible columns in a list. The constructor fills the rows from
 * the column definitions and selects those now visible; nothing reaches the table until DoOK
 * copies the rows back.
 */
#include "CViewColumnsDlg.h"

#include "CColDefList.h"
#include "CMeasureTable.h"
#include "CMeasurements.h"
#include "MeasureDialogLists.h"

#include "controls/CStringListBox.h"

CViewColumnsDlg::CViewColumnsDlg(short dialogID, CDirectorOwner* owner, CMeasureTable* shown)
    : CQuorvexDLOGDirector(dialogID, owner, gMeasurements->GetPlugIn(), gMeasurements->GetClassRegistry())
    , table(shown)
{
    list = MakeDialogList(this, kViewColumnsScrollItem, kViewColumnsListItem, true);
    CColDefList* definitions = table->GetColDefs();
    // Definitions count from 1 but rows and columns from 0, so definition 1 is row 0.
    for (long n = 1; n <= definitions->GetNumItems(); ++n)
        columnNames.Add(new CBetterString(definitions->NthItem(n)->GetName()));
    list->SetArray(&columnNames, false);
    for (short column = 0; column < short(columnNames.GetNumItems()); ++column)
        if (table->IsColVisible(column))
            list->SelectCell(Point { column, 0 }, true, false);
}

CViewColumnsDlg::~CViewColumnsDlg()
{
    // The list was given columnNames, which dies with this object, so it is detached first.
    if (list)
        DetachDialogList(list);
}

void CViewColumnsDlg::DoOK()
{
    for (short column = 0; column < short(columnNames.GetNumItems()); ++column)
        table->ShowHideCol(column, list->IsSelected(Point { column, 0 }));
    // One rebuild after the loop covers all the columns changed.
    table->UpdateHeadingPanes();
}

void CViewColumnsDlg::DoCommand(long command)
{
    if (command == kOKCommand) {
        // The rows are read before the base class handles the command, while the list still
        // stands.
        DoOK();
        CQuorvexDLOGDirector::DoCommand(command);
    } else if (command == gRB + kShowAllColumnsCommand)
        list->SelectAll(true);
    else if (command == gRB + kHideAllColumnsCommand)
        list->DeselectAll(true);
    else
        CQuorvexDLOGDirector::DoCommand(command);
}
