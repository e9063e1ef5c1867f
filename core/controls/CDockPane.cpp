/*
 * Runs the inside of a palette dock's window: the header with its trash, shrink, menu and triangle
 * widgets, the palettes held as subviews, and the small labelled icon the dock becomes when
 * iconised. Draw and CalcMenuHotSpot set the rectangles that DoClick later tests, so hits follow
 * what was last laid out. The track methods follow the mouse until it is released and report the
 * outcome, which DoClick passes to the supervising dock. Palette drags arrive through
 * ProviderChanged.
 */
#include "controls/CDockPane.h"

#include "controls/CButton.h"
#include "controls/CDockWindow.h"
#include "controls/CDocker.h"
#include "controls/CKVPalette.h"
#include "controls/CPaletteDock.h"
#include "controls/MUtils.h"
#include "controls/PaletteBackground.h"
#include "foundation/Failure.h"
#include "foundation/PascalStrings.h"
#include "foundation/QXSound.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CApplication.h"
#include "views/CDragMgrReceiver.h"
#include "views/CViewEnvironment.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include "views/ToolboxUtilities.h"

namespace {

enum : short { kTrashIcon = 167, kShrinkIcon = 168, kHotSpotSize = 16, kIconBox = 16 };
enum : short { kTabsHiddenCicn = 157, kPressedCicn = 158, kTabsShownCicn = 159 };
enum : short { kMenuSICN = 200, kMenuSICNIndex = 3, kHeaderBarDelta = 23, kHiliteBandTop = 24 };
enum : short { kEnterSound = 128, kNewButtonSound = 130, kLeaveSound = 131 };
enum : short { kNewButtonProcID = 8, kControlInside = 10 };
enum : UInt16 { kOptionKey = 0x0800 };
enum : CharParameter { kMenuMark = 0xA5 };
// A point outside the widgets, passed to the trash test to clear its highlight.
constexpr Point kNowhere { 32767, 32767 };

CKVPalette* AsPalette(CView* view)
{
    // The cast rests on the ID alone, so no view of another class may carry the palette ID.
    return view && view->GetID() == CKVPalette::kPaletteViewID ? static_cast<CKVPalette*>(view) : nullptr;
}

// The palette background pattern chosen in the preferences, or none.
PixPatHandle GetBackgroundPattern()
{
    SInt16 id = GetPaletteBackPatID();
    // GetPixPat makes a new pattern on each call, and the caller must dispose of it.
    return id != 0 ? GetPixPat(id) : nullptr;
}

// Plots the icon centred in r, selected or not.
void PlotIcon(const Rect& r, short iconID, Boolean selected)
{
    PlotIconID(&r, kAlignAbsoluteCenter, selected ? kTransformSelected : kTransformNone, iconID);
}

} // namespace

// ---- Item functions ----------------------------------------------------------------------------------

void CountPalettesFunc(CView* view, short* count)
{
    if (AsPalette(view))
        ++*count;
}

Boolean FindPalIndexFunc(CKVPalette* palette, long tabIndex)
{
    return palette->tabIndex == tabIndex;
}

void AdjPalTabsFunc(CKVPalette* palette)
{
    palette->AdjustToTabs();
}

void MovePalettesUpFunc(CPane* pane, long delta)
{
    pane->Offset(0, delta, false);
}

void PalUnionRgnFunc(CKVPalette* palette, RgnHandle region)
{
    RgnHandle shape = palette->GetFrameRgn();
    UnionRgn(region, shape, region);
    // The frame region is handed over to this function, which frees it once it is merged.
    DisposeRgn(shape);
}

// ---- The dock pane -----------------------------------------------------------------------------------

