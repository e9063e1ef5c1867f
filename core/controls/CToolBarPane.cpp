/*
 * Wraps a toolset, a handle with a linked list of buttons, in a pane that turns clicks, key
 * equivalents and messages from other objects into commands. A selection is stored in
 * currentToolCmd, then broadcast, then sent to the supervisor, so observers hear of it before the
 * command runs. Negative results come from buttons and positive ones from menus. Toolset calls
 * that draw or track outside Draw need Prepare first, to set the port. Adding a button lays out
 * the grid again and resizes the pane to it.
 */
#include "controls/CToolBarPane.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Drag.h"
#include "views/CApplication.h"
#include "views/CSwitchboard.h"
#include "views/CView.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr long kControlResultBit = 0x00400000;
constexpr short kCapsLockHigh = 0x04;
constexpr short kToolBarColourOffset = 6;
constexpr size_t kButtonFlavorSize = 12;

long ResultOfSelection(short cmd)
{
    // UInt16 keeps a negative cmd from filling the high half with ones, and SInt32 turns bit 31
    // into the sign: cmd 5 gives 0x80020005, which is below zero like a button result in DoClick.
    return long(SInt32(0x80020000 | UInt16(cmd)));
}

void* AsInfo(long value)
{
    return reinterpret_cast<void*>(value);
}

// r in the current port's local coordinates, made global.
Rect GlobalRect(Rect r)
{
    Point topLeft { r.top, r.left };
    Point bottomRight { r.bottom, r.right };
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    return Rect { topLeft.v, topLeft.h, bottomRight.v, bottomRight.h };
}

} // namespace

TCL_DEFINE_CLASS_INFO(CToolBarPane)

CToolBarPane::CToolBarPane()
    : allowDragging(true)
    , itsToolSet(nullptr)
    , currentToolCmd(0)
    , cmdModifiers(0)
    , resID(0)
{
}

CToolBarPane::CToolBarPane(CView* enclosure, CBureaucrat* supervisor, short id)
    : CToolBarPane()
{
    IToolBarPane(enclosure, supervisor, id);
}

CToolBarPane::~CToolBarPane()
{
    DisposeToolset(itsToolSet);
}

