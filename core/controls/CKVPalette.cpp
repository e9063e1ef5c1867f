/*
 * Implements a palette that sits as a pane in a dock, alone or tabbed with others, and can be
 * selected, dragged and restored to its place. The dock is its supervisor and the dock's pane its
 * enclosure; EnclosureChanged switches both together. GetFrameRgn builds the outline that drawing,
 * hit testing and the drag image share, so the three agree. A drag carries only an id, which
 * GetPaletteDragRecord turns back into the record on DragPalette's stack; the record's taken flag
 * decides whether DragPalette drops the palette itself. Click dispatch and drawing through DrawAll
 * run between PrepareResources and CleanUpResources, which have to stay paired.
 */
#include "controls/CKVPalette.h"

#include "controls/CDockPane.h"
#include "controls/CDockWindow.h"
#include "controls/CDocker.h"
#include "controls/CPaletteDock.h"
#include "controls/CPaletteDragReceiver.h"
#include "controls/CPaletteWindowSaver.h"
#include "foundation/Failure.h"
#include "foundation/PascalStrings.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/Controls.h"
#include "views/CControl.h"
#include "views/CDragMgrSender.h"

#include <algorithm>
#include <map>

namespace {

enum : short { kTitleFont = 1, kTitleSize = 10, kTitleBoxHeight = 13, kTitleTop = 3, kTabPadding = 10 };
enum : short { kBodyTop = 26, kBodyTopInZoomedDock = 27, kBodyTopInPlainDock = 4, kBodyInset = 3 };
enum : short { kTabStripWidth = 22, kBevelInset = 2 };
enum : OSErr { kNoSavedDock = -1 };

// The palette drags under way, by the id their 'dok!' flavour carries.
std::map<UInt32, PaletteDragRecord*>& DragRecords()
{
    static std::map<UInt32, PaletteDragRecord*> records;
    return records;
}

// Registers a drag record for the length of one drag.
class DragRecordEntry {
public:
    // Ids start at 1 and count up, so the id of a finished drag finds no record instead of a later
    // drag's, until the 32-bit counter wraps.
    explicit DragRecordEntry(PaletteDragRecord* record)
    {
        static UInt32 lastID = 0;
        id = ++lastID;
        DragRecords()[id] = record;
    }
    ~DragRecordEntry() { DragRecords().erase(id); }
    DragRecordEntry(const DragRecordEntry&) = delete;
    DragRecordEntry& operator=(const DragRecordEntry&) = delete;

    UInt32 id;
};

// The caller owns the string and has to release it with CFRelease.
CFStringRef MakeCFString(ConstStr255Param text)
{
    return CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
}

// The measure follows the current port's font, size and style, so these must be set before the
// call.
short ThemeTextWidth(ConstStr255Param text)
{
    CFStringRef string = MakeCFString(text);
    Point size { 0, 0 };
    GetThemeTextDimensions(string, kThemeCurrentPortFont, kThemeStateActive, false, &size, nullptr);
    CFRelease(string);
    return size.h;
}

// Cuts the text at its end to width pixels; true when it had to.
Boolean TruncateToWidth(Str255 text, short width)
{
    CFStringRef original = MakeCFString(text);
    CFMutableStringRef string = CFStringCreateMutableCopy(nullptr, 0, original);
    CFRelease(original);
    // The guard releases the copy on each way out, a failure of the truncation included.
    ScopeGuard release([string] { CFRelease(string); });
    Boolean truncated = false;
    FailIfOSErr(TruncateThemeText(string, kThemeCurrentPortFont, kThemeStateActive, width, truncEnd, &truncated));
    // A title that fits is left as it was and spared the conversion back from the CFString.
    if (truncated)
        CFStringGetPascalString(string, text, 256, kCFStringEncodingMacRoman);
    return truncated;
}

void AddRect(RgnHandle shape, const Rect& r)
{
    toolbox::OwnedRegion part;
    RectRgn(part.get(), &r);
    UnionRgn(shape, part.get(), shape);
}

void AddRoundRect(RgnHandle shape, const Rect& r, short corner)
{
    toolbox::OwnedRegion part;
    // Between OpenRgn and CloseRgn the frame is recorded and not drawn, which is how the rounded
    // outline becomes a region.
    OpenRgn();
    FrameRoundRect(&r, corner, corner);
    CloseRgn(part.get());
    UnionRgn(shape, part.get(), shape);
}

// The palette's resources prepared for the length of a scope, the current resource file restored after it.
class ResourcesInUse {
public:
    explicit ResourcesInUse(CKVPalette* palette)
        : palette(palette)
        , savedFile(CurResFile())
    {
        // The current file was noted in the initialiser, before this call, so whatever file
        // PrepareResources switches to, the destructor can go back.
        palette->PrepareResources();
    }
    ~ResourcesInUse()
    {
        palette->CleanUpResources();
        UseResFile(savedFile);
    }
    ResourcesInUse(const ResourcesInUse&) = delete;
    ResourcesInUse& operator=(const ResourcesInUse&) = delete;

private:
    CKVPalette* palette;
    short savedFile;
};

// Moves the controls of view and its subviews into window.
void ChangeMacPortFunc(CView* view, WindowRef window)
{
    // A Mac control belongs to a window and not to the view tree, so it has to be embedded again
    // under the new window's root control, made here if there is none. If that fails too, root
    // stays null and the control is left where it was, but the subviews are still visited.
    if (auto* control = dynamic_cast<CControl*>(view); control && control->GetMacControl()) {
        ControlRef root = nullptr;
        if (GetRootControl(window, &root) != noErr)
            CreateRootControl(window, &root);
        if (root)
            EmbedControl(control->GetMacControl(), root);
    }
    for (long n = 1; n <= view->CountSubviews(); ++n)
        ChangeMacPortFunc(view->GetNthSubview(n), window);
}

} // namespace