CDockPane::CDockPane(CView* window, CBureaucrat* dock)
    : CPane(window, dock, 0, 0, 0, 0, sizELASTIC, sizELASTIC)
    , trashIconID(kTrashIcon)
    , shrinkIconID(kShrinkIcon)
    , resizable(false)
    , trashEnabled(false)
    , trashRect { 0, 0, 0, 0 }
    , menuHotSpot { 0, 0, 0, 0 }
    , triangleRect { 6, 25, 17, 36 }
    , shrinkRect { 0, 0, 0, 0 }
    , paletteMenu(nullptr)
    , newButton(nullptr)
    , dragHilited(false)
    , itsDragReceiver(nullptr)
{
    SetID(kDockPaneID);
    FitToEnclFrame(true, true);
    SetWantsClicks(true);
    // Asks the dock whether its tabs are visible, so the supervisor must be set by now. It also
    // makes the palette menu.
    CalcMenuHotSpot();
    // The New button sits in a pane of its own, which ZoomDockWindow shows and hides to take the
    // button with it.
    auto* buttonPane = new CPane(this, this, 44, 23, 68, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
    buttonPane->SetWantsClicks(true);
    newButton = new CButton(40, 16, 2, 3,
        reinterpret_cast<ConstStr255Param>("\x03"
                                           "New"),
        true, kNewButtonProcID, buttonPane, dock);
    newButton->SetClickCmd(CPaletteDock::kNewCommand);
    newButton->AttachEnvironment(new CViewEnvironment(16));
    // The receiver reports drops back to this pane through ProviderChanged.
    itsDragReceiver = new CDragMgrReceiver(this);
    itsDragReceiver->AddType(kPaletteFlavour);
}

CDockPane::~CDockPane()
{
    delete itsDragReceiver;
    if (paletteMenu)
        DisposeMenu(paletteMenu);
}

CPaletteDock* CDockPane::GetDock() const
{
    // Unchecked: the supervisor given to the constructor has to be a CPaletteDock.
    return static_cast<CPaletteDock*>(itsSupervisor);
}

Boolean CDockPane::IsResizable()
{
    return resizable;
}

void CDockPane::SetIcons(short trash, short shrink)
{
    trashIconID = trash;
    shrinkIconID = shrink;
}

short CDockPane::CountPalettes()
{
    short count = 0;
    // Subviews are numbered from 1, and those that are not palettes, such as the pane of the New
    // button, are passed over.
    for (long n = 1; n <= CountSubviews(); ++n)
        CountPalettesFunc(GetNthSubview(n), &count);
    return count;
}

void CDockPane::AdjustToTabs()
{
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (CKVPalette* palette = AsPalette(GetNthSubview(n)))
            AdjPalTabsFunc(palette);
    }
}

void CDockPane::CalcFrameUnion(RgnHandle region)
{
    if (!region)
        return;
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (CKVPalette* palette = AsPalette(GetNthSubview(n)))
            PalUnionRgnFunc(palette, region);
    }
}

Boolean CDockPane::DockZoomState()
{
    auto* window = dynamic_cast<CDockWindow*>(GetWindow());
    return window && window->GetZoomState();
}

void CDockPane::SetWidgetsState(unsigned char trash, unsigned char newState)
{
    if (Boolean(trash) != trashEnabled) {
        trashEnabled = trash;
        Prepare(true);
        // Draw ignores the area it is given, so this repaints the whole header and not just the
        // trash.
        Draw(&trashRect);
    }
    newButton->SetEnabled(newState);
}

void CDockPane::CalcMenuHotSpot()
{
    short h = 5;
    short v = 5;
    if (GetDock()->GetTabsVisible()) {
        // With tabs visible the hot spot goes below the last tab, but no lower than fits the pane.
        // Were the pitch 20 and the height 229, firstFree would be 9: three palettes put the spot
        // at 29 + 60 = 89, twelve put it at 29 + 180 = 209, and its 16 pixels end at 225.
        short firstFree = short((height - 29) / CKVPalette::kSideTabPitch - 1);
        h = 6;
        v = short(29 + CKVPalette::kSideTabPitch * std::min(CountPalettes(), firstFree));
    }
    SetRect(&menuHotSpot, h, v, short(h + kHotSpotSize), short(v + kHotSpotSize));
    // The spot depends on the number of palettes and so does the menu, so both are renewed
    // together.
    UpdatePaletteMenu();
    RefreshRect(&menuHotSpot);
}