void CToolBarPane::IToolBarPane(CView* enclosure, CBureaucrat* supervisor, short id)
{
    IPane(enclosure, supervisor, 0, 0, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
    SetWantsClicks(true);
    resID = id;
    itsToolSet = GetNewToolset(id);
    if (!itsToolSet)
        Failure(memFullErr, 0);
    (**itsToolSet).port = GetMacPort();
    if (Handle prefs = GetPrefResource('KVPP', 128, 0)) {
        // The colour takes bytes 6 to 11, so a shorter resource is passed over and the toolset
        // keeps the colour it has.
        if (GetHandleSize(prefs) >= kToolBarColourOffset + 6) {
            // Three 16-bit values in the processor's order, as an RGBColor is.
            std::memcpy(&(**itsToolSet).secondColour, *prefs + kToolBarColourOffset, sizeof(RGBColor));
        }
        DisposeHandle(prefs);
    }
    FitToGrid();
    (**itsToolSet).menuCallback = ReqMenuCallBackProc;
    (**itsToolSet).callbackRefcon = this;
}

void CToolBarPane::FitToGrid()
{
    const toolSet& set = **itsToolSet;
    short cellWidth = short(set.buttonRect.right - set.buttonRect.left + set.hGap);
    short cellHeight = short(set.buttonRect.bottom - set.buttonRect.top + set.vGap);
    // ChangeSize is given differences, not sizes. With buttons 24 high, a gap of 2 and 3 rows, the
    // grid needs 3 * 26 + 2 = 80, so a pane 54 high grows by 26.
    Rect delta { 0, 0, short(set.rows * cellHeight + set.vGap - height),
        short(set.columns * cellWidth + set.hGap - width) };
    ChangeSize(&delta, false);
}

void CToolBarPane::Prepare(Boolean force)
{
    // The toolset holds a port of its own, refreshed here so that toolset calls made after Prepare
    // find the pane's current one.
    if (itsToolSet)
        (**itsToolSet).port = GetMacPort();
    CPane::Prepare(force);
}

void CToolBarPane::Draw(const Rect*)
{
    if (!itsToolSet || !ReallyVisible())
        return;
    RGBColor back;
    GetBackColor(&back);
    bool active = IsActive() && IsViewEnabled();
    for (button** b = (**itsToolSet).buttons; b; b = GetNextButton(b))
        DrawTSButton(itsToolSet, b, active);
    RGBBackColor(&back);
}

short CToolBarPane::GetCurrentToolID()
{
    return itsToolSet ? (**itsToolSet).currentTool : 0;
}

long CToolBarPane::GetCurrentToolCmd()
{
    return currentToolCmd;
}

short CToolBarPane::GetCmdModifiers()
{
    return cmdModifiers;
}

void CToolBarPane::SetSubMenuDelay(short ticks)
{
    if (itsToolSet)
        (**itsToolSet).submenuDelay = ticks;
}

short CToolBarPane::GetSubMenuDelay()
{
    return itsToolSet ? (**itsToolSet).submenuDelay : 0;
}

button** CToolBarPane::GetCmdButton(short cmd)
{
    return FindCommandButton(itsToolSet, cmd);
}

button** CToolBarPane::FindListButton(short cmd) const
{
    for (button** b = itsToolSet ? (**itsToolSet).buttons : nullptr; b; b = GetNextButton(b)) {
        if ((**b).command == cmd)
            return b;
    }
    return nullptr;
}

short CToolBarPane::ButtonIndex(button** b) const
{
    // Gets the index by hit-testing a point 2 pixels inside the button's top-left corner, so the
    // bounds must be up to date and neither b nor itsToolSet may be null.
    Point inside { short((**b).bounds.top + 2), short((**b).bounds.left + 2) };
    return FindButton(inside, (**itsToolSet).buttons);
}

short CToolBarPane::GetToolIcon(short cmd)
{
    button** b = GetCmdButton(cmd);
    return b ? (**b).iconID : 0;
}

short CToolBarPane::GetToolType(short cmd)
{
    button** b = GetCmdButton(cmd);
    return b ? (**b).type : 0;
}

void CToolBarPane::SetToolIcon(short cmd, short icon)
{
    if (button** b = GetCmdButton(cmd)) {
        Prepare(true);
        SetButtonIcon(itsToolSet, b, icon);
    }
}

MenuRef CToolBarPane::GetButtonMenu(short cmd)
{
    button** b = FindListButton(cmd);
    if (!b || !((**b).flags & kButtonHasMenu))
        return nullptr;
    MenuRef menu = nullptr;
    GetButtonMenuInfo(b, &menu, nullptr, nullptr);
    return menu;
}

void CToolBarPane::GetToolPosition(short cmd, short* row, short* column)
{
    button** b = FindListButton(cmd);
    short r = 0, c = 0;
    if (b) {
        const toolSet& set = **itsToolSet;
        // Positions count from 1, and 0 is left for a command with no button. With a right edge of
        // 24 and a gap of 2, a button whose left is 28 gives (28 - 2) / 26 + 1 = 2. The right edge
        // serves as the button's width, which holds while buttonRect starts at 0.
        c = short(((**b).bounds.left - set.hGap) / (set.buttonRect.right + set.hGap) + 1);
        r = short(((**b).bounds.top - set.vGap) / (set.buttonRect.bottom + set.vGap) + 1);
    }
    if (row)
        *row = r;
    if (column)
        *column = c;
}

void CToolBarPane::EnableToolCmd(short cmd, unsigned char enable)
{
    button** b = GetCmdButton(cmd);
    if (!b)
        return;
    unsigned char flags = enable ? (**b).flags | kButtonEnabled : (**b).flags & ~kButtonEnabled;
    if (flags == (**b).flags)
        return;
    (**b).flags = flags;
    // The flag is already stored at this point, so a button that cannot be drawn now shows its new
    // state at the next Draw.
    if (ReallyVisible() && GetEnabled()) {
        Prepare(true);
        DrawTSButton(itsToolSet, b, IsActive());
    }
}

void CToolBarPane::SelectToolCmd(short cmd)
{
    Prepare(true);
    // When the toolset does not make the selection, nothing is stored, broadcast or sent.
    if (!SelectTSButton(itsToolSet, cmd, ReallyVisible()))
        return;
    currentToolCmd = ResultOfSelection(cmd);
    BroadcastChange(kToolChange, AsInfo(currentToolCmd));
    if (itsSupervisor)
        itsSupervisor->DoCommand(cmd);
}

void CToolBarPane::SimulateToolClick(short cmd)
{
    button** b = GetCmdButton(cmd);
    if (!b)
        return;
    // A menu button sends its command without becoming the current tool and without a broadcast.
    if ((**b).type == kMenuButton) {
        QX_ASSERT(itsSupervisor);
        itsSupervisor->DoCommand(cmd);
    } else {
        SelectToolCmd(cmd);
    }
}

void CToolBarPane::AddKeyEquivalent(long cmd, char key, short modifiers)
{
    // KeySelect compares with the high byte of an event's modifiers moved down, so Command must be
    // given here as 1, not as 0x0100, and a letter must be upper case. Of two equal entries the
    // first one added wins.
    keyEquivalents.push_back(KeyEquivalent { short(cmd & 0xFFFF), key, static_cast<unsigned char>(modifiers) });
}

void CToolBarPane::KeySelect(char key, short modifiers)
{
    if (key >= 'a' && key <= 'z')
        key = char(key - 'a' + 'A');
    // Caps Lock is dropped so that it cannot spoil a match: 's' with modifiers 0x0500 is looked up
    // as 'S' with 5 & ~4 = 1.
    unsigned char m = static_cast<unsigned char>((modifiers >> 8) & 0xFF & ~kCapsLockHigh);
    for (const KeyEquivalent& equivalent : keyEquivalents) {
        if (equivalent.key == key && equivalent.modifiers == m) {
            SimulateToolClick(equivalent.command);
            return;
        }
    }
    Handle table = GetResource('TKEQ', resID);
    if (!table)
        return;
    Size size = GetHandleSize(table);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*table);
    long count = size >= 2 ? toolbox::LoadBE16(bytes) : 0;
    short found = 0;
    // Each entry is a two-byte command, a key and a modifier byte. The size test ends the loop at
    // the last whole entry even if the count is larger: 10 bytes hold two entries.
    for (long i = 0; i < count && 2 + (i + 1) * 4 <= size; ++i) {
        const UInt8* entry = bytes + 2 + i * 4;
        if (char(entry[2]) == key && entry[3] == m) {
            found = short(toolbox::LoadBE16(entry));
            break;
        }
    }
    // found is a copy, so the table can be released before the command runs; 0 stands for no
    // match.
    ReleaseResource(table);
    if (found)
        SimulateToolClick(found);
}

