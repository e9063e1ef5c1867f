/*
 * Runs the modal dialog that edits a stamp pane's list. Run builds the dialog and its list, then
 * loops on item hits, and the handlers change the pane, the list or both. Row r of the list stands
 * for stamp r + 1 of the pane, so adding, deleting and moving must be done alike on both sides.
 * Typed names live only in the list's cells until Accept copies them to the pane. The static
 * drawing procedures find the dialog through gShownList, which Run sets before installing them and
 * clears on the way out, so one such dialog can be up at a time.
 */
#include "CStampListDialog.h"

#include "CStampToolPane.h"

#include "foundation/ScopeGuard.h"
#include "plugin-host/CModule.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Windows.h"
#include "views/DialogUtils.h"
#include "views/DrawingUtilities.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr RGBColor kWhite { 65535, 65535, 65535 };
constexpr short kScrollBarWidth = 15;
// As a row number it makes LAddRow append at the end; as a selection end it takes in the whole
// field.
constexpr short kWholeText = 32767;

// The dialog that is up, for its items' drawing procedures.
CStampListDialog* gShownList = nullptr;

} // namespace

CStampListDialog::CStampListDialog(CStampToolPane* pane, CModule* module)
    : itsPane(pane)
    , itsModule(module)
{
}

bool CStampListDialog::MakeList()
{
    Rect view = DialogItemBox(itsDialog, kListItem);
    // The List Manager puts the vertical scroll bar outside the view's right edge, so room is kept
    // for it; the inset leaves a pixel for the frame that ListUserItem draws. An item box from 10
    // to 200 across gives a view from 11 to 184.
    view.right = short(view.right - kScrollBarWidth);
    InsetRect(&view, 1, 1);
    // No rows and one column to begin with; the loop below adds a row for each stamp. The zero
    // cell size passed on lets the List Manager work out its own.
    const ListBounds rows { 0, 0, 0, 1 };
    ListDefSpec spec {};
    spec.defType = kListDefUserProcType;
    spec.u.userProc = DrawTextListCell;
    if (CreateCustomList(
            &view, &rows, Point { 0, 0 }, &spec, GetDialogWindow(itsDialog), false, false, false, true, &itsList)
        != noErr) {
        itsList = nullptr;
        return false;
    }
    SetListSelectionFlags(itsList, lOnlyOne);
    for (short n = 1; n <= itsPane->GetNumStamps(); ++n) {
        Str31 name;
        itsPane->GetName(n, name);
        const short row = LAddRow(1, kWholeText, itsList);
        SetRowName(row, name);
    }
    return true;
}

bool CStampListDialog::Run(short dialogID, bool canAddFromSelection)
{
    itsDialog = GetNewDialog(dialogID, nullptr, reinterpret_cast<WindowRef>(-1));
    if (!itsDialog)
        return false;
    itsCanAddFromSelection = canAddFromSelection;
    SetPortDialogPort(itsDialog);
    gShownList = this;
    bool up = false;
    // Runs on every way out, a failed MakeList included. The list goes before the dialog because
    // it lives in the dialog's window. up keeps DialogDown paired with DialogUp: when the list
    // could not be made, neither is called.
    ScopeGuard close([&] {
        if (itsList)
            LDispose(itsList);
        itsList = nullptr;
        for (DialogItemIndex item : { kFrameItem, kPreviewItem, kListItem })
            DisposeUserItem(itsDialog, item);
        SaveDialogLocation(itsDialog, dialogID);
        DisposeDialog(itsDialog);
        itsDialog = nullptr;
        gShownList = nullptr;
        if (up && itsModule)
            itsModule->DialogDown();
    });
    SetUniversalUserItem(itsDialog, kPreviewItem, StampUserItem);
    SetUniversalUserItem(itsDialog, kListItem, ListUserItem);
    SetUniversalUserItem(itsDialog, kFrameItem, FrameGrayRectUserItem);
    StdDialogSetup(itsDialog);
    if (!MakeList())
        return false;
    RestoreDialogLocation(itsDialog, dialogID);
    if (itsModule)
        itsModule->DialogUp();
    up = true;
    ShowWindow(GetDialogWindow(itsDialog));
    SelectWindow(GetDialogWindow(itsDialog));
    // The list was created with drawing off, so filling it drew nothing; drawing is turned on now
    // that the window shows.
    LSetDrawingMode(true, itsList);
    LActivate(true, itsList);
    // Stamps count from 1 and rows from 0. A current stamp of 0 gives row -1, which selects
    // nothing.
    SelectRow(short(itsPane->GetCurrentStamp() - 1));
    for (;;) {
        EnableItems();
        DialogItemIndex hit = 0;
        while (hit <= 0)
            QXModalDialog(gDialogFilter, &hit);
        switch (hit) {
        case kListItem: {
            // Other windows' updates may have drawn in their ports meanwhile.
            SetPortDialogPort(itsDialog);
            Point where;
            GetMouse(&where);
            Clicked(where, 0);
            break;
        }
        case kNameItem:
            Rename();
            break;
        case kFromSelectionItem:
        case kFromClipboardItem:
            AddStamp(hit == kFromClipboardItem);
            break;
        case kDeleteItem:
            DeleteSelected();
            break;
        case kOK:
            Accept();
            return true;
        case kCancel:
            return false;
        default:
            break;
        }
    }
}