void CDockPane::UpdatePaletteMenu()
{
    // The menu is made once and kept until the destructor; later calls only refill it.
    if (!paletteMenu)
        paletteMenu = NewMenu(kPaletteMenuID,
            reinterpret_cast<ConstStr255Param>("\x06"
                                               "Unused"));
    if (!paletteMenu)
        return;
    while (CountMenuItems(paletteMenu) > 0)
        DeleteMenuItem(paletteMenu, 1);
    short count = CountPalettes();
    // Subviews need not be in tab order, so a placeholder is added for each palette first and then
    // item tabIndex + 1 gets the title. This needs tab indexes from 0 to count - 1.
    // SetMenuItemText also takes a title literally, where AppendMenu would read some characters as
    // formatting. A palette with an empty title keeps its placeholder.
    for (short n = 0; n < count; ++n)
        AppendMenu(paletteMenu,
            reinterpret_cast<ConstStr255Param>("\x04"
                                               "****"));
    for (long n = 1; n <= CountSubviews(); ++n) {
        CKVPalette* palette = AsPalette(GetNthSubview(n));
        if (palette && palette->title[0] > 0)
            SetMenuItemText(paletteMenu, short(palette->tabIndex + 1), palette->title);
    }
}

void CDockPane::SelectPaletteFromMenu(Point where)
{
    CKVPalette* top = GetDock()->GetTopPalette(nullptr);
    if (!paletteMenu || !top)
        return;
    (void)where;
    short current = short(top->tabIndex + 1);
    // The menu opens at the corner of the hot spot wherever in it the click fell, with the top
    // palette's item under the mouse.
    Point global { menuHotSpot.top, menuHotSpot.left };
    LocalToGlobal(&global);
    SetItemMark(paletteMenu, current, kMenuMark);
    // PopUpMenuSelect needs the menu in the menu list; -1 puts it there without showing it in the
    // menu bar. It is taken out again as soon as the choice is made.
    InsertMenu(paletteMenu, -1);
    SInt32 choice = PopUpMenuSelect(paletteMenu, global.v, global.h, current);
    SetItemMark(paletteMenu, current, 0);
    DeleteMenu(kPaletteMenuID);
    // The low word is the item number, 0 when nothing was chosen. Item 3 stands for tab index 2.
    short item = short(choice & 0xFFFF);
    if (item <= 0 || item == current)
        return;
    for (long n = 1; n <= CountSubviews(); ++n) {
        CKVPalette* palette = AsPalette(GetNthSubview(n));
        if (palette && FindPalIndexFunc(palette, item - 1)) {
            GetDock()->SelectPalette(palette, false);
            return;
        }
    }
}

// State 0 is tabs hidden, 1 pressed and 2 tabs shown; any other value is used directly as the ID
// of a colour icon. The icon is loaded and disposed of on each call.
void CDockPane::DrawTriangle(short state)
{
    short id = state;
    if (state == 0)
        id = kTabsHiddenCicn;
    else if (state == 1)
        id = kPressedCicn;
    else if (state == 2)
        id = kTabsShownCicn;
    CIconHandle icon = GetCIcon(id);
    if (!icon)
        return;
    EraseRect(&triangleRect);
    PlotCIconHandle(&triangleRect, kAlignAbsoluteCenter, kTransformNone, icon);
    DisposeCIcon(icon);
}

// Returns the tab visibility wanted after the click, not whether the triangle was hit: with tabs
// shown, letting go inside gives false and outside gives true. DoClick can therefore hand the
// result straight to SetTabsVisible.
Boolean CDockPane::TrackTriangle(Point where)
{
    Boolean shown = GetDock()->GetTabsVisible();
    short normal = shown ? 2 : 0;
    Boolean inside = PtInRect(where, &triangleRect);
    DrawTriangle(inside ? 1 : normal);
    while (StillDown()) {
        GetMouse(&where);
        Boolean now = PtInRect(where, &triangleRect);
        if (now != inside) {
            inside = now;
            DrawTriangle(inside ? 1 : normal);
        }
    }
    if (inside) {
        // Draws the icon of the state about to be set, the reverse of the present one.
        DrawTriangle(shown ? 0 : 2);
        return !shown;
    }
    DrawTriangle(normal);
    return shown;
}

