/*
 * Runs the preferences dialog around a list whose cells hold the panels' PrefPanelRecord data.
 * DoPreferences builds the dialog and list, adds the panels and hands over to a
 * PreferencesSession, which turns hits into panel messages and ends on OK or Cancel. The code
 * works on copies of a row: ReadRow takes one out, the handler may change it, and WriteRow must
 * put it back or the change is lost. Showing a panel appends its items to the dialog, and leaving
 * it removes them, so the item base and count in its record hold only while it is shown.
 */
#include "app/PreferencesDialog.h"

#include "app/CDoranthApp.h"
#include "app/PreferencePanels.h"
#include "app/UserLogIn.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/ApplicationFonts.h"
#include "views/DialogUtils.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <memory>

SInt16 gPrevPanel = 1;
PrefPanelRecord gCurrentPrefPanel {};

namespace {

enum : DialogItemIndex { kOKItem = 1, kCancelItem = 2, kListItem = 3, kPanelItem = 4 };
enum : SInt16 { kScrollBarWidth = 15, kRowHeight = 50, kIconSize = 32, kIconTop = 3, kNameBaseline = 46 };
enum : SInt16 { kNameBand = 10, kPanelRightInset = 6, kFrameOutset = 5, kFrameBottomGap = 4 };
enum : short { kInactiveControl = 255, kActiveControl = 0 };

// The list of the dialog that is up, for its user item.
ListHandle sPanelList = nullptr;

// Rows count from 1 here and cells from 0, so row 3 is the cell with v 2. The record starts
// zeroed, so a cell without data reads as a record with no handler and no preferences.
PrefPanelRecord ReadRow(ListHandle list, short row)
{
    PrefPanelRecord record {};
    SInt16 length = SInt16(sizeof record);
    LGetCell(&record, &length, Cell { SInt16(row - 1), 0 }, list);
    return record;
}

void WriteRow(ListHandle list, short row, const PrefPanelRecord& record)
{
    LSetCell(&record, SInt16(sizeof record), Cell { SInt16(row - 1), 0 }, list);
}

short CountRows(ListHandle list)
{
    ListBounds bounds;
    GetListDataBounds(list, &bounds);
    return bounds.bottom;
}

// The handler gets the row's record as its data argument, which is how PanelItem finds the item
// base and count. Since it is the caller's copy, changes made by the handler reach the list only
// if the caller writes the row afterwards.
short Send(PrefPanelRecord& record, short item, short message)
{
    return record.handler(record.dialog, item, message, record.prefs, &record);
}

void SetOKEnabled(DialogRef dialog, bool enabled)
{
    ControlRef ok = nullptr;
    if (GetDialogItemAsControl(dialog, kOKItem, &ok) == noErr && ok)
        HiliteControl(ok, enabled ? kActiveControl : kInactiveControl);
}

// The panel area: from the list's right edge to a little inside the window's right edge.
void ErasePanelArea(DialogRef dialog)
{
    Rect list = DialogItemBox(dialog, kListItem);
    Rect panel = DialogItemBox(dialog, kPanelItem);
    Rect port {};
    GetPortBounds(GetDialogPort(dialog), &port);
    Rect area { panel.top, list.right, panel.bottom, SInt16(port.right - kPanelRightInset) };
    EraseRect(&area);
    // Marked for update as well as erased, so the dialog draws again what overlaps the area.
    InvalWindowRect(GetDialogWindow(dialog), &area);
}

// Appends the panel's items, from its plug-in's resources for a plug-in panel: they stay current while the items
// are made, since a control item reads its control and menu resources then.
void AppendPanelItems(DialogRef dialog, const PrefPanelRecord& record)
{
    std::unique_ptr<CPlugLoader> loader;
    if (record.plugInID != 0) {
        auto* application = dynamic_cast<CDoranthApp*>(gApplication);
        CPlugInManager* manager = application ? application->GetPlugInManager() : nullptr;
        if (CPlugIn* plugIn = manager ? manager->GetPlugInID(record.plugInID) : nullptr)
            loader = std::make_unique<CPlugLoader>(plugIn);
    }
    Handle items = GetResource('DITL', record.descriptor.ditlID);
    if (!items) {
        // A missing resource can leave ResError at noErr, so resNotFound is raised in that case
        // instead of a failure with code 0.
        OSErr error = ResError();
        Failure(error != noErr ? long(error) : long(resNotFound), 0);
    }
    // A negative method places the new items relative to the dialog item of that number, here item
    // 4, the panel area. A panel's items can therefore be laid out from their own origin.
    AppendDITL(dialog, items, SInt16(-kPanelItem));
}

void AddPanels(ListHandle list)
{
    // The order here is the order of the rows, and gPrevPanel remembers a row number, so a changed
    // order makes it point at another panel. Plug-in ID 0 marks these as the application's own,
    // whose items and icons are not looked up through a plug-in.
    for (PrefHandlerProc handler : { WindowPrefsHandler, ColourPrefsHandler, PalettePrefsHandler, TimePrefsHandler,
             RegiPrefsHandler, UserLogInPrefsHandler })
        AddPrefHandler(list, handler, 0);
    auto* application = dynamic_cast<CDoranthApp*>(gApplication);
    CPlugInManager* manager = application ? application->GetPlugInManager() : nullptr;
    if (manager)
        manager->InstallPrefHandlers(list);
}

// Writes the record of every changed panel; the first write that fails stops the rest and answers its error.
OSErr WriteChangedRecords(ListHandle list)
{
    for (short row = 1; row <= CountRows(list); ++row) {
        PrefPanelRecord record = ReadRow(list, row);
        if (!record.prefs || !record.changed)
            continue;
        OSErr error = noErr;
        try {
            // A write can fail by its result or by raising a CException; both become one OSErr, so
            // Run can show the alert and keep the dialog open.
            error = OSErr(UpdateOrAddPrefResource(
                record.descriptor.prefType, record.descriptor.prefID, record.prefs, kUserPrefLevel));
        } catch (const CException& failure) {
            error = OSErr(failure.error);
        }
        if (error != noErr)
            return error;
        // The preference manager owns the written handle; the row keeps a fresh copy of what was written.
        record.prefs = GetPrefResource(record.descriptor.prefType, record.descriptor.prefID, kUserPrefLevel);
        // Cleared and written back row by row, so if a later row fails, the next OK skips the rows
        // that were already written.
        record.changed = false;
        WriteRow(list, row, record);
        Send(record, 0, kPrefActionUpdated);
    }
    return noErr;
}

// Holds the state of one run of the dialog: the row shown, 0 for none, and the value of
// gAskNewEnabled to restore on Cancel. Show moves between panels, while Enter and Leave send
// messages to the current one without touching its items. Run leaves the panel before it acts on
// OK or Cancel, because a panel may move its controls' values into its record only then.
class PreferencesSession {
public:
    PreferencesSession(DialogRef dialog, ListHandle list)
        : dialog(dialog)
        , list(list)
    {
    }