PaletteDragRecord* GetPaletteDragRecord(DragRef drag)
{
    DragAttributes attributes = 0;
    // The id means something only to the map of this process, so a drag from another application
    // is turned away before its data is read.
    if (GetDragAttributes(drag, &attributes) != noErr || !(attributes & kDragInsideSenderApplication))
        return nullptr;
    UInt8 bytes[4];
    Size size = 0;
    if (GetFlavorDataSize(drag, 1, kPaletteFlavour, &size) != noErr || size != Size(sizeof bytes))
        return nullptr;
    if (GetFlavorData(drag, 1, kPaletteFlavour, bytes, &size, 0) != noErr || size != Size(sizeof bytes))
        return nullptr;
    // Looking the id up, instead of carrying a pointer in the flavour, makes an unknown or
    // finished drag come out as null.
    auto found = DragRecords().find(toolbox::LoadBE32(bytes));
    return found == DragRecords().end() ? nullptr : found->second;
}

CKVPalette::CKVPalette(CPaletteDock* dock)
    : CPane(dock->GetDockPane(), dock, 0, 0, 0, 0, sizELASTIC, sizELASTIC)
    , iconID(0)
    , titleTabWidth(kMinTabWidth)
    , titleOffset(0)
    , placedBefore(false)
    , tabIndex(0)
    , dragOffset { 0, 0 }
    , wantsTrash(false)
    , wantsNew(false)
    , docked(false)
    , resourceUseCount(0)
    , signature('APPL')
    , title {}
    , flags(0)
{
    FitToEnclosure(true, true);
    // These are changes to the edges, with negative values pulling the bottom and right inwards:
    // the palette ends up 3 + 3 = 6 narrower and 26 + 3 = 29 lower in height than the fitted size.
    Rect delta { kBodyTop, kBodyInset, -kBodyInset, -kBodyInset };
    ChangeSize(&delta, false);
    dock->GetWindow()->Prepare(true);
    SetID(kPaletteViewID);
    SetWantsClicks(true);
}

CKVPalette::~CKVPalette() = default;

CPaletteDock* CKVPalette::GetDock() const
{
    // The cast is unchecked. It holds because the constructor and EnclosureChanged both set a
    // CPaletteDock as supervisor, and anything else that sets it must do the same.
    return static_cast<CPaletteDock*>(itsSupervisor);
}

void CKVPalette::ArrangeTitle(short)
{
    titleOffset = GetDock()->GetTabsVisible() ? kTabStripWidth : 0;
    Refresh();
}

short CKVPalette::GetTitleWidth()
{
    return titleTabWidth;
}