short CStampListDialog::SelectedRow() const
{
    // With true, LGetSelect searches onward from the given cell and writes the one it finds back
    // to it, so starting at 0, 0 finds the first selected row.
    Cell cell { 0, 0 };
    return itsList && LGetSelect(true, &cell, itsList) ? cell.v : short(-1);
}

// A row out of range leaves nothing selected; the name field and the preview are brought up to
// date either way.
void CStampListDialog::SelectRow(short row)
{
    const short old = SelectedRow();
    if (old >= 0)
        LSetSelect(false, Cell { old, 0 }, itsList);
    ListBounds rows;
    GetListDataBounds(itsList, &rows);
    if (row >= 0 && row < rows.bottom)
        LSetSelect(true, Cell { row, 0 }, itsList);
    SelectionChanged();
}

void CStampListDialog::SelectionChanged()
{
    const short row = SelectedRow();
    DialogItemType type;
    Handle handle = nullptr;
    Rect box;
    // Fetches the item's handle and box so that SetDialogItem below can change the type alone.
    GetDialogItem(itsDialog, kNameItem, &type, &handle, &box);
    Str255 name { 0 };
    if (row >= 0) {
        // Going in, this is the room in the buffer; coming out, the bytes the cell held, which
        // become the Pascal string's length byte.
        SInt16 length = 255;
        LGetCell(name + 1, &length, Cell { row, 0 }, itsList);
        name[0] = UInt8(length);
        SetDialogItem(itsDialog, kNameItem, DialogItemType(editText), handle, &box);
        BetterSetIText(itsDialog, kNameItem, name);
        SelectDialogItemText(itsDialog, kNameItem, 0, kWholeText);
        LAutoScroll(itsList);
    } else {
        BetterSetIText(itsDialog, kNameItem, name);
        SetDialogItem(itsDialog, kNameItem, DialogItemType(editText | itemDisable), handle, &box);
    }
    DrawDialogItem(itsDialog, kListItem);
    DrawDialogItem(itsDialog, kPreviewItem);
}

void CStampListDialog::Clicked(Point where, EventModifiers modifiers)
{
    LClick(where, modifiers, itsList);
    const short row = SelectedRow();
    // A press still held after LClick is taken as the start of a drag. SelectionChanged comes last
    // so that the name and preview show the row where things ended.
    if (row >= 0 && StillDown())
        DragRow(row);
    SelectionChanged();
}