// An icon of 0 tracks the mouse without drawing, which DoClick uses while the dock is iconised.
// Returns whether the button was let go inside shrinkRect.
Boolean CDockPane::TrackShrinkIcon(Point where, short icon)
{
    Boolean inside = PtInRect(where, &shrinkRect);
    if (icon && inside)
        PlotIcon(shrinkRect, icon, true);
    while (StillDown()) {
        GetMouse(&where);
        Boolean now = PtInRect(where, &shrinkRect);
        if (now != inside && icon)
            PlotIcon(shrinkRect, icon, now);
        inside = now;
    }
    if (inside && icon)
        PlotIcon(shrinkRect, icon, false);
    return inside;
}

Boolean CDockPane::TestTrashHilite(Point where)
{
    // Kept between calls so that icon and sound change only when the mouse crosses the edge. It is
    // shared by all dock panes, so tracking has to finish with a point outside, as TrackTrashIcon
    // does.
    static Boolean wasInside = false;
    Prepare(true);
    Boolean inside = PtInRect(where, &trashRect);
    if (wasInside && !inside) {
        PlotIcon(trashRect, trashIconID, false);
        PlaySoundRes(kLeaveSound);
    } else if (!wasInside && inside) {
        PlotIcon(trashRect, trashIconID, true);
        PlaySoundRes(kEnterSound);
    }
    wasInside = inside;
    return inside;
}

Boolean CDockPane::TrackTrashIcon(Point where)
{
    Boolean inside = TestTrashHilite(where);
    while (StillDown()) {
        GetMouse(&where);
        inside = TestTrashHilite(where);
    }
    // Clears the highlight and the remembered state; a release inside also plays the leaving
    // sound. The answer is already in inside, so this result is ignored.
    TestTrashHilite(kNowhere);
    return inside;
}

Boolean CDockPane::TestNewButtonHilite(Point where)
{
    static Boolean wasInside = false;
    LongPt frame { where.v, where.h };
    Point window;
    FrameToWind(&frame, &window);
    CView* view = this;
    // Goes down to the innermost view under the point, because the button lies inside a pane of
    // its own and not directly in this one.
    while (CView* inner = view->FindSubview(window))
        view = inner;
    Boolean inside = view == newButton;
    if (inside != wasInside) {
        newButton->Prepare(true);
        HiliteControl(newButton->GetMacControl(), inside ? kControlInside : 0);
        // The port is buffered, so without a flush the highlight might not appear until later.
        QDFlushPortBuffer(GetMacPort(), nullptr);
        newButton->Refresh();
        PlaySoundRes(inside ? kNewButtonSound : kLeaveSound);
    }
    wasInside = inside;
    return inside;
}

void CDockPane::ZoomDockWindow(unsigned char showBar)
{
    CPaletteDock* dock = GetDock();
    auto* window = static_cast<CDockWindow*>(GetWindow());
    // An iconised window has no header to add or remove; only the zoom state is flipped and the
    // dock opened, and showBar plays no part.
    if (dock->GetIconised()) {
        window->SetZoomState(!window->GetZoomState());
        dock->IconiseWindow();
        dock->AdjustSizeRect();
        return;
    }
    if (showBar)
        newButton->GetEnclosure()->Show();
    else
        newButton->GetEnclosure()->Hide();
    Prepare(true);
    Rect all { 0, 0, height, width };
    EraseRect(&all);
    CView::ForceNextPrepare();
    // Pane, window and palettes all change by the same 23 pixels. Showing the bar makes a pane 200
    // high 223 high and moves each palette down 23, which leaves room for the header above them;
    // hiding it reverses this.
    short delta = short(showBar ? kHeaderBarDelta : -kHeaderBarDelta);
    height = short(height + delta);
    LongRect aperture;
    window->GetAperture(&aperture);
    SizeWindow(window->GetMacWindow(), short(aperture.right - aperture.left),
        short(aperture.bottom - aperture.top + delta), true);
    // The height was set directly, so frame and aperture are worked out again before the palettes
    // move.
    CalcFrame();
    CalcAperture();
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (CKVPalette* palette = AsPalette(GetNthSubview(n)))
            MovePalettesUpFunc(palette, delta);
    }
    Refresh();
    dock->AdjustSizeRect();
}