void CKVPalette::EnclosureChanged(CPaletteDock* dock)
{
    // A null dock changes nothing: the palette goes on pointing at its former dock and pane.
    if (!dock)
        return;
    itsSupervisor = dock;
    itsEnclosure = dock->GetDockPane();
    // This needs the new dock's window, and only subviews can bring Mac controls with them.
    if (CountSubviews() > 0)
        ChangeMacPortFunc(this, dock->GetWindow()->GetMacWindow());
    titleOffset = dock->GetTabsVisible() ? kTabStripWidth : 0;
    FitToEnclosure(true, true);
    short top = dock->GetDockPane()->DockZoomState() ? kBodyTopInZoomedDock : kBodyTopInPlainDock;
    Rect delta { top, kBodyInset, -kBodyInset, -kBodyInset };
    ChangeSize(&delta, false);
}

void CKVPalette::AdjustToTabs()
{
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (auto* pane = dynamic_cast<CPane*>(GetNthSubview(n)))
            pane->FitToEnclosure(true, true);
    }
}

Boolean CKVPalette::SideTabFits()
{
    auto* pane = dynamic_cast<CPane*>(itsEnclosure);
    if (!pane)
        return false;
    short paneWidth = 0;
    short paneHeight = 0;
    pane->GetLengths(&paneWidth, &paneHeight);
    // tabIndex counts from 0 and the division drops a part tab. If the pitch were 24, a pane 125
    // high would give 96 / 24 = 4, so indexes 0 to 3 fit. A pane of 29 or less has room for none.
    return tabIndex < (paneHeight - 29) / kSideTabPitch;
}

// The caller owns the region and disposes of it. It is empty for an undocked palette or an
// iconised dock, so hit testing then finds nothing. The top palette gets its body, title tab and
// side tab, the others just the side tab, and a side tab that does not fit is left out.
RgnHandle CKVPalette::GetFrameRgn()
{
    RgnHandle shape = NewRgn();
    if (!shape)
        Failure(memFullErr, 0);
    if (!docked || GetDock()->GetIconised())
        return shape;
    Boolean tabs = GetDock()->GetTabsVisible();
    Boolean sideTab = tabs && SideTabFits();
    short tabTop = short(kSideTabPitch * tabIndex);
    if (GetDock()->GetTopPalette(nullptr) == this) {
        Rect body { kTitleTabHeight, short(tabs ? kTabStripWidth : 0), height, width };
        AddRect(shape, body);
        Rect tab { 0, titleOffset, kTitleTabHeight, short(titleOffset + titleTabWidth) };
        AddRect(shape, tab);
        // The rounded end is centred on the tab's right edge and reaches 16 past it. With an
        // offset of 22 and a width of 60, the tab runs from 22 to 82 and its end from 66 to 98.
        Rect tabEnd { 0, short(titleOffset + titleTabWidth - 16), 32, short(titleOffset + titleTabWidth + 16) };
        AddRoundRect(shape, tabEnd, 16);
        if (sideTab)
            AddRoundRect(shape, Rect { tabTop, 0, short(tabTop + 23), kTabStripWidth }, 10);
    } else if (sideTab) {
        AddRoundRect(shape, Rect { tabTop, 0, short(tabTop + 23), 24 }, 10);
    }
    // The square fill from 8 to the strip's edge covers the rounding on the right up to there, so
    // the tab runs flush to the edge while its left corners stay round.
    if (sideTab)
        AddRect(shape, Rect { tabTop, 8, short(tabTop + 23), kTabStripWidth });
    return shape;
}

// Returns 3 outside the palette's shape, 4 in the body, 2 in the tab strip at the left and 1 in
// the title tab. The shape is tested first because the pane's rectangle also covers places where
// other palettes show their tabs.
short CKVPalette::GetMousePart(Point where)
{
    toolbox::OwnedRegion shape(GetFrameRgn());
    if (!PtInRgn(where, shape.get()))
        return 3;
    Rect body { kTitleTabHeight, short(GetDock()->GetTabsVisible() ? kTabStripWidth : 0), height, width };
    if (PtInRect(where, &body))
        return 4;
    return where.h < kTabStripWidth && GetDock()->GetTabsVisible() ? 2 : 1;
}