    Boolean Run()
    {
        for (;;) {
            DialogItemIndex hit = 0;
            // A hit of 0 or less names no item, so the modal loop is entered again until an item
            // is hit.
            while (hit <= 0)
                QXModalDialog(gDialogFilter, &hit);
            if (hit == kCancelItem) {
                // Leaving must come before the resets below: the time panel makes its shown option
                // global as it is left, which would undo ReadTimePrefs if the order were reversed.
                Leave();
                // Nothing the panels showed is kept: the time display goes back to its stored option, the
                // ask-for-the-size choice to what it was.
                ReadTimePrefs();
                gAskNewEnabled = askNewEnabled;
                return false;
            }
            if (hit == kOKItem) {
                Leave();
                OSErr error = WriteChangedRecords(list);
                if (error == noErr)
                    return true;
                // The dialog stays, its panel entered again, and OK writes what is left.
                ErrorAlert(error, 0);
                // Leaving did not remove the panel's items, so entering is enough to bring the
                // panel back; SwitchPrefPanels would append them a second time.
                Enter();
                continue;
            }
            if (hit == kListItem)
                ClickList();
            else
                HitPanelItem(hit);
        }
    }

    short Current() const { return current; }
    void Show(short row)
    {
        // The current row changes only after the switch has succeeded. If the new panel's items
        // cannot be made, the failure passes through here and the old row is what gPrevPanel
        // remembers.
        SwitchPrefPanels(dialog, list, current, row);
        current = row;
    }

private:
    void Enter() { SendToCurrent(kPrefActionEnter); }
    void Leave() { SendToCurrent(kPrefActionExit); }

    void SendToCurrent(short message)
    {
        if (current <= 0)
            return;
        PrefPanelRecord record = ReadRow(list, current);
        // A panel without a record gets no message, as when making its default record failed on
        // showing it.
        if (record.prefs)
            Send(record, 0, message);
        WriteRow(list, current, record);
    }