void CDockPane::DockDragHilite(Point where)
{
    // Further calls during a drag leave the drawn frame alone; once it is drawn, only an h of
    // -32767 gets through and removes it.
    if (dragHilited && where.h != -32767)
        return;
    dragHilited = !dragHilited;
    Prepare(true);
    Rect band { short(DockZoomState() ? kHiliteBandTop : 0), 0, height, width };
    if (dragHilited) {
        RGBColor hilite;
        GetPortHiliteColor(nullptr, &hilite);
        RGBForeColor(&hilite);
        PenSize(2, 2);
        PenMode(patCopy);
        FrameRect(&band);
        PenNormal();
        ForeColor(blackColor);
        return;
    }
    toolbox::OwnedRegion ring;
    toolbox::OwnedRegion inner;
    RectRgn(ring.get(), &band);
    // The ring left after taking out the inset is 2 pixels wide, the same as the pen that drew the
    // frame, so the background is restored without touching the palettes inside.
    RectRgn(inner.get(), &band);
    InsetRgn(inner.get(), 2, 2);
    DiffRgn(ring.get(), inner.get(), ring.get());
    FillBackground(ring.get());
}

void CDockPane::FillBackground(RgnHandle rgn)
{
    if (PixPatHandle pattern = GetBackgroundPattern()) {
        FillCRgn(rgn, pattern);
        DisposePixPat(pattern);
    } else {
        EraseRgn(rgn);
    }
}

void CDockPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider != itsDragReceiver || reason != kDragReceived)
        return CPane::ProviderChanged(provider, reason, info);
    DragRef drag = static_cast<DragRef>(info);
    PaletteDragRecord* record = GetPaletteDragRecord(drag);
    if (!record || !record->palette)
        return;
    // A palette already in this dock is not dropped a second time, but its drag is still marked as
    // taken.
    if (!GetDock()->PaletteInDock(record->palette)) {
        Point mouse {};
        GetDragMouse(drag, &mouse, nullptr);
        GetDock()->DropPalette(mouse, record->palette);
    }
    record->taken = true;
}

void CDockPane::DoClick(Point hitPt, short modifiers, long)
{
    Prepare(true);
    CPaletteDock* dock = GetDock();
    // Draw paints the menu and the triangle only in an open dock with its header shown, so only
    // then are they tested.
    if (!dock->GetIconised() && DockZoomState()) {
        if (PtInRect(hitPt, &menuHotSpot)) {
            SelectPaletteFromMenu(hitPt);
            return;
        }
        if (PtInRect(hitPt, &triangleRect)) {
            dock->SetTabsVisible(TrackTriangle(hitPt));
            return;
        }
    }
    // trashRect and shrinkRect are empty until Draw sets them, and an empty rectangle contains no
    // point. While iconised, shrinkRect is the whole port.
    if (PtInRect(hitPt, &shrinkRect)) {
        CKVPalette* top = dock->GetTopPalette(nullptr);
        if (top)
            top->PrepareResources();
        // The top palette's resources stay prepared during tracking and are released at the end of
        // this block, also if an exception leaves it.
        ScopeGuard cleanUp([top] {
            if (top)
                top->CleanUpResources();
        });
        // An icon's label is not redrawn as a pressed icon.
        short icon = dock->GetIconised() ? 0 : shrinkIconID;
        if (TrackShrinkIcon(hitPt, icon)) {
            // With the Option key all docks follow this one: if it is open they are all iconised,
            // otherwise all opened.
            if (modifiers & kOptionKey)
                dock->GetDocker()->IconiseAll(!dock->GetIconised(), CDocker::kDefaultArrangement);
            else
                dock->IconiseWindow();
        }
    } else if (trashEnabled && PtInRect(hitPt, &trashRect)) {
        if (TrackTrashIcon(hitPt)) {
            // The trash rectangle is moved to screen coordinates before the command runs. If its
            // corner (40, 3) lands at (140, 103), the offset is 100 both ways.
            Rect global = trashRect;
            Point topLeft { global.top, global.left };
            LocalToGlobal(&topLeft);
            OffsetRect(&global, short(topLeft.h - global.left), short(topLeft.v - global.top));
            gDialogZoomRect = global;
            dock->DoCommand(CPaletteDock::kTrashCommand);
        }
    }
}

