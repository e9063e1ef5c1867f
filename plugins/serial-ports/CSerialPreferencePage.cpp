/*
 * Shows a list of serial devices inside a dialog and lets the user pick a port, or edit the line
 * settings, for each row. The constructor fills the dialog items and builds the list; after that
 * the toolbox calls the static drawing functions, which find the page through the list's reference
 * constant. Clicks split by column: the port column opens a pop-up, anything else goes to the list
 * itself. The choices live in the manager, not here, so rows are looked up there at each draw and
 * click. The static sList ties these parts together and must be null once the list is gone.
 */
#include "CSerialPreferencePage.h"

#include "CSerialCommandQueue.h"
#include "CSerialPortManager.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "shared/serial/CSerialPort.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Menus.h"
#include "views/DialogUtils.h"
#include "views/QXModalDialog.h"

#include <cstring>

namespace {

enum : short {
    kScrollBarWidth = 15,
    kNameLeft = 12,
    kNameWidth = 129,
    kDividerLeft = 141,
    kPictureLeft = 144,
    kPortLeft = 214,
    kMarkerWidth = 16,
    kPopUpFromRight = 114,
    kListFont = 3,
    kListSize = 10
};
constexpr short kNoPortTextsList = 12501;
constexpr short kPortPicture = 12500;
constexpr short kNoPortAlert = 280;
enum : DialogItemIndex { kPrefsOKItem = 1, kPrefsCancelItem = 2 };

const RGBColor kGrey = { 0x8080, 0x8080, 0x8080 };
const RGBColor kBlack = { 0, 0, 0 };

// The port picture, centred in the row's height, where it starts.
void DrawPortPicture(PicHandle picture, const Rect& cell)
{
    Rect bounds;
    QDGetPictureBounds(picture, &bounds);
    short height = short(bounds.bottom - bounds.top);
    // Half the spare height goes above the picture: in a 20-pixel row a 16-pixel picture starts 2
    // pixels down.
    short top = short(cell.top + (cell.bottom - cell.top - height) / 2);
    Rect where = { top, short(cell.left + kPictureLeft), short(top + height),
        short(cell.left + kPictureLeft + bounds.right - bounds.left) };
    DrawPicture(picture, &where);
}

// A picture of the module's that the page keeps: rows are drawn when the module's resources are not at hand.
PicHandle KeptPicture(short id)
{
    PicHandle picture = GetPicture(id);
    // Once detached, the handle no longer belongs to the resource file, so closing that file
    // leaves the picture usable. The page then has to free it, which the destructor does with
    // KillPicture.
    if (picture)
        DetachResource(Handle(picture));
    return picture;
}

void DrawClipped(const char* text, short width)
{
    Str255 line;
    CopyCStringToPascal(text, line);
    // The width is measured in the current port's font, size and face, so these must be set before
    // the call.
    TruncString(width, line, smTruncEnd);
    DrawString(line);
}

// The pop-up marker at the row's right edge: a small downward triangle.
void DrawMarker(const Rect& cell)
{
    short middle = short((cell.top + cell.bottom) / 2);
    // Each line loses a pixel at both ends: the first runs from 12 to 4 pixels left of the edge,
    // the fourth from 9 to 7.
    for (short row = 0; row < 4; ++row) {
        MoveTo(short(cell.right - kMarkerWidth + 4 + row), short(middle - 2 + row));
        LineTo(short(cell.right - 4 - row), short(middle - 2 + row));
    }
}

} // namespace

ListHandle CSerialPreferencePage::sList = nullptr;