    void ClickList()
    {
        // GetMouse answers in the current port's coordinates, and LClick expects those of the
        // list's window, so the port is set first.
        SetPortDialogPort(dialog);
        Point where;
        GetMouse(&where);
        LClick(where, 0, list);
        Cell selected { 0, 0 };
        // The search starts at the first cell. A click that leaves no cell selected keeps the
        // panel now shown, as does a click on its own row.
        if (!LGetSelect(true, &selected, list))
            return;
        short row = short(selected.v + 1);
        if (row != current)
            Show(row);
    }

    void HitPanelItem(DialogItemIndex hit)
    {
        if (current <= 0)
            return;
        PrefPanelRecord record = ReadRow(list, current);
        // Hits up to itemBase are the dialog's own items. With a base of 4, dialog item 7 becomes
        // panel item 3.
        if (hit <= record.descriptor.itemBase || !record.prefs)
            return;
        record.itemHit = short(hit - record.descriptor.itemBase);
        // The handler decides what counts as a change: noErr marks the record for writing and
        // enables OK, and another answer leaves both as they were. The row is written back either
        // way, because the handler may have altered the record.
        if (Send(record, record.itemHit, kPrefActionClick) == noErr) {
            record.changed = true;
            SetDialogDefaultItem(dialog, kOKItem);
            SetOKEnabled(dialog, true);
        }
        WriteRow(list, current, record);
        gCurrentPrefPanel = record;
    }

    DialogRef dialog;
    ListHandle list;
    short current = 0;
    // Taken when the session is constructed, which must be before the first panel is shown, so
    // that no panel has yet had a chance to change the global.
    Boolean askNewEnabled = gAskNewEnabled;
};

ListHandle MakePanelList(DialogRef dialog)
{
    Rect view = DialogItemBox(dialog, kListItem);
    // The scroll bar lies outside the list's view, so its width is taken off the item's box: an
    // item 100 pixels wide gives a single column of 85.
    view.right = SInt16(view.right - kScrollBarWidth);
    // The bounds are top, left, bottom and right: no rows yet and one column. AddPrefHandler adds
    // the rows.
    ListBounds rows { 0, 0, 0, 1 };
    Point cellSize { kRowHeight, SInt16(view.right - view.left) };
    ListDefSpec spec {};
    spec.defType = kListDefUserProcType;
    spec.u.userProc = PrefListDefFunction;
    ListHandle list = nullptr;
    OSErr error
        = CreateCustomList(&view, &rows, cellSize, &spec, GetDialogWindow(dialog), true, false, false, true, &list);
    if (error != noErr)
        Failure(error, 0);
    SetListSelectionFlags(list, lOnlyOne);
    return list;
}

} // namespace

Boolean DoPreferences(SInt16 dialogID)
{
    DialogRef dialog = GetNewDialog(dialogID, nullptr, reinterpret_cast<WindowRef>(-1));
    if (!dialog)
        return false;
    // The guards run in reverse order of declaration, on a normal return and on a raised failure
    // alike. The list is therefore disposed of while its window still exists, and the location is
    // saved before the dialog goes.
    ScopeGuard disposeDialog([dialog] { DisposeDialog(dialog); });
    ListHandle list = MakePanelList(dialog);
    sPanelList = list;
    ScopeGuard disposeList([list, dialog, dialogID] {
        // Cleared before the list is disposed of, so that PrefListUserItem cannot update a list
        // that is gone.
        sPanelList = nullptr;
        LDispose(list);
        SaveDialogLocation(dialog, dialogID);
    });
    // The drawing procedure is set in place of each item's handle; the type and box are read first
    // because SetDialogItem needs all of them.
    for (DialogItemIndex item : { kListItem, kPanelItem }) {
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box {};
        GetDialogItem(dialog, item, &type, &handle, &box);
        SetDialogItem(dialog, item, type, reinterpret_cast<Handle>(NewUserItemUPP(PrefListUserItem)), &box);
    }
    AddPrefHandlerProc savedAdd = gAddPrefHandler;
    // The hook must be in place before AddPanels runs and goes back to its earlier value when the
    // function ends.
    gAddPrefHandler = AddPrefHandler;
    ScopeGuard restoreAdd([savedAdd] { gAddPrefHandler = savedAdd; });
    AddPanels(list);

    short rows = CountRows(list);
    // Keeps the remembered row within the list: 7 with five rows gives 5. An empty list gives 0,
    // for which nothing is selected and no panel is shown.
    short first = std::min<short>(rows, std::max<short>(gPrevPanel, 1));
    if (first > 0)
        LSetSelect(true, Cell { SInt16(first - 1), 0 }, list);
    SetDialogCancelItem(dialog, kCancelItem);
    SetDialogTracksCursor(dialog, true);
    SetDialogFontStyle(dialog, gDialogFontID, gDialogFontSize);
    RestoreDialogLocation(dialog, dialogID);
    if (gApplication)
        gApplication->DialogUp();
    ScopeGuard dialogDown([] {
        if (gApplication)
            gApplication->DialogDown();
    });
    PreferencesSession session(dialog, list);
    // Declared after the session it refers to, so it runs while the session still exists, whether
    // the dialog ended by OK, Cancel or a failure.
    ScopeGuard rememberPanel([&session] {
        if (session.Current() > 0)
            gPrevPanel = session.Current();
    });
    session.Show(first);
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    // OK stays inactive until a panel reports a change through HitPanelItem. This follows the
    // first Show, so entering a panel does not enable it.
    SetOKEnabled(dialog, false);
    return session.Run();
}