void CDockPane::AdjustCursor(Point, RgnHandle)
{
    InitCursor();
}

void CDockPane::SetupThemeState()
{
    CView::SetupThemeState();
    Rect area;
    FrameToWindR(&frame, &area);
    FailIfOSErr(ApplyThemeBackground(kThemeBackgroundPlacard, &area, GetThemeDrawState(), 32, true));
}

void CDockPane::Draw(const Rect*)
{
    CPaletteDock* dock = GetDock();
    // White serves the patch painted under the menu icon below, or the light edges of the iconised
    // dock.
    ForeColor(whiteColor);
    if (!dock->GetIconised()) {
        Rect bar { 0, 0, kHeaderHeight, width };
        DrawThemePlacard(&bar, IsActive() ? kThemeStateActive : kThemeStateInactive);
        if (DockZoomState()) {
            SetRect(&trashRect, 40, 3, 40 + kIconBox, 3 + kIconBox);
            PlotIconID(
                &trashRect, kAlignAbsoluteCenter, trashEnabled ? kTransformNone : kTransformDisabled, trashIconID);
            // Measured from the right edge, so it follows the width: 200 gives 180 to 196.
            SetRect(&shrinkRect, short(width - 20), 3, short(width - 20 + kIconBox), 3 + kIconBox);
            PlotIcon(shrinkRect, shrinkIconID, false);
            Rect spot { short(menuHotSpot.top), short(menuHotSpot.left + 1), short(menuHotSpot.bottom - 6),
                short(menuHotSpot.right - 2) };
            PaintRect(&spot);
            ForeColor(blackColor);
            DrawSICN(kMenuSICN, kMenuSICNIndex, Point { menuHotSpot.top, menuHotSpot.left });
            DrawTriangle(dock->GetTabsVisible() ? 2 : 0);
        }
        ForeColor(blackColor);
        return;
    }
    Rect port;
    GetPortBounds(GetMacPort(), &port);
    toolbox::OwnedRegion all;
    RectRgn(all.get(), &port);
    FillBackground(all.get());
    // The left and top edges are drawn in the white set above, the right and bottom in grey, which
    // makes the icon look raised.
    MoveTo(port.left, short(port.bottom - 1));
    LineTo(port.left, port.top);
    LineTo(short(port.right - 1), port.top);
    RGBColor back, grey { 0, 0, 0 };
    GetBackColor(&back);
    // GetGray replaces the black in grey with a colour midway between it and the background.
    GetGray(GetMainDevice(), &back, &grey);
    RGBForeColor(&grey);
    LineTo(short(port.right - 1), short(port.bottom - 1));
    LineTo(port.left, short(port.bottom - 1));
    ForeColor(blackColor);
    short iconLeft = short((port.left + port.right) / 2 - 16);
    // A click anywhere on the icon opens the dock again.
    shrinkRect = port;
    CKVPalette* top = dock->GetTopPalette(nullptr);
    if (!top)
        return;
    // The icon tells which palette it holds: its small icon above its name, or its name alone.
    Rect label { short(port.top + 2), short(port.left + 1), short(port.bottom - 1), short(port.right - 1) };
    if (top->iconID) {
        // The 16-pixel icon is centred: in a port from 0 to 64 iconLeft is 16 and the icon runs
        // from 24 to 40.
        Rect icon { short(port.top + 2), short(iconLeft + 8), short(port.top + 18), short(iconLeft + 24) };
        top->PrepareResources();
        PlotIcon(icon, top->iconID, false);
        top->CleanUpResources();
        label.top = short(icon.bottom + 1);
    }
    // Set before the label is drawn, since DrawIconLabel measures and draws in the port's current
    // font.
    TextFont(3);
    TextSize(9);
    TextFace(normal);
    DrawIconLabel(CBetterString(top->title), label);
}