void CKVPalette::SetPaletteTitle(ConstStr255Param newTitle)
{
    CopyString(newTitle && newTitle[0] ? newTitle
                                       : reinterpret_cast<ConstStr255Param>("\x04"
                                                                            "****"),
        title);
    // The port has to be prepared and the title's font set before measuring, with the same
    // settings that DrawTitle uses, or the tab would not match its text.
    Prepare(true);
    TextFont(kTitleFont);
    TextSize(kTitleSize);
    TextFace(bold);
    short textWidth = ThemeTextWidth(title);
    titleTabWidth = std::clamp(short(textWidth + kTabPadding), short(kMinTabWidth), short(kMaxTabWidth));
    // A text 50 wide asks for a tab of 50 + 10 = 60, within the limits. Only a text wider than the
    // largest tab is cut, and the cut text replaces the title, so GetPaletteTitle and the
    // broadcast then give the shortened form.
    TruncateToWidth(title, titleTabWidth);
    TextFace(normal);
    if (docked && GetDock()->GetTopPalette(nullptr) == this) {
        Rect band { 0, 0, 17, width };
        RefreshRect(&band);
    }
    BroadcastChange(kTitleChanged, title);
    if (docked)
        GetDock()->GetDockPane()->UpdatePaletteMenu();
}

void CKVPalette::GetPaletteTitle(Str255 out)
{
    CopyString(title, out);
}

void CKVPalette::SetWantsServices(unsigned char trash, unsigned char newButton)
{
    wantsTrash = trash;
    wantsNew = newButton;
}

void CKVPalette::NewClicked()
{
    BroadcastChange(kNewClicked, nullptr);
}

void CKVPalette::TrashClicked()
{
}

Boolean CKVPalette::DragToTrash(RgnHandle region)
{
    CPaletteDragReceiver receiver(this);
    receiver.AddType(kPaneFlavour);
    CDragMgrSender sender;
    sender.AddFlavour(2, nullptr, kPaneFlavour, flavorSenderOnly);
    toolbox::OwnedRegion outline;
    toolbox::OwnedRegion inner;
    CopyRgn(region, outline.get());
    CopyRgn(region, inner.get());
    InsetRgn(inner.get(), 1, 1);
    // Taking the region shrunk by one pixel out of the whole leaves a one-pixel outline to drag.
    DiffRgn(outline.get(), inner.get(), outline.get());
    Point mouse;
    GetMouse(&mouse);
    sender.SetHitPoint(mouse);
    sender.AddRegion(outline.get());
    // The && keeps TookDrop from being asked before the drag has run; a drop that the receiver
    // took gives false.
    return sender.StartDrag() && !receiver.TookDrop();
}

// An undocked palette is handed to the docker. A docked one is restored from its saved record,
// marked to start as an icon, or shown now and selected. The first two of these return early after
// setting the dock's start-up flags, so they never reach ShowFloat below.
void CKVPalette::MakeAvailableToUser(unsigned char restore)
{
    CPaletteDock* dock = GetDock();
    if (!docked) {
        dock->GetDocker()->MakeAvailable(this);
        return;
    }
    // A window saver of another class gives null here and counts as having nothing saved.
    auto* saver = dynamic_cast<CPaletteWindowSaver*>(gWindowSaver);
    // Restored from the saved record of its dock; a palette that has none yet (the first run) is shown.
    if (restore && saver && saver->FindDockIDContainingSig(signature) != kNoSavedDock) {
        unsigned char iconised = false;
        unsigned char visible = false;
        saver->RestoreDockWindow(this, &iconised, &visible);
        // RestoreDockWindow is given the palette and may put it into another dock, so the dock is
        // fetched again before its fields are used.
        dock = GetDock();
        Point place = iconised ? dock->iconLocation : dock->normalLocation;
        dock->GetWindow()->Move(place.h, place.v);
        dock->showAtStartUp = visible;
        dock->iconiseAtStartUp = iconised;
        return;
    }
    if (restore && !shownAtFirstStart && dock->hidden && dock->GetDocker()->StartingUp()) {
        // Nothing saved of it yet, and start-up is still making palettes: it starts as an icon.
        dock->showAtStartUp = true;
        dock->iconiseAtStartUp = true;
        dock->placeIconAtStartUp = true;
        return;
    }
    if (dock->hidden) {
        // PlaceApart comes before the place is read, so that a location it changes is the one the
        // window moves to.
        dock->GetDocker()->PlaceApart(dock);
        Point place = dock->iconised ? dock->iconLocation : dock->normalLocation;
        dock->GetWindow()->Move(place.h, place.v);
        dock->GetWindow()->ShowFloat();
        dock->hidden = false;
        dock->shownOnce = true;
    }
    dock->GetWindow()->Select();
    if (dock->iconised)
        dock->IconiseWindow();
    dock->SelectPalette(this, false);
}