void CToolBarPane::InsertCmdButton(short cmd, short afterCmd, short icon, short type, short menuID, short)
{
    if (!itsToolSet)
        return;
    Prepare(true);
    button** after = FindListButton(afterCmd);
    Rect bounds = (**itsToolSet).buttonRect;
    button** b = NewButton(icon, cmd, &bounds, type);
    if (!b)
        return;
    if (menuID > 0)
        AttachButtonMenu(b, menuID);
    // currentTool is an index, which may no longer fit once a button is put into the list, so it
    // is cleared here and worked out again from currentToolCmd after the layout.
    if (button** current = GetButton((**itsToolSet).currentTool, (**itsToolSet).buttons))
        (**current).state = kButtonUp;
    (**itsToolSet).currentTool = 0;
    // An afterCmd with no button puts the new one last; after stays null only when the list is
    // empty.
    if (!after) {
        after = (**itsToolSet).buttons;
        while (after && (**after).next)
            after = (**after).next;
    }
    if (after) {
        (**b).next = (**after).next;
        (**after).next = b;
    } else {
        (**itsToolSet).buttons = b;
    }
    ++(**itsToolSet).buttonCount;
    ++(**itsToolSet).rows;
    // Has to run before ButtonIndex below, which relies on the new bounds.
    CalcButtonRects(itsToolSet);
    FitToGrid();
    if (button** selected = FindCommandButton(itsToolSet, short(currentToolCmd & 0xFFFF))) {
        (**selected).state = kButtonPressed;
        (**itsToolSet).currentTool = ButtonIndex(selected);
    }
    Refresh();
}

void CToolBarPane::RequestMenuUpdate(MenuRef menu, short menuID)
{
    if (menu) {
        // The request lives on the stack, so a receiver may use it only during the broadcast.
        ToolMenuRequest request { menu, menuID };
        BroadcastChange(kToolMenuRequest, &request);
    }
    // Receivers may have changed the port, so it is set afresh before control goes back to the
    // toolset.
    CView::ForceNextPrepare();
    Prepare(true);
}

