#pragma once

// The stamp list dialog of the stamp pane: the stamps' names in a list beside the selected stamp's picture and
// name, new stamps from the image selection or the clipboard's picture, deleting, renaming, and reordering by
// dragging a row to another place. Added, deleted and moved stamps stay so when the dialog is cancelled; the names
// typed and the stamp chosen count only with OK.

#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Lists.h"

class CModule;
class CStampToolPane;

class CStampListDialog {
public:
    enum : DialogItemIndex {
        kOK = 1,
        kCancel = 2,
        kPreviewItem = 3,
        kListItem = 4,
        kNameItem = 5,
        kFrameItem = 6,
        kFromSelectionItem = 7,
        kDeleteItem = 8,
        kFromClipboardItem = 10
    };

    // module: the one whose dialog count is raised while the dialog is up (none in tests).
    CStampListDialog(CStampToolPane* pane, CModule* module);
    CStampListDialog(const CStampListDialog&) = delete;
    CStampListDialog& operator=(const CStampListDialog&) = delete;

    // True when accepted; false too when the dialog cannot be had.
    bool Run(short dialogID, bool canAddFromSelection);

private:
    // The selected row, from 0; -1 for none.
    short SelectedRow() const;
    void SelectRow(short row);
    // The name field and the preview follow the selected row.
    void SelectionChanged();
    void Clicked(Point where, EventModifiers modifiers);
    // Follows the button after a press on a row; released on another row, the stamp moves there.
    void DragRow(short from);
    void AddStamp(bool fromClipboard);
    void DeleteSelected();
    void Rename();
    void Accept();
    void EnableItems();
    void SetRowName(short row, ConstStr255Param name);
    bool MakeList();

    static void ListUserItem(DialogRef dialog, DialogItemIndex item);
    static void StampUserItem(DialogRef dialog, DialogItemIndex item);

    CStampToolPane* itsPane;
    CModule* itsModule;
    DialogRef itsDialog = nullptr;
    ListHandle itsList = nullptr;
    bool itsCanAddFromSelection = false;
};