void CKVPalette::Iconised()
{
}

void CKVPalette::Deiconised()
{
}

void CKVPalette::KickedIn()
{
}

void CKVPalette::KickedOut()
{
}

void CKVPalette::PrepareResources()
{
    // A count, and not a flag, lets uses nest: drawing during a click takes it from 1 to 2 and
    // back. Each call needs its CleanUpResources.
    ++resourceUseCount;
}

void CKVPalette::CleanUpResources()
{
    --resourceUseCount;
}

void CKVPalette::SetIcon(short id)
{
    iconID = id;
}

// For an undocked palette location is left untouched, so the caller must set it beforehand. A
// hidden dock gives its remembered place; a shown one gives the window's real place and also
// stores it, as the icon's or the normal one.
void CKVPalette::GetWindowLocation(Point* location)
{
    if (!docked)
        return;
    CPaletteDock* dock = GetDock();
    if (dock->hidden) {
        *location = dock->iconised ? dock->iconLocation : dock->normalLocation;
        return;
    }
    Rect bounds;
    dock->GetWindow()->Prepare(true);
    SetOrigin(0, 0);
    dock->GetWindow()->GetBounds(&bounds);
    *location = Point { bounds.top, bounds.left };
    if (dock->iconised)
        dock->iconLocation = *location;
    else
        dock->normalLocation = *location;
    // SetOrigin changed the port behind the view system's back, so the next Prepare must not
    // assume that the port is still set up.
    CView::ForceNextPrepare();
}

void CKVPalette::SetWindowLocation(short h, short v)
{
    // Only the remembered place changes and the window does not move. A Point holds v first, hence
    // the swapped order.
    if (CPaletteDock* dock = GetDock())
        dock->normalLocation = Point { v, h };
}

Boolean CKVPalette::IsTopPalette()
{
    return false;
}

void CKVPalette::SetSignature(long sig)
{
    signature = sig;
}

long CKVPalette::GetSignature()
{
    return signature;
}

unsigned long CKVPalette::GetFlags()
{
    return flags;
}

void CKVPalette::SetFlags(unsigned long newFlags)
{
    flags = newFlags;
}

// Gives 0 over the trash, 1 over the new button and -1 over neither or without a dock pane. The
// point comes in window coordinates and is turned into the pane's own before the tests.
short CKVPalette::TestDragTarget(Point local)
{
    auto* pane = dynamic_cast<CDockPane*>(itsEnclosure);
    if (!pane)
        return -1;
    LongPt inPane;
    pane->WindToFrame(local, &inPane);
    Point where { short(inPane.v), short(inPane.h) };
    pane->Prepare(true);
    if (pane->TestTrashHilite(where))
        return 0;
    if (pane->TestNewButtonHilite(where))
        return 1;
    return -1;
}

void CKVPalette::GetInterior(LongRect* interior) const
{
    CPane::GetInterior(interior);
    // The title tab, the side strip and a one-pixel border are taken off. With tabs shown the left
    // edge moves in by 22 + 1 = 23, the right one by 1.
    interior->top += kTitleTabHeight;
    if (docked && GetDock()->GetTabsVisible())
        interior->left += kTabStripWidth;
    interior->top += 1;
    interior->left += 1;
    interior->bottom -= 1;
    interior->right -= 1;
}

void CKVPalette::DispatchClick(EventRecord* event)
{
    // The resources stay in use until the whole click is handled, including a drag started from
    // it.
    ResourcesInUse resources(this);
    CView::DispatchClick(event);
}

void CKVPalette::DoClick(Point hitPt, short modifiers, long when)
{
    CPaletteDock* dock = GetDock();
    short part = GetMousePart(hitPt);
    if (part == 1 || part == 2) {
        LongPt frame { hitPt.v, hitPt.h };
        FrameToWind(&frame, &dragOffset);
        // A true result ends the click here; the palette is dragged only when SelectPalette
        // returns false.
        if (dock->SelectPalette(this, false))
            return;
        DragPalette();
        return;
    }
    // A click outside the shape is passed on, to another palette of the pane or else to the pane
    // itself. A palette that takes it makes the same test in its own DoClick, so the click can
    // travel through overlapping palettes.
    if (part == 3) {
        CDockPane* pane = dock->GetDockPane();
        Point window;
        LongPt frame { hitPt.v, hitPt.h };
        FrameToWind(&frame, &window);
        long index = pane->GetSubviewList()->Offset(static_cast<CView*>(this));
        auto* before = index >= 1 ? dynamic_cast<CKVPalette*>(pane->GetNthSubview(index)) : nullptr;
        CPane* taker = before && !dock->GetIconised() ? static_cast<CPane*>(before) : static_cast<CPane*>(pane);
        taker->Prepare(true);
        LongPt inTaker;
        // The two frames have different origins, so the point goes from this frame to the window
        // and from there into the taker's frame.
        taker->WindToFrame(window, &inTaker);
        taker->DoClick(Point { short(inTaker.v), short(inTaker.h) }, modifiers, when);
        return;
    }
    CView::DoClick(hitPt, modifiers, when);
}