short AddPrefHandler(ListHandle panelList, PrefHandlerProc handler, short plugInID)
{
    if (!panelList || !handler)
        return -1;
    PrefPanelRecord record {};
    record.handler = handler;
    record.plugInID = plugInID;
    record.dialog = GetDialogFromWindow(GetWindowFromPort(GetListPort(panelList)));
    record.changed = false;
    // The handler fills its descriptor through the address of the whole record, which
    // CommonPanelMessage treats as a prefInfo, so the record has to begin with its descriptor.
    short error = handler(record.dialog, 0, kPrefActionDescribe, nullptr, &record);
    if (error != noErr)
        return error;
    // Null here is no error: the panel is still added, and SwitchPrefPanels asks for a default
    // record when the panel is first shown.
    record.prefs = GetPrefResource(record.descriptor.prefType, record.descriptor.prefID, kUserPrefLevel);
    short row = LAddRow(1, CountRows(panelList), panelList);
    // LAddRow answers a row counted from 0 and WriteRow takes one counted from 1: the seventh
    // panel is added at 6 and written as row 7.
    WriteRow(panelList, short(row + 1), record);
    return noErr;
}

void SwitchPrefPanels(DialogRef dialog, ListHandle panelList, short from, short to)
{
    LSetDrawingMode(false, panelList);
    ScopeGuard drawAgain([panelList] { LSetDrawingMode(true, panelList); });
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    ScopeGuard restorePort([savedPort] { SetPort(savedPort); });
    SetPortDialogPort(dialog);
    if (from > 0) {
        PrefPanelRecord record = ReadRow(panelList, from);
        // The exit message goes out while the panel's items still exist, since the handler reads
        // its controls then; only afterwards are they erased and removed.
        if (record.prefs)
            Send(record, 0, kPrefActionExit);
        if (record.descriptor.itemCount > 0) {
            ErasePanelArea(dialog);
            ShortenDITL(dialog, record.descriptor.itemCount);
            // With a count of 0, PanelItem finds nothing for a panel that is not shown, and the
            // items cannot be removed twice.
            record.descriptor.itemCount = 0;
        }
        WriteRow(panelList, from, record);
    }
    if (to <= 0)
        return;
    PrefPanelRecord record = ReadRow(panelList, to);
    // Counted before the append, this is the panel's item base. If the dialog has 4 items and the
    // panel brings 6, the base is 4, the count 6, and the panel's items are 5 to 10.
    DialogItemIndex before = CountDITL(dialog);
    AppendPanelItems(dialog, record);
    record.descriptor.itemBase = before;
    record.descriptor.itemCount = SInt16(CountDITL(dialog) - before);
    record.dialog = dialog;
    bool entered = true;
    if (!record.prefs) {
        Handle made = nullptr;
        // There is no record to pass yet, so the plug-in's ID travels in that argument; a handler
        // must not use it as a handle here. For the application's own panels it is 0 and arrives
        // as null.
        short answer
            = record.handler(dialog, 0, kPrefActionInit, reinterpret_cast<Handle>(intptr_t(record.plugInID)), &made);
        // A default made here does not set the changed flag, so merely looking at a panel stores
        // nothing. If making it fails, the items stay visible but the panel is not entered.
        if (answer == noErr)
            record.prefs = made;
        entered = answer == noErr;
    }
    if (entered)
        Send(record, 0, kPrefActionEnter);
    WriteRow(panelList, to, record);
    gCurrentPrefPanel = record;
}

