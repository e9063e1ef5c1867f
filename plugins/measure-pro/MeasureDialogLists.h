#pragma once

// The string lists of the measurement dialogs: a user item of the dialog becomes a scroll pane holding a list
// of one column of strings.

class CDirector;
class CStringListBox;

// The scroll item's place gets the list (both items must exist, else -108); the director follows its selection.
// A list of choices each of its own takes a click on a row as a change of that row alone.
CStringListBox* MakeDialogList(CDirector* dialog, short scrollItem, short listItem, bool rowsToggle = false);
// The list stops following the strings it shows (which may then change or go) and shows none.
void DetachDialogList(CStringListBox* list);
// The lowest selected row of a list (from 0), or -1.
short LowestSelectedRow(CStringListBox* list);