void CKVPalette::DragPalette()
{
    // The record can live on the stack because TrackDrag returns only when the drag is over, and
    // entry takes it out of the map on leaving.
    PaletteDragRecord record { this, false };
    DragRecordEntry entry(&record);
    DragRef drag = nullptr;
    FailIfOSErr(NewDrag(&drag));
    ScopeGuard disposeDrag([drag] { DisposeDrag(drag); });
    UInt8 id[4];
    toolbox::StoreBE32(id, entry.id);
    FailIfOSErr(AddDragItemFlavor(drag, 1, kPaletteFlavour, id, sizeof id, flavorSenderOnly));
    toolbox::OwnedRegion outline(GetFrameRgn());
    toolbox::OwnedRegion inner;
    Rect global;
    FrameToGlobalR(&frame, &global);
    // TrackDrag wants the outline in global coordinates, while GetFrameRgn works in the palette's
    // own.
    OffsetRgn(outline.get(), global.left, global.top);
    CopyRgn(outline.get(), inner.get());
    InsetRgn(inner.get(), kBevelInset, kBevelInset);
    DiffRgn(outline.get(), inner.get(), outline.get());
    // A drop that no receiver takes is still carried out below, so the outline must not fly back
    // as if the drag had failed.
    ChangeDragBehaviors(drag, 0, kDragBehaviorZoomBackAnimation);
    // DoClick gets no event record, so a mouse-down at the present time and place is made up for
    // TrackDrag.
    EventRecord press {};
    press.what = mouseDown;
    press.when = TickCount();
    GetGlobalMouse(&press.where);
    TrackDrag(drag, &press, outline.get());
    if (!record.taken) {
        Point drop {};
        GetDragMouse(drag, &drop, nullptr);
        GetDock()->DropPalette(drop, this);
    }
}

void CKVPalette::DispatchCursor(Point where, RgnHandle mouseRgn)
{
    CView::DispatchCursor(where, mouseRgn);
}

void CKVPalette::SetupThemeState()
{
    SetThemeBackground(kThemeBrushModelessDialogBackgroundActive, kThemeBrushModelessDialogBackgroundInactive);
}