void CStampListDialog::DragRow(short from)
{
    Point mouse;
    do {
        GetMouse(&mouse);
    } while (StillDown());
    Rect view;
    GetListViewBounds(itsList, &view);
    ListBounds rows, visible;
    GetListDataBounds(itsList, &rows);
    GetListVisibleCells(itsList, &visible);
    Point cell;
    GetListCellSize(itsList, &cell);
    // A release outside the list drops the move. The height test also guards the division below.
    if (!PtInRect(mouse, &view) || cell.v <= 0)
        return;
    // With 16-pixel rows, row 2 topmost and a release 40 pixels below the view's top, to is 2 + 40
    // / 16 = 4. A release below the last row counts as the last row.
    const short to = short(std::min<long>(visible.top + (mouse.v - view.top) / cell.v, rows.bottom - 1));
    if (to == from || to < 0)
        return;
    // Read from the cell and not from the pane, since a name typed but not yet accepted is only
    // here.
    Str255 name;
    SInt16 length = 255;
    LGetCell(name + 1, &length, Cell { from, 0 }, itsList);
    name[0] = UInt8(length);
    // On both sides to is the place after the removal: in A B C, taking row 0 out leaves B C, and
    // putting it in at 2 gives B C A. The selection goes with the deleted row, so it is set again
    // at the end.
    itsPane->MoveStamp(short(from + 1), short(to + 1));
    LDelRow(1, from, itsList);
    LAddRow(1, to, itsList);
    SetRowName(to, name);
    LSetSelect(true, Cell { to, 0 }, itsList);
}

void CStampListDialog::AddStamp(bool fromClipboard)
{
    // AddNewStamp appends, so the new stamp is the last one and its row belongs at the end of the
    // list.
    itsPane->AddNewStamp(fromClipboard);
    const short count = itsPane->GetNumStamps();
    if (count < 1)
        return;
    Str31 name;
    itsPane->GetName(count, name);
    const short row = LAddRow(1, kWholeText, itsList);
    SetRowName(row, name);
    SelectRow(row);
}

void CStampListDialog::DeleteSelected()
{
    const short row = SelectedRow();
    if (row < 0)
        return;
    LDelRow(1, row, itsList);
    itsPane->RemoveStamp(short(row + 1));
    // The deleted row was the selected one, so this empties and disables the name field.
    SelectionChanged();
}

void CStampListDialog::Rename()
{
    const short row = SelectedRow();
    if (row < 0)
        return;
    Str255 name;
    BetterGetIText(itsDialog, kNameItem, name);
    SetRowName(row, name);
    DrawDialogItem(itsDialog, kListItem);
}

void CStampListDialog::Accept()
{
    ListBounds rows;
    GetListDataBounds(itsList, &rows);
    for (short row = 0; row < rows.bottom; ++row) {
        Str255 name;
        // A Str31 holds 31 characters, so a longer typed name is cut here.
        SInt16 length = 31;
        LGetCell(name + 1, &length, Cell { row, 0 }, itsList);
        name[0] = UInt8(length);
        itsPane->SetName(short(row + 1), name);
    }
    const short row = SelectedRow();
    if (row >= 0)
        itsPane->SetStamp(short(row + 1));
}

// Called before each wait for a hit, so the buttons follow the selection and a clipboard that
// changed meanwhile.
void CStampListDialog::EnableItems()
{
    const bool selected = SelectedRow() >= 0;
    DisableItem(itsDialog, kDeleteItem, selected);
    DisableItem(itsDialog, kOK, selected);
    DisableItem(itsDialog, kFromSelectionItem, itsCanAddFromSelection);
    DisableItem(itsDialog, kFromClipboardItem, PICTOnClipboard());
}

void CStampListDialog::SetRowName(short row, ConstStr255Param name)
{
    LSetCell(name + 1, name[0], Cell { row, 0 }, itsList);
}

// ---- Drawing ---------------------------------------------------------------------------------------------------

void CStampListDialog::ListUserItem(DialogRef dialog, DialogItemIndex item)
{
    Rect box = DialogItemBox(dialog, item);
    RGBBackColor(&kWhite);
    EraseRect(&box);
    if (gShownList && gShownList->itsList)
        LUpdate(nullptr, gShownList->itsList);
    // Framed after the rows are drawn, so that nothing in the list covers the edge.
    FrameRect(&box);
}

void CStampListDialog::StampUserItem(DialogRef dialog, DialogItemIndex item)
{
    Rect box = DialogItemBox(dialog, item);
    RGBBackColor(&kWhite);
    // The picture is kept a pixel inside the box, clear of the frame drawn last.
    Rect inside = box;
    InsetRect(&inside, 1, 1);
    EraseRect(&inside);
    if (gShownList) {
        const short row = gShownList->SelectedRow();
        if (row >= 0)
            CStampToolPane::DrawFitted(gShownList->itsPane->GetPicture(short(row + 1)), inside);
    }
    Frame3DRect(&box, false);
}