CSerialPreferencePage::CSerialPreferencePage(CSerialPortManager& manager, DialogRef dialog, short itemBase)
    : itsManager(manager)
    , itsDialog(dialog)
    , itsItemBase(itemBase)
    , itsNoPortText(kNoPortTextsList, 1)
    , itsPortPicture(KeptPicture(kPortPicture))
{
    itsManager.BeginChoices();
    itsManager.BuildPortsMenu();
    DialogItemType type = 0;
    Handle handle = nullptr;
    // The check box's rectangle lands in itsListBox only in passing; the same call for the list
    // item overwrites it, so that call must come second.
    GetDialogItem(dialog, DialogItemIndex(itemBase + kShowAllItem), &type, &handle, &itsListBox);
    if (handle)
        SetControlValue(ControlRef(handle), itsManager.GetShowAll() ? 1 : 0);
    GetDialogItem(dialog, DialogItemIndex(itemBase + kListItem), &type, &handle, &itsListBox);
    Rect view = itsListBox;
    // The scroll bar sits outside the list's view, so its width comes off here, while itsListBox
    // keeps the full width for the frame.
    view.right = short(view.right - kScrollBarWidth);
    size_t rows = itsManager.ListedQueues().size();
    ListBounds bounds = { 0, 0, short(rows), 1 };
    Point cellSize = { kRowHeight, short(view.right - view.left) };
    ListDefSpec spec = { kListDefUserProcType, { DrawRow } };
    // The list starts with drawing off, because DrawRow takes the page from the reference
    // constant, which is not set until the list exists. Drawing is turned on after that.
    FailIfOSErr(
        CreateCustomList(&view, &bounds, cellSize, &spec, GetDialogWindow(dialog), false, false, false, true, &sList));
    SetListRefCon(sList, SRefCon(this));
    LSetDrawingMode(true, sList);
    LActivate(true, sList);
    SetDialogItem(
        dialog, DialogItemIndex(itemBase + kListItem), userItem, Handle(NewUserItemUPP(DrawUserItem)), &itsListBox);
}

CSerialPreferencePage::~CSerialPreferencePage()
{
    if (itsPortPicture)
        KillPicture(itsPortPicture);
    // Forget has already cleared sList when the dialog's window took the list with it, which keeps
    // the list from being disposed of twice.
    if (sList)
        LDispose(sList);
    sList = nullptr;
}

void CSerialPreferencePage::DrawUserItem(DialogRef, DialogItemIndex)
{
    // A user item procedure receives just the dialog and the item number, so the list is the way
    // back to the page.
    if (sList)
        static_cast<CSerialPreferencePage*>(reinterpret_cast<void*>(GetListRefCon(sList)))->Draw();
}

void CSerialPreferencePage::Draw()
{
    LUpdate(nullptr, sList);
    // The frame comes after the rows, since they erase their full width, including the left edge
    // they share with the frame.
    FrameRect(&itsListBox);
}

void CSerialPreferencePage::DrawRow(SInt16 message, Boolean, Rect* cellRect, Cell cell, SInt16, SInt16, ListHandle list)
{
    // Highlight messages are ignored too, so a selected row looks like the others.
    if (message != lDrawMsg)
        return;
    auto* page = reinterpret_cast<CSerialPreferencePage*>(GetListRefCon(list));
    std::vector<CSerialCommandQueue*> listed = page->itsManager.ListedQueues();
    // The listing is fetched anew for each row, and a cell beyond its end is left undrawn.
    if (cell.v < 0 || size_t(cell.v) >= listed.size())
        return;
    CSerialCommandQueue* queue = listed[size_t(cell.v)];
    QX_ASSERT(queue);
    const Rect& r = *cellRect;
    EraseRect(&r);
    TextFont(kListFont);
    TextSize(kListSize);
    TextFace(queue->HasClients() ? normal : italic);
    short baseline = short(r.bottom - 6);
    MoveTo(short(r.left + kNameLeft), baseline);
    DrawClipped(queue->GetName(), kNameWidth);
    // The face stays set in the port, so an italic device name would otherwise make the port name
    // italic as well.
    TextFace(normal);
    RGBForeColor(&kGrey);
    MoveTo(r.left, short(r.bottom - 1));
    LineTo(r.right, short(r.bottom - 1));
    MoveTo(short(r.left + kDividerLeft), r.top);
    LineTo(short(r.left + kDividerLeft), r.bottom);
    RGBForeColor(&kBlack);
    CSerialPort* port = page->itsManager.ChosenPort(size_t(cell.v));
    if (port && page->itsPortPicture)
        DrawPortPicture(page->itsPortPicture, r);
    MoveTo(short(r.left + kPortLeft), baseline);
    // The text gets what lies between its start and the marker: 170 pixels in a row 400 wide.
    short portWidth = short(r.right - r.left - kPortLeft - kMarkerWidth);
    DrawClipped(port ? static_cast<const char*>(port->GetName()) : static_cast<const char*>(page->itsNoPortText),
        portWidth);
    DrawMarker(r);
}