void CKVPalette::Draw(const Rect*)
{
    CPaletteDock* dock = GetDock();
    if (!docked || dock->GetIconised())
        return;
    Boolean tabs = dock->GetTabsVisible();
    titleOffset = tabs ? kTabStripWidth : 0;
    toolbox::OwnedRegion shape(GetFrameRgn());
    Rect strip { 0, 0, height, short(tabs ? kTabStripWidth : 0) };
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    // The guard puts the clip back and undoes the theme pens on each way out of the drawing below.
    ScopeGuard restoreClip([savedClip] {
        SetClip(savedClip);
        DisposeRgn(savedClip);
        PenNormal();
    });
    if (dock->GetTopPalette(nullptr) == this) {
        // Beside the title tab the enclosure shows through: erase what a wider tab of an older title left there.
        Rect titleBand { 0, 0, short(kTitleTabHeight), width };
        toolbox::OwnedRegion besideTab;
        RectRgn(besideTab.get(), &titleBand);
        DiffRgn(besideTab.get(), shape.get(), besideTab.get());
        EraseRgn(besideTab.get());
        // With this flag the interior is cut out of the shape, so neither the erasing nor the clip
        // covers it. The frames below follow the cut shape and so also run around the hole.
        if (flags & kKeepInterior) {
            LongRect interior;
            GetInterior(&interior);
            Rect inside;
            FrameToQDR(&interior, &inside);
            toolbox::OwnedRegion hole;
            RectRgn(hole.get(), &inside);
            DiffRgn(shape.get(), hole.get(), shape.get());
        }
        // SetClip copies the region, so the shifts of shape below do not move the clip, and
        // shifted frames are cut off at the true outline.
        SetClip(shape.get());
        EraseRgn(shape.get());
        Rect bounds;
        GetRegionBounds(shape.get(), &bounds);
        Rect band { bounds.top, bounds.left, short(bounds.top + 22), bounds.right };
        EraseRect(&band);
        struct Bevel {
            short dh, dv;
            ThemeBrush pen;
        };
        const Bevel bevels[] = { { 1, 1, kThemeBrushButtonActiveLightHighlight },
            { -1, -1, kThemeBrushButtonActiveDarkShadow }, { 0, 0, kThemeBrushButtonFrameActive } };
        // The light frame, shifted by 1 down and right, shows inside the top and left edges, and
        // the dark one inside the bottom and right. The plain frame comes last, over both. Each
        // pass shifts the shape back, or the offsets would add up.
        for (const Bevel& bevel : bevels) {
            OffsetRgn(shape.get(), bevel.dh, bevel.dv);
            SetThemePen(bevel.pen, sBitDepth, sDeviceHasColor);
            FrameRgn(shape.get());
            OffsetRgn(shape.get(), short(-bevel.dh), short(-bevel.dv));
        }
        DrawTitle();
        SetThemePen(kThemeBrushButtonActiveDarkShadow, sBitDepth, sDeviceHasColor);
        MoveTo(short(titleOffset + 1), kTitleTabHeight);
        Line(short(titleTabWidth + 13), 0);
        SetThemePen(kThemeBrushButtonActiveDarkHighlight, sBitDepth, sDeviceHasColor);
        MoveTo(short(titleOffset + 1), kTitleTabHeight + 1);
        LineTo(short(width - 3), kTitleTabHeight + 1);
        if (tabs) {
            SetThemePen(kThemeBrushButtonFrameActive, sBitDepth, sDeviceHasColor);
            short tabTop = short(kSideTabPitch * tabIndex);
            MoveTo(4, short(tabTop + 21));
            Line(18, 0);
            MoveTo(3, short(tabTop + 20));
            Line(-1, 0);
        }
    } else {
        // The tab's shape is 24 wide and the strip 22, so the clip hides its right-hand frame line
        // and leaves that side open.
        ClipRect(&strip);
        EraseRgn(shape.get());
        SetThemePen(kThemeBrushButtonFrameActive, sBitDepth, sDeviceHasColor);
        FrameRgn(shape.get());
    }
    if (tabs && iconID != 0 && SideTabFits()) {
        short tabTop = short(kSideTabPitch * tabIndex);
        Rect icon { short(tabTop + 3), 3, short(tabTop + 19), 19 };
        PlotIconID(&icon, kAlignAbsoluteCenter, kTransformNone, iconID);
    }
}

void CKVPalette::DrawTitle()
{
    TextFont(kTitleFont);
    TextSize(kTitleSize);
    TextFace(bold);
    TextMode(srcOr);
    ForeColor(blackColor);
    short textWidth = ThemeTextWidth(title);
    // Centres the text on the tab and its rounded end, which adds 16, hence the 8. With an offset
    // of 22, a tab of 60 and a text of 50 the left edge is 22 + 30 - 25 + 8 = 35.
    short left = short(titleOffset + titleTabWidth / 2 - textWidth / 2 + 8);
    Rect box { kTitleTop, left, short(kTitleTop + kTitleBoxHeight), short(left + textWidth) };
    CFStringRef string = MakeCFString(title);
    DrawThemeTextBox(string, kThemeCurrentPortFont, GetThemeDrawState(), false, &box, 0, nullptr);
    CFRelease(string);
    TextFace(normal);
}

void CKVPalette::DrawAll(Rect* area)
{
    ResourcesInUse resources(this);
    CPaletteDock* dock = GetDock();
    // Only the top palette draws its subviews. The others call Draw directly for their side tab,
    // which skips CPane::DrawAll and is why they must prepare the port themselves.
    if (dock->GetTopPalette(nullptr) == this) {
        CPane::DrawAll(area);
    } else if (dock->GetTabsVisible()) {
        Rect tabOnly = *area;
        Rect window;
        FrameToWindR(&frame, &window);
        tabOnly.right = short(window.left + 25);
        Prepare(true);
        Draw(&tabOnly);
    }
}