// The name in as many centred lines as the box holds, broken between words; a word too long for a line, or the
// words left for the last line, end in an ellipsis.
void CDockPane::DrawIconLabel(const CBetterString& name, const Rect& box)
{
    // Splits at white space, so repeated spaces become one and an empty name draws nothing.
    std::istringstream words { std::string(name.View()) };
    std::vector<std::string> all { std::istream_iterator<std::string>(words), std::istream_iterator<std::string>() };
    const short width = short(box.right - box.left);
    const short lineHeight = 10;
    // A box 24 high holds two lines; one lower than 10 still gets one.
    const long lines = std::max(1, (box.bottom - box.top) / lineHeight);
    size_t next = 0;
    for (long line = 0; line < lines && next < all.size(); ++line) {
        // Each line takes a word without measuring it, so the loop moves on even when that word is
        // too wide.
        std::string text = all[next++];
        bool last = line + 1 == lines;
        while (next < all.size()) {
            std::string longer = text + " " + all[next];
            // The last line is not measured and gathers all the words left, which are then cut to
            // the width. If "Blue Green" is too wide for the first of two lines, that line is
            // "Blue" and the second starts with "Green".
            if (!last && MUtils::GetThemeTextWidth(CBetterString(longer.c_str()), kThemeCurrentPortFont, kThemeStateActive,
                             false, 0) > width)
                break;
            text = longer;
            ++next;
        }
        CBetterString shown = MUtils::GetTruncatedThemeText(
            CBetterString(text.c_str()), width, truncEnd, kThemeCurrentPortFont, kThemeStateActive);
        Rect row { short(box.top + line * lineHeight), box.left, short(box.top + (line + 1) * lineHeight), box.right };
        MUtils::DrawThemeText(shown, CRect(row), teCenter, kThemeCurrentPortFont, kThemeStateActive, false, false);
    }
}

void CDockPane::DrawAll(Rect* area)
{
    Prepare(true);
    TextFace(normal);
    TextSize(9);
    TextFont(3);
    CKVPalette* top = GetDock()->GetTopPalette(nullptr);
    if (top && !GetDock()->GetIconised()) {
        LongRect interior;
        top->GetInterior(&interior);
        Rect inside;
        top->FrameToWindR(&interior, &inside);
        Rect overlap;
        SectRect(area, &inside, &overlap);
        // An area wholly inside the top palette's interior needs neither background nor other
        // views, so that palette alone draws it.
        if (EqualRect(&overlap, area)) {
            top->DrawAll(area);
            return;
        }
    }
    Rect port;
    GetPortBounds(GetMacPort(), &port);
    if (DockZoomState())
        port.top = short(port.top + 24);
    toolbox::OwnedRegion background;
    toolbox::OwnedRegion shapes;
    RectRgn(background.get(), &port);
    CalcFrameUnion(shapes.get());
    // The palettes' shapes are cut out of the background, so filling it does not paint over them
    // before they are drawn. The header is left out through port.top above.
    DiffRgn(background.get(), shapes.get(), background.get());
    Prepare(true);
    FillBackground(background.get());
    CPane::DrawAll(area);
}