void PrefListDefFunction(
    SInt16 message, Boolean selected, Rect* cellRect, Cell theCell, SInt16, SInt16 dataLen, ListHandle theList)
{
    // LDispose leads here while the cells are still readable, which makes this the place where the
    // records held by the rows are freed.
    if (message == lCloseMsg) {
        for (short row = 1; row <= CountRows(theList); ++row) {
            PrefPanelRecord record = ReadRow(theList, row);
            if (record.prefs)
                DisposeHandle(record.prefs);
        }
        return;
    }
    // Drawing and highlighting both redraw the whole cell. A cell with too little data is skipped,
    // as a new row has none until AddPrefHandler fills it.
    if ((message != lDrawMsg && message != lHiliteMsg) || dataLen < SInt16(sizeof(PrefPanelRecord)))
        return;
    PrefPanelRecord record = ReadRow(theList, short(theCell.v + 1));
    EraseRect(cellRect);
    // Icon and name are centred on the cell. In a cell from 0 to 80 the middle is 40, so the icon
    // spans 24 to 56, from 3 to 35 pixels below the top, with the name's baseline at 46.
    SInt16 middle = SInt16((cellRect->left + cellRect->right) / 2);
    Rect icon { SInt16(cellRect->top + kIconTop), SInt16(middle - kIconSize / 2),
        SInt16(cellRect->top + kIconTop + kIconSize), SInt16(middle + kIconSize / 2) };
    IconTransformType transform = selected ? kTransformSelected : kTransformNone;
    if (record.plugInID != 0) {
        auto* application = dynamic_cast<CDoranthApp*>(gApplication);
        CPlugInManager* manager = application ? application->GetPlugInManager() : nullptr;
        CPlugIn* plugIn = manager ? manager->GetPlugInID(record.plugInID) : nullptr;
        if (CIconHandle colourIcon = plugIn ? plugIn->GetPlugInCIcon(record.descriptor.iconID) : nullptr) {
            PlotCIconHandle(&icon, kAlignNone, transform, colourIcon);
            // The colour icon is fetched for each drawing of the cell and disposed of straight
            // after it.
            DisposeCIcon(colourIcon);
        }
    } else {
        PlotIconID(&icon, kAlignNone, transform, record.descriptor.iconID);
    }
    Str255 name;
    // Puts a space on both sides of the name, so the inverted box has a margin. A length of 4
    // becomes 6, with the spaces at positions 1 and 6. The cut at 253 keeps the result within the
    // 255 characters a Str255 can hold.
    name[0] = UInt8(std::min<int>(record.descriptor.name[0], 253));
    name[1] = ' ';
    std::copy_n(record.descriptor.name + 1, name[0], name + 2);
    name[name[0] + 2] = ' ';
    name[0] = UInt8(name[0] + 2);
    TextFont(gDialogFontID);
    TextSize(gDialogFontSize);
    SInt16 width = StringWidth(name);
    SInt16 left = SInt16(middle - width / 2);
    SInt16 baseline = SInt16(cellRect->top + kNameBaseline);
    FontInfo info;
    GetFontInfo(&info);
    Rect band { SInt16(baseline - info.ascent), SInt16(left - kNameBand), SInt16(baseline + info.descent),
        SInt16(left + width + kNameBand) };
    if (!selected)
        EraseRect(&band);
    MoveTo(left, baseline);
    DrawString(name);
    // A selected name is inverted after it is drawn, over its own width only; the icon shows
    // selection through its transform.
    if (selected) {
        Rect text { band.top, left, band.bottom, SInt16(left + width) };
        InvertRect(&text);
    }
}

void PrefListUserItem(DialogRef dialog, DialogItemIndex item)
{
    Rect box = DialogItemBox(dialog, item);
    if (item == kListItem) {
        // The null region asks for the whole list to be redrawn. The frame is then drawn one pixel
        // outside the item's box, clear of the cells.
        if (sPanelList)
            LUpdate(nullptr, sPanelList);
        InsetRect(&box, -1, -1);
        FrameRect(&box);
        return;
    }
    Rect port {};
    GetPortBounds(GetDialogPort(dialog), &port);
    InsetRect(&box, -kFrameOutset, -kFrameOutset);
    // The bottom follows the window and not the item's box: in a port 300 pixels high the frame
    // ends at 296, however tall the item is.
    box.bottom = SInt16(port.bottom - kFrameBottomGap);
    FrameRect(&box);
}