void CSerialPreferencePage::Click(short item)
{
    if (item == kListItem)
        ClickList();
}

void CSerialPreferencePage::ClickList()
{
    Point where;
    // GetMouse answers in the current port's coordinates, so the dialog's port must be current
    // here.
    GetMouse(&where);
    Rect view;
    GetListViewBounds(sList, &view);
    bool inPortColumn = where.h > view.left + kDividerLeft;
    // The scroll bar is also right of the divider but outside the view, so the rectangle test
    // sends its clicks to LClick, which tracks them.
    if (!inPortColumn || !PtInRect(where, &view)) {
        if (LClick(where, 0, sList))
            EditRowSettings(LLastClick(sList).v);
        return;
    }
    ListBounds visible;
    GetListVisibleCells(sList, &visible);
    // With row 3 at the top of the view, a click 45 pixels down gives 3 + 45 / 20, row 5. Blank
    // space below the last row gives a row past the listing and is dropped.
    short row = short(visible.top + (where.v - view.top) / kRowHeight);
    if (row < 0 || size_t(row) >= itsManager.ListedQueues().size())
        return;
    ChoosePortForRow(row);
}

void CSerialPreferencePage::EditRowSettings(short row)
{
    std::vector<CSerialCommandQueue*> listed = itsManager.ListedQueues();
    if (row < 0 || size_t(row) >= listed.size())
        return;
    CSerialPort* port = itsManager.ChosenPort(size_t(row));
    if (!port) {
        QXAlert(kNoPortAlert);
        return;
    }
    if (itsManager.SetPortParamsDialog(*listed[size_t(row)], *port, itsManager.ChosenConfig(size_t(row))))
        EnableDialogControl(itsDialog, kPrefsOKItem);
    EnableDialogControl(itsDialog, kPrefsCancelItem);
}

void CSerialPreferencePage::ChoosePortForRow(short row)
{
    MenuRef menu = itsManager.BuildPortsMenu();
    CSerialPort* current = itsManager.ChosenPort(size_t(row));
    short currentItem = itsManager.PortToMenuIndex(current);
    // Each item is either marked or cleared, so no mark but the current port's can show.
    for (short item = 1; item <= CountMenuItems(menu); ++item)
        CheckMenuItem(menu, item, item == currentItem);
    Rect view;
    GetListViewBounds(sList, &view);
    ListBounds visible;
    GetListVisibleCells(sList, &visible);
    // This is the bottom edge of the row: row 5 with row 3 on top gives 3 * 20, 60 pixels below
    // the top of the view.
    Point corner = { short(view.top + (row - visible.top + 1) * kRowHeight), short(view.right - kPopUpFromRight) };
    LocalToGlobal(&corner);
    // PopUpMenuSelect needs the menu in the menu list, and -1 puts it there without a title in the
    // menu bar. DeleteMenu takes it out again but does not dispose of it.
    InsertMenu(menu, -1);
    SInt32 choice = PopUpMenuSelect(menu, corner.v, corner.h, currentItem);
    DeleteMenu(GetMenuID(menu));
    short item = short(choice & 0xFFFF);
    if (choice == 0 || item == 0)
        return;
    const std::vector<CSerialPort*>& ports = itsManager.GetPorts();
    // Ports begin at item 3, so item 5 is ports[2]; a lower item means no port and gives null.
    CSerialPort* chosen = item >= 3 && size_t(item - 3) < ports.size() ? ports[size_t(item - 3)] : nullptr;
    if (chosen == current)
        return;
    itsManager.ChoosePort(size_t(row), chosen);
    // The whole list is redrawn, as another row may have lost its port to this one.
    Draw();
}