void CToolBarPane::ReqMenuCallBackProc(void* pane, MenuRef menu, short menuID)
{
    if (pane && menuID > 0)
        static_cast<CToolBarPane*>(pane)->RequestMenuUpdate(menu, menuID);
}

void CToolBarPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // A key message packs two values: 0x01000053 is key 0x53 ('S') with modifiers 0x0100.
    long value = long(reinterpret_cast<intptr_t>(info));
    if (reason == kToolChange)
        SelectToolCmd(short(value & 0xFFFF));
    else if (reason == kToolKeyChange)
        KeySelect(char(value & 0xFF), short((value >> 16) & 0xFFFF));
    else
        CPane::ProviderChanged(provider, reason, info);
}

void CToolBarPane::DoClick(Point hitPt, short modifiers, long when)
{
    if (!itsToolSet || !IsViewEnabled())
        return;
    Prepare(true);
    long r = ClickInToolset(itsToolSet, hitPt, modifiers, when);
    if (button** clicked = GetButton((**itsToolSet).lastClicked, (**itsToolSet).buttons)) {
        gDialogZoomRect = GlobalRect((**clicked).bounds);
    }
    if (r == 0)
        return;
    currentToolCmd = r;
    if (r < 0) {
        // With dragging allowed, this bit starts a drag and no command is sent. Otherwise the
        // click goes on as usual, and the bit, moved down 20 places, reaches cmdModifiers as 4.
        if ((r & kControlResultBit) && allowDragging) {
            DragToolButton(hitPt);
            return;
        }
        cmdModifiers = short((r >> 20) & 0x407);
        gClicks = r & kToolDoubleClickResult ? 2 : 1;
        BroadcastChange(kToolChange, AsInfo(r));
        if (itsSupervisor)
            itsSupervisor->DoCommand(short(r & 0xFFFF));
    } else {
        cmdModifiers = 0;
        BroadcastChange(kToolMenuChange, AsInfo(r));
        if (itsSupervisor)
            itsSupervisor->DoCommand(-r);
    }
}

void CToolBarPane::DragToolButton(Point where)
{
    Prepare(true);
    Point global = where;
    LocalToGlobal(&global);
    if (!WaitMouseMoved(global))
        return;
    DragRef drag = nullptr;
    if (OSErr error = NewDrag(&drag))
        Failure(error, 0);
    // Frees the drag and the region on each way out of the method; region stays null until NewRgn,
    // so an earlier exit disposes of the drag alone.
    struct DragDisposer {
        DragRef drag;
        RgnHandle region = nullptr;
        ~DragDisposer()
        {
            if (region)
                DisposeRgn(region);
            DisposeDrag(drag);
        }
    } disposer { drag };
    button** b = GetButton((**itsToolSet).lastClicked, (**itsToolSet).buttons);
    if (!b)
        Failure(memFullErr, 0);
    // Four big-endian fields of two bytes fill bytes 0 to 7, and the last four bytes stay zero.
    UInt8 flavor[kButtonFlavorSize] = {};
    toolbox::StoreBE16(flavor, UInt16((**b).command));
    toolbox::StoreBE16(flavor + 2, UInt16((**b).iconID));
    toolbox::StoreBE16(flavor + 4, UInt16((**b).menuID));
    toolbox::StoreBE16(flavor + 6, UInt16((**b).type));
    if (OSErr error = AddDragItemFlavor(drag, 1, kButtonDragFlavor, flavor, Size(sizeof flavor), flavorSenderOnly))
        Failure(error, 0);
    Rect outline = GlobalRect((**b).bounds);
    disposer.region = NewRgn();
    RgnHandle inner = NewRgn();
    if (!disposer.region || !inner) {
        if (inner)
            DisposeRgn(inner);
        Failure(memFullErr, 0);
    }
    RectRgn(disposer.region, &outline);
    Rect inside = outline;
    InsetRect(&inside, 1, 1);
    RectRgn(inner, &inside);
    // Taking the inner rectangle away leaves a frame 1 pixel wide, the outline that follows the
    // mouse.
    DiffRgn(disposer.region, inner, disposer.region);
    DisposeRgn(inner);
    SetDragItemBounds(drag, 1, &outline);
    gLastMouseDown.where = global;
    TrackDrag(drag, &gLastMouseDown, disposer.region);
}
