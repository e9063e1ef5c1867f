/*
 * Runs the pane that fills a document window: a layer panorama in the middle, with tool bar, info
 * bar, data bar, rulers, scroll bars and two toggle boxes around it. The geometry rests on
 * toolbarWidth, infobarHeight, frameBorder and rulersShown: LayOut places the bars from them and
 * GetInterior derives the hole left for the image, on which drawing, clipping and centring depend.
 * A change therefore sets these values first, then lays out, then recentres through RecalPanorama,
 * then redraws. Clicks go to the toggles and the origin marker before the base class, and layer
 * broadcasts refresh the tool buttons, CLUT menu and data bar.
 */
#include "documents/C3DWindowFrame.h"

#include "controls/CToolBarPane.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CDataBarPane.h"
#include "documents/CInfoBarPane.h"
#include "documents/CLayerPanorama.h"
#include "documents/CRulerPane.h"
#include "foundation/Failure.h"
#include "foundation/LongCoordinates.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CImageEditTask.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/CPalEditHandler.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/ui/Appearance.h"
#include "views/CScrollBar.h"
#include "views/CSizeBox.h"
#include "views/CWindow.h"
#include "views/DrawingUtilities.h"
#include "views/PatternMenus.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>

namespace {

constexpr short kToolSetID = 128;
constexpr short kDataBarWidth = 252;
constexpr short kDataBarHeight = 15;
constexpr short kRulerInset = 18;
constexpr short kScrollStep = 8;
// Minimum window sizes with and without the bars.
constexpr short kMinWidthWithInfobar = 400;
constexpr short kMinHeightWithToolbar = 319;
constexpr short kMinBareSize = 90;
// Icons of the toggle buttons and the origin marker.
constexpr short kToggleShownIcon = 181;
constexpr short kToggleHiddenIcon = 179;
constexpr short kTogglePressedIcon = 180;
constexpr short kOriginMarkerSICN = 202;
// Where the dead area's fill comes from.
constexpr short kGeneralPrefsID = 128;
constexpr long kDeadPatternOffset = 26;
constexpr short kPatternListID = 128;
constexpr short kDeadPixPatID = 131;
// The CLUT tool's menu items and tables.
constexpr short kGreyItem = 1;
constexpr short kStandardItem = 2;
constexpr short kCustomItem = 4;
constexpr short kStandardClut = 8;
constexpr short kGreyClut = 40;
constexpr unsigned char kBullet = 0xA5;
constexpr short kImageEditsList = 150;
constexpr short kApplyPaletteItem = 7;
constexpr short kPenModeNotPatXor = 9;
constexpr short kPenModePatXor = 10;

const RGBColor kFrameBackColour { 0xEEEE, 0xEEEE, 0xEEEE };
const RGBColor kDeadColour { 0x7F7F, 0x7F7F, 0x7F7F };

// Moves and sizes a pane onto r, given in its enclosure's frame coordinates.
void PutPane(CPane* pane, const Rect& r)
{
    // Null panes are skipped, so LayOut can run while the bars are still unmade.
    if (!pane)
        return;
    LongRect now;
    pane->GetFrame(&now);
    pane->FrameToEnclR(&now);
    // Each edge carries its own change, so a move and a resize go through one call. A pane at top
    // 0, bottom 15 that is wanted at top 10, bottom 30 gets a top change of 10 and a bottom change
    // of 15.
    Rect delta { short(r.top - now.top), short(r.left - now.left), short(r.bottom - now.bottom),
        short(r.right - now.right) };
    if (delta.top != 0 || delta.left != 0 || delta.bottom != 0 || delta.right != 0)
        pane->ChangeSize(&delta, false);
}

void ShowPane(CPane* pane, Boolean show)
{
    if (!pane)
        return;
    if (show)
        pane->Show();
    else
        pane->Hide();
}

Rect ToRect(const LongRect& r)
{
    // Edges are cut to 16 bits, so the rectangle must already lie within QuickDraw's coordinate
    // range of -32768 to 32767.
    return Rect { short(r.top), short(r.left), short(r.bottom), short(r.right) };
}

// The bar's maximum and value on the old scale, carried over to a new maximum.
long RescaledPosition(long newMax, long oldValue, long oldMax)
{
    // A bar that had no range has no proportion to carry over, and dividing by its maximum would
    // fail. Otherwise value 100 of 400 becomes 125 of 500; the product is formed in long long
    // because it can outgrow a 32-bit long.
    if (oldMax <= 0)
        return 0;
    return long((long long)newMax * oldValue / oldMax);
}

} // namespace

C3DWindowFrame::C3DWindowFrame(CWindow* window, CBenchMainDocument* document)
    : CScrollPane()
    , frameBackColour(kFrameBackColour)
    , deadColour(kDeadColour)
    , frameBorder(4)
    , toolbarWidth(0)
    , toolbarHeight(0)
    , infobarHeight(0)
    , toolbarShown(true)
    , infobarShown(true)
    , rulersShown(false)
    , toolBar(nullptr)
    , dataBar(nullptr)
    , infoBar(nullptr)
    , hRuler(nullptr)
    , vRuler(nullptr)
    , origin { 0, 0 }
    , palEditHandler(nullptr)
    , itsDocument(document)
{
    LongRect area {};
    window->GetInterior(&area);
    IScrollPane(window, window, short(area.right - area.left), short(area.bottom - area.top), 0, 0, sizELASTIC,
        sizELASTIC, true, true, true);
    palEditHandler = new CPalEditHandler();
    // The destructor does not run when a constructor throws, so this guard frees the handler if a
    // later step fails. It is dismissed once nothing more can go wrong here.
    ScopeGuard dropHandler([this] {
        delete palEditHandler;
        palEditHandler = nullptr;
    });
    Boolean infobarWanted = true, toolbarWanted = true;
    // Read before MakeDecorations, which needs rulersShown to be settled. The two bar wishes are
    // kept aside instead, because both bars are first built as shown and then hidden through the
    // same toggles the user works.
    ReadWindowPrefs(&infobarWanted, &toolbarWanted);
    FitToEnclosure(true, true);
    Prepare(true);
    MakeDecorations(document);
    if (!infobarWanted)
        ShowHideInfobar();
    if (!toolbarWanted)
        ShowHideToolbar();
    gClicks = 0;
    toolBar->SelectToolCmd(kFirstSelectionTool);
    UpdateClutTool(GetLayerPanorama()->GetLayerManager());
    UpdateMinimumSize();
    dropHandler.Dismiss();
}

C3DWindowFrame::~C3DWindowFrame()
{
    delete palEditHandler;
}

void C3DWindowFrame::ReadWindowPrefs(Boolean* infobar, Boolean* toolbar)
{
    // Without a stored record the caller's defaults stand. Each field has its own length check, so
    // a short record still sets what it holds: 2 bytes give both bars but leave rulersShown alone,
    // which needs bytes 10 and 11.
    Handle prefs = GetDescribedPref(kWindowPrefDescriptor, kUserPrefLevel);
    if (!prefs)
        return;
    ScopeGuard release([prefs] { DisposeHandle(prefs); });
    Size size = GetHandleSize(prefs);
    const auto* bytes = reinterpret_cast<const UInt8*>(*prefs);
    if (size >= 12)
        rulersShown = toolbox::LoadHost16(bytes + 10) != 0;
    if (size >= 1)
        *infobar = bytes[0] != 0;
    if (size >= 2)
        *toolbar = bytes[1] != 0;
}

void C3DWindowFrame::MakeDecorations(CBenchMainDocument* document)
{
    // The tool bar comes first because its lengths and the button height in its tool set give
    // toolbarWidth, toolbarHeight and infobarHeight, which the info bar's size and LayOut use.
    toolBar = new CToolBarPane(this, document, kToolSetID);
    short barWidth, barHeight;
    toolBar->GetLengths(&barWidth, &barHeight);
    toolbarWidth = short(barWidth + 1);
    toolbarHeight = barHeight;
    const Rect& button = (**toolBar->GetToolSet()).buttonRect;
    infobarHeight = short(button.bottom - button.top);
    if (MenuRef clutMenu = toolBar->GetButtonMenu(kClutTool))
        palEditHandler->MakePEMenu(clutMenu);

    dataBar = new CDataBarPane(this, document, kDataBarWidth, kDataBarHeight);
    infoBar = new CInfoBarPane(this, this, short(width - toolbarWidth - 13), short(infobarHeight + 1));
    hRuler = new CRulerPane(this, this, 1, CRulerPane::kThickness, 0, 0, false);
    vRuler = new CRulerPane(this, this, CRulerPane::kThickness, 1, 0, 0, true);
    LayOut();

    auto* panorama = new CLayerPanorama(this, document, 1, 1);
    // Installs the panorama unless its construction has already tied it to this pane.
    if (panorama->GetScrollPane() != this)
        InstallPanorama(panorama);
    SetSteps(kScrollStep, kScrollStep);
    panorama->FitToEnclosure(true, true);
    panorama->DependUpon(toolBar);
    infoBar->DependUpon(panorama);
    toolBar->DependUpon(panorama);
    if (document)
        toolBar->DependUpon(document);
    // Brings the layer manager's broadcasts to ProviderChanged, which compares the provider with
    // this manager before it touches the tool buttons.
    DependUpon(panorama->GetLayerManager());

    CentrePanoramaProperly(false, false);
    hRuler->SetPanorama(panorama);
    vRuler->SetPanorama(panorama);
    ShowPane(hRuler, rulersShown);
    ShowPane(vRuler, rulersShown);
    if (rulersShown)
        panorama->FitToEnclosure(true, true);
}

CLayerPanorama* C3DWindowFrame::GetLayerPanorama() const
{
    return static_cast<CLayerPanorama*>(itsPanorama);
}

// ---- Geometry ------------------------------------------------------------------------------------------------

void C3DWindowFrame::LayOut()
{
    // Neighbours overlap by a pixel so that their borders coincide. With tw = 60 the data bar
    // spans 76 to 328 and the horizontal scroll bar starts at 327; the 16 pixels from 60 to 76 are
    // left for the tool bar toggle.
    const short w = width, h = height;
    const short tw = toolbarWidth, ih = infobarHeight, fb = frameBorder;
    PutPane(infoBar, Rect { -1, short(tw - 1), short(ih), short(w - 14) });
    PutPane(dataBar, Rect { short(h - 14), short(tw + 16), short(h + 1), short(tw + 16 + kDataBarWidth) });
    PutPane(itsHorizSBar, Rect { short(h - 15), short(tw + 267), short(h + 1), short(w - 14) });
    PutPane(itsVertSBar, Rect { short(ih - 1), short(w - 15), short(h - 14), short(w + 1) });
    PutPane(itsSizeBox, Rect { short(h - 15), short(w - 15), short(h + 1), short(w + 1) });
    // In a small window this can fall to zero or below, so the rulers are kept at least one pixel
    // long to avoid an inverted rectangle. With w = 500, fb = 4 and tw = 60 the length is 399,
    // from 83 to 482.
    short rulerLength = short(w - 2 * fb - tw - 33);
    PutPane(hRuler,
        Rect { short(ih + 2), short(tw + fb + 19), short(ih + 2 + CRulerPane::kThickness),
            short(tw + fb + 19 + std::max<short>(rulerLength, 1)) });
    rulerLength = short(h - 2 * fb - ih - 33);
    PutPane(vRuler,
        Rect { short(ih + fb + 19), short(tw + 2), short(ih + fb + 19 + std::max<short>(rulerLength, 1)),
            short(tw + 2 + CRulerPane::kThickness) });
    // Comes last, after the widths and heights that GetInterior reads have been settled.
    if (itsPanorama)
        itsPanorama->FitToEnclosure(true, true);
}

// The area left for the image, in frame coordinates. With toolbarWidth 60, infobarHeight 24 and
// frameBorder 4 the base interior loses 65 on the left, 29 at the top and 5 on the other two
// sides; visible rulers take 18 more on the left and top.
void C3DWindowFrame::GetInterior(LongRect* interior) const
{
    CScrollPane::GetInterior(interior);
    interior->left += toolbarWidth + frameBorder + 1;
    interior->top += infobarHeight + frameBorder + 1;
    interior->right -= frameBorder + 1;
    interior->bottom -= frameBorder + 1;
    if (rulersShown) {
        interior->left += kRulerInset;
        interior->top += kRulerInset;
    }
}

// A 16 by 16 box in the top right corner. It does not depend on infobarHeight, so it stays put
// when the info bar is hidden and can bring it back.
void C3DWindowFrame::GetInfobarToggleBox(Rect* box) const
{
    *box = Rect { short(frame.top + 4), short(frame.right - 15), short(frame.top + 20), short(frame.right + 1) };
}

// The box starts where the tool bar ends, so hiding the tool bar moves it to the left edge:
// toolbarWidth 0 gives 0 to 16.
void C3DWindowFrame::GetToolbarToggleBox(Rect* box) const
{
    *box = Rect { short(frame.bottom - 16), toolbarWidth, short(frame.bottom), short(toolbarWidth + 16) };
}

// The corner where the two rulers meet. DoClick tests it only while the rulers are shown, since
// the image takes this space otherwise.
void C3DWindowFrame::GetOriginMarkerBox(Rect* box) const
{
    short top = short(frameBorder + infobarHeight), left = short(frameBorder + toolbarWidth);
    *box = Rect { top, left, short(top + 15), short(left + 15) };
}

void C3DWindowFrame::GetPanoramaVisFrame(Rect* visible)
{
    *visible = Rect { 0, 0, 0, 0 };
    // Without a panorama the result stays the empty rectangle.
    if (!itsPanorama)
        return;
    LongRect interior;
    GetInterior(&interior);
    long hPosition, vPosition, hPixels, vPixels;
    itsPanorama->GetFramePosition(&hPosition, &vPosition);
    itsPanorama->GetPixelExtent(&hPixels, &vPixels);
    // The whole image in frame coordinates, including parts scrolled out of the interior. With the
    // interior at 65, a position of 40 puts the left edge at 25, and a centred image at position
    // -30 puts it at 95. The far edges are capped at 32767 because a large image would otherwise
    // wrap to a negative coordinate.
    short top = short(interior.top - vPosition), left = short(interior.left - hPosition);
    *visible = Rect { top, left, short(std::min(top + vPixels, 32767L)), short(std::min(left + hPixels, 32767L)) };
}

// The part of the interior that the image does not cover. The caller owns the region and must
// dispose of it; null means there is no panorama. The region is empty when the image fills the
// interior.
RgnHandle C3DWindowFrame::GetDeadRegion()
{
    if (!itsPanorama)
        return nullptr;
    LongRect interior;
    GetInterior(&interior);
    Rect interiorRect = ToRect(interior), visible;
    GetPanoramaVisFrame(&visible);
    RgnHandle dead = NewRgn();
    RgnHandle image = NewRgn();
    if (!dead || !image) {
        DisposeRgn(dead);
        DisposeRgn(image);
        Failure(memFullErr, 0);
    }
    RectRgn(dead, &interiorRect);
    RectRgn(image, &visible);
    DiffRgn(dead, image, dead);
    DisposeRgn(image);
    return dead;
}

// Sets the caller's region to the frame minus the interior, which Draw uses as a clip so that the
// surround never paints over the image.
void C3DWindowFrame::Get3DFrameRgn(RgnHandle rgn)
{
    LongRect interior;
    GetInterior(&interior);
    Rect whole { 0, 0, height, width }, inside = ToRect(interior);
    RgnHandle hole = NewRgn();
    FailIfNull(hole);
    RectRgn(rgn, &whole);
    RectRgn(hole, &inside);
    DiffRgn(rgn, hole, rgn);
    DisposeRgn(hole);
}

void C3DWindowFrame::BestDataSize(Rect* size)
{
    Rect visible;
    GetPanoramaVisFrame(&visible);
    // The scroll position cancels out, as it shifts both edges alike. An image 600 wide with
    // toolbarWidth 60 and frameBorder 4 gains 66 on the left and 21 on the right, 687 in all; the
    // rulers add 18 more.
    short extra = rulersShown ? short(20) : short(2);
    visible.left = short(visible.left - (toolbarWidth + frameBorder + extra));
    visible.top = short(visible.top - (infobarHeight + frameBorder + extra));
    visible.right = short(visible.right + frameBorder + 17);
    visible.bottom = short(visible.bottom + frameBorder + 17);
    // With the corner at 0, 0 the right and bottom edges are the width and height, so the minimums
    // can be applied to them directly.
    OffsetRect(&visible, short(-visible.left), short(-visible.top));
    visible.right = std::max(visible.right, infobarShown ? kMinWidthWithInfobar : kMinBareSize);
    visible.bottom = std::max(visible.bottom, toolbarShown ? kMinHeightWithToolbar : kMinBareSize);
    *size = visible;
}

void C3DWindowFrame::UpdateMinimumSize()
{
    CWindow* window = GetWindow();
    if (!window)
        return;
    Rect limits;
    // The left and top of the size rectangle hold the smallest width and height; right and bottom,
    // the largest, are kept as read. The info bar governs the width and the tool bar the height,
    // as in BestDataSize, so the two must change together.
    window->GetSizeRect(&limits);
    limits.left = infobarShown ? kMinWidthWithInfobar : kMinBareSize;
    limits.top = toolbarShown ? kMinHeightWithToolbar : kMinBareSize;
    window->SetSizeRect(&limits);
}

void C3DWindowFrame::ChangeSize(const Rect* delta, Boolean)
{
    Prepare(true);
    // The lambda reads width and height when it is called. Run before and after the resize, it
    // refreshes both the strips the scroll bars and size box leave and those they move to.
    auto strips = [this] {
        Rect bottom { short(height - 21), 0, height, width };
        Rect right { 0, short(width - 21), height, width };
        RefreshRect(&bottom);
        RefreshRect(&right);
    };
    strips();
    CScrollPane::ChangeSize(delta, false);
    // Must follow the base class call, which brings width and height up to date.
    LayOut();
    RecalPanorama();
    strips();
}

// ---- Scrolling and centring ----------------------------------------------------------------------------------

void C3DWindowFrame::IsPanoramaCentred(Boolean* h, Boolean* v)
{
    *h = *v = false;
    if (!itsPanorama)
        return;
    long hExtentNow, vExtentNow;
    short hSpanNow, vSpanNow;
    // An axis counts as centred when the whole extent fits the span, an exact fit included.
    // DragScroll uses the answer to keep that axis still.
    itsPanorama->GetExtent(&hExtentNow, &vExtentNow);
    itsPanorama->GetFrameSpan(&hSpanNow, &vSpanNow);
    *h = hSpanNow >= hExtentNow;
    *v = vSpanNow >= vExtentNow;
}

// Recomputes the scroll position after the image or the interior has changed size, and ignores
// both arguments. An axis that fits is centred; one that does not keeps its relative place on the
// scroll bar.
void C3DWindowFrame::CentrePanoramaProperly(Boolean, Boolean)
{
    if (!itsPanorama)
        return;
    long hExtentNow, vExtentNow, hPosition, vPosition;
    short hSpanNow, vSpanNow;
    itsPanorama->GetExtent(&hExtentNow, &vExtentNow);
    itsPanorama->GetFrameSpan(&hSpanNow, &vSpanNow);
    itsPanorama->GetFramePosition(&hPosition, &vPosition);
    // The bars' old scale, before the new extent is applied to them.
    auto newPosition = [](CScrollBar* bar, long extent, short span, long position) {
        long room = std::max(extent - span, 0L);
        // The image fits, so it is centred with a zero or negative position: extent 100 in span
        // 200 gives -50, which starts the image 50 in from the edge. The shift rounds odd
        // differences down, so -99 also gives -50.
        if (room == 0)
            return (extent - span) >> 1;
        long oldMax = bar ? bar->GetMaxValue() : 0;
        long oldValue = bar ? bar->GetValue() : 0;
        // A negative position means this axis was centred until now, so the bar's value says
        // nothing useful and scrolling starts at the beginning.
        if (position < 0)
            oldValue = 0;
        return std::min(RescaledPosition(room, oldValue, oldMax), room);
    };
    LongPt target;
    target.h = newPosition(itsHorizSBar, hExtentNow, hSpanNow, hPosition);
    target.v = newPosition(itsVertSBar, vExtentNow, vSpanNow, vPosition);
    LongRect panoramaBounds;
    itsPanorama->GetBounds(&panoramaBounds);
    // The positions count from the panorama's own top left corner, while ScrollTo takes its
    // coordinates, so the bounds are added here and taken off again in the comparison below.
    target.h += panoramaBounds.left;
    target.v += panoramaBounds.top;
    itsPanorama->ScrollTo(&target, false);
    // The bars' maximums may change only now, since newPosition needed the old ones to work out
    // the proportions.
    AdjustScrollMax();
    Calibrate();
    if (target.h - panoramaBounds.left != hPosition || target.v - panoramaBounds.top != vPosition) {
        LongRect interior;
        GetInterior(&interior);
        RefreshLongRect(&interior);
    }
}

void C3DWindowFrame::RecalPanorama()
{
    if (itsPanorama)
        CentrePanoramaProperly(false, false);
    if (rulersShown) {
        Point p;
        // A true answer also means that both rulers exist, so they need no check of their own.
        // This runs after the centring, which can move the origin within the frame.
        if (OriginInFrame(&p)) {
            hRuler->SetLocalPixelOrigin(p);
            vRuler->SetLocalPixelOrigin(p);
            hRuler->Refresh();
            vRuler->Refresh();
        }
    }
    if (dataBar)
        dataBar->Refresh();
}

void C3DWindowFrame::PostScroll()
{
}

void C3DWindowFrame::DoScroll(long hDelta, long vDelta)
{
    DoRulerOffset(hDelta, vDelta);
    CScrollPane::DoScroll(hDelta, vDelta);
}

void C3DWindowFrame::DoRulerOffset(long dh, long dv)
{
    if (!rulersShown || !hRuler || !vRuler)
        return;
    RGBColor savedBack;
    GetBackColor(&savedBack);
    RGBBackColor(&frameBackColour);
    hRuler->OffsetRuler(short(dh), short(dv));
    vRuler->OffsetRuler(short(dh), short(dv));
    RGBBackColor(&savedBack);
}

// Cuts a drag step so that the position stays between 0 and maxPosition. A step of -30 from
// position 20 becomes -20, and 50 from 480 with a maximum of 500 becomes 20; a position already
// out of range gives 0, not a jump back.
long C3DWindowFrame::LimitDragStep(long delta, long position, long maxPosition, Boolean fits) const
{
    if (fits)
        return 0;
    if (delta < 0)
        return std::max(delta, -std::max(position, 0L));
    return std::min(delta, std::max(maxPosition - position, 0L));
}

void C3DWindowFrame::DragScroll(Point)
{
    if (!itsPanorama)
        return;
    Prepare(true);
    Boolean hFits, vFits;
    IsPanoramaCentred(&hFits, &vFits);
    Point last;
    GetMouse(&last);
    while (StillDown()) {
        Point now;
        GetMouse(&now);
        long hExtentNow, vExtentNow, hPosition, vPosition;
        short hSpanNow, vSpanNow;
        itsPanorama->GetExtent(&hExtentNow, &vExtentNow);
        itsPanorama->GetFrameSpan(&hSpanNow, &vSpanNow);
        itsPanorama->GetFramePosition(&hPosition, &vPosition);
        // Old minus new makes the image follow the hand: moving the mouse from 100 to 90 scrolls
        // by +10.
        long dh = LimitDragStep(long(last.h) - now.h, hPosition, hExtentNow - hSpanNow, hFits);
        long dv = LimitDragStep(long(last.v) - now.v, vPosition, vExtentNow - vSpanNow, vFits);
        // Taken over even when the step was cut, so movement past the edge is not saved up and the
        // image answers at once when the hand turns back.
        last = now;
        if (dh != 0 || dv != 0) {
            DoScroll(dh, dv);
            Calibrate();
            Prepare(true);
        }
    }
    PostScroll();
}

// ---- Showing and hiding --------------------------------------------------------------------------------------

void C3DWindowFrame::AfterShowHide()
{
    // The callers have already changed the bar's size and visibility, which the layout and the
    // centring read. The new minimum size is set last.
    LayOut();
    RecalPanorama();
    Refresh();
    UpdateInterior();
    UpdateMinimumSize();
}

void C3DWindowFrame::ShowHideInfobar()
{
    infobarShown = !infobarShown;
    const Rect& button = (**toolBar->GetToolSet()).buttonRect;
    // A height of 0 gives the space back through LayOut and GetInterior. The shown height is read
    // again from the tool set, as the old value is lost on hiding.
    infobarHeight = infobarShown ? short(button.bottom - button.top) : short(0);
    ShowPane(infoBar, infobarShown);
    AfterShowHide();
}

void C3DWindowFrame::ShowHideToolbar()
{
    toolbarShown = !toolbarShown;
    short barWidth, barHeight;
    toolBar->GetLengths(&barWidth, &barHeight);
    toolbarWidth = toolbarShown ? short(barWidth + 1) : short(0);
    ShowPane(toolBar, toolbarShown);
    AfterShowHide();
}

void C3DWindowFrame::ShowHideRulers()
{
    rulersShown = !rulersShown;
    if (hRuler && vRuler) {
        ShowPane(hRuler, rulersShown);
        ShowPane(vRuler, rulersShown);
    }
    // GetInterior has just gained or lost the ruler inset, so the panorama must be fitted again
    // before it is recentred. The bars and the minimum size do not depend on the rulers, so
    // AfterShowHide is not needed.
    if (itsPanorama)
        itsPanorama->FitToEnclosure(true, true);
    RecalPanorama();
    Refresh();
}

void C3DWindowFrame::UpdateInterior()
{
    if (!ReallyVisible() || !GetMacWindow())
        return;
    LongRect interior;
    GetInterior(&interior);
    Rect area;
    FrameToWindR(&interior, &area);
    Prepare(true);
    DrawAll(&area);
    // The area has just been drawn, so it is taken out of the update region to keep the next
    // update event from drawing it again.
    ValidWindowRect(GetMacWindow(), &area);
}

// ---- The ruler origin ----------------------------------------------------------------------------------------

void C3DWindowFrame::GetOrigin(Point* imagePoint)
{
    *imagePoint = origin;
}

// Takes the origin from image to panorama to frame coordinates. When it returns false, because the
// panorama or a ruler is absent, framePoint is left untouched.
Boolean C3DWindowFrame::OriginInFrame(Point* framePoint)
{
    auto* panorama = GetLayerPanorama();
    if (!panorama || !hRuler || !vRuler)
        return false;
    Point viewPoint = origin;
    panorama->MapPointFromImage(&viewPoint);
    LongPt p { viewPoint.v, viewPoint.h };
    panorama->FrameToEncl(&p);
    *framePoint = Point { short(p.v), short(p.h) };
    return true;
}

void C3DWindowFrame::SetOrigin(Point imagePoint)
{
    // Kept even while the rulers are hidden; RecalPanorama hands it to them when they are next
    // shown.
    origin = imagePoint;
    Point p;
    if (rulersShown && OriginInFrame(&p)) {
        hRuler->SetLocalPixelOrigin(p);
        vRuler->SetLocalPixelOrigin(p);
        hRuler->Refresh();
        vRuler->Refresh();
    }
}

void C3DWindowFrame::DragOriginMarker(Point)
{
    auto* panorama = GetLayerPanorama();
    if (!rulersShown || !hRuler || !vRuler || !panorama)
        return;
    Prepare(true);
    PortStateSaver state;
    LongRect interiorLong;
    GetInterior(&interiorLong);
    Rect interior = ToRect(interiorLong);
    ClipRect(&interior);
    PenNormal();
    PenMode(kPenModePatXor);
    PenPat(QDGetGray());
    // Draws in exclusive-or mode, so a second call at the same point erases the first. The calls
    // must stay paired, with the same clip and pen, or traces remain on the image.
    auto crosshair = [&interior](Point p) {
        MoveTo(interior.left, p.v);
        LineTo(interior.right, p.v);
        MoveTo(p.h, interior.top);
        LineTo(p.h, interior.bottom);
        Rect square { short(p.v - 3), short(p.h - 3), short(p.v + 4), short(p.h + 4) };
        FrameRect(&square);
    };
    Point last;
    GetMouse(&last);
    Point imagePoint = origin;
    crosshair(last);
    while (StillDown()) {
        Point now;
        GetMouse(&now);
        // Skipping an unmoved mouse avoids flicker. If the mouse never moves, imagePoint keeps the
        // old origin.
        if (now.h == last.h && now.v == last.v)
            continue;
        crosshair(last);
        crosshair(now);
        last = now;
        LongPt inPanorama;
        QDToFrame(now, &inPanorama);
        panorama->EnclToFrame(&inPanorama);
        imagePoint = Point { short(inPanorama.v), short(inPanorama.h) };
        panorama->MapPointToImage(&imagePoint, false);
        // The information is a pointer to a local variable, good only during the call.
        panorama->BroadcastChange(kMouseMovedChange, &imagePoint);
        // Receivers of the broadcast may draw and leave other port settings, so the clip and pen
        // are set up again before the next crosshair has to cancel the last.
        Prepare(true);
        ClipRect(&interior);
        PenMode(kPenModePatXor);
        PenPat(QDGetGray());
    }
    crosshair(last);
    // Letting go outside the interior drops the drag and leaves the origin as it was.
    if (PtInRect(last, &interior))
        SetOrigin(imagePoint);
}

// ---- Clicks and activation -----------------------------------------------------------------------------------

Boolean C3DWindowFrame::TrackKey(Rect* rect, Boolean state)
{
    // Tracks a toggle like a push button and returns the state wanted, without changing anything
    // itself. Release inside turns true into false; release outside returns the state unchanged,
    // and DoClick then does nothing.
    Prepare(true);
    auto plot = [rect](short icon) { PlotIconID(rect, kAlignAbsoluteCenter, kTransformNone, icon); };
    Boolean inside = true;
    plot(kTogglePressedIcon);
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        Boolean now = PtInRect(mouse, rect);
        if (now != inside) {
            inside = now;
            plot(inside ? kTogglePressedIcon : (state ? kToggleShownIcon : kToggleHiddenIcon));
        }
    }
    // Read once more because the mouse can move between the last pass of the loop and the release.
    Point mouse;
    GetMouse(&mouse);
    inside = PtInRect(mouse, rect);
    Boolean result = inside ? Boolean(!state) : state;
    plot(result ? kToggleShownIcon : kToggleHiddenIcon);
    return result;
}

void C3DWindowFrame::DoClick(Point hitPt, short modifiers, long when)
{
    Rect box;
    LongPt framePoint;
    // The boxes below are in frame coordinates, so the window point is converted for them; the
    // base class still gets the original point.
    WindToFrame(hitPt, &framePoint);
    Point p { short(framePoint.v), short(framePoint.h) };
    GetInfobarToggleBox(&box);
    if (PtInRect(p, &box)) {
        if (TrackKey(&box, infobarShown) != infobarShown)
            ShowHideInfobar();
        return;
    }
    GetToolbarToggleBox(&box);
    if (PtInRect(p, &box)) {
        if (TrackKey(&box, toolbarShown) != toolbarShown)
            ShowHideToolbar();
        return;
    }
    GetOriginMarkerBox(&box);
    if (rulersShown && PtInRect(p, &box)) {
        Prepare(true);
        // Inverting twice restores the pixels. The marker stays highlighted while DragOriginMarker
        // runs, which returns only after the button is released.
        InvertRect(&box);
        DragOriginMarker(p);
        Prepare(true);
        InvertRect(&box);
        return;
    }
    CScrollPane::DoClick(hitPt, modifiers, when);
}

void C3DWindowFrame::ShowDragFeedback(Boolean on)
{
    Prepare(true);
    PortStateSaver state;
    LongRect interiorLong;
    GetInterior(&interiorLong);
    Rect ring = ToRect(interiorLong);
    // The ring starts 5 pixels outside the interior and is 3 thick, so it fits in the frameBorder
    // + 1 pixels around it. With the interior at 65 it covers columns 60 to 62, and turning it off
    // paints the same ring in the frame's background colour.
    InsetRect(&ring, -5, -5);
    PenSize(3, 3);
    PenPat(QDGetBlack());
    PenMode(kPenModeNotPatXor);
    RGBColor colour = frameBackColour;
    if (on)
        GetPortHiliteColor(GetQDGlobalsThePort(), &colour);
    RGBForeColor(&colour);
    FrameRect(&ring);
}

// ---- Messages ------------------------------------------------------------------------------------------------

void C3DWindowFrame::UpdateLayerButtons(CLayerManager* manager)
{
    // With no layer both buttons are disabled. A lone layer is first and bottom at once, so
    // neither move is offered.
    CLayer* current = manager->GetTopLayer();
    toolBar->EnableToolCmd(kLayerAboveTool, current && current != manager->GetFirstLayer());
    toolBar->EnableToolCmd(kLayerBelowTool, current && current != manager->GetBottomLayer());
}

void C3DWindowFrame::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* panorama = GetLayerPanorama();
    CLayerManager* manager = panorama ? panorama->GetLayerManager() : nullptr;
    switch (reason) {
    case 'Lay+':
    case 'Lay-':
    case 'LayB':
    case 'LayS':
    case 'LayX':
    case kLayerImageLoaded:
        // Only this window's own manager may change the tools. The data bar step below is reached
        // by fallthrough and does not check the provider.
        if (manager && provider == manager) {
            UpdateLayerButtons(manager);
            UpdateClutTool(manager);
        }
        [[fallthrough]];
    case 'LayN':
    case 'La()':
    case 'La)(': {
        short kind = dataBar ? dataBar->GetInfoType() : short(0);
        // Redraws only when the data bar shows a kind of information listed here; other kinds are
        // left alone.
        if (kind == CDataBarPane::kImageSize || kind == CDataBarPane::kMemory || kind == CDataBarPane::kCurrentLayer
            || kind == CDataBarPane::kTimeStamp)
            dataBar->DrawDataBar(false);
        break;
    }
    case kRefreshRulers:
        if (hRuler && vRuler) {
            hRuler->Refresh();
            vRuler->Refresh();
        }
        break;
    case kRefreshVerticalRuler:
        if (vRuler)
            vRuler->Refresh();
        break;
    default:
        CScrollPane::ProviderChanged(provider, reason, info);
    }
}

// ---- The CLUT tool -------------------------------------------------------------------------------------------

void C3DWindowFrame::UpdateClutTool(CLayerManager* manager)
{
    CLayer* layer = manager ? manager->GetTopLayer() : nullptr;
    if (!layer || !toolBar)
        return;
    // Colour tables are offered for 8-bit layers and deep greyscale ones; for others the tool is
    // disabled and its menu marks are left as they were.
    Boolean usable = layer->GetLayerDepth() == 8 || layer->IsDeepGreyscaleLayer();
    toolBar->EnableToolCmd(kClutTool, usable);
    MenuRef menu = toolBar->GetButtonMenu(kClutTool);
    if (!usable || !menu)
        return;
    long colours = layer->GetColourInfo();
    // A positive result is a place among the file palettes, which follow the fixed items: place 2
    // after 5 fixed items would be menu item 7. Failing that, the colour information is compared
    // with the two standard tables, and anything else becomes the custom table.
    short found = palEditHandler->FindSeed(short(colours));
    short marked;
    if (found > 0)
        marked = short(found + palEditHandler->GetBaseItemCount());
    else if (colours == kStandardClut)
        marked = kStandardItem;
    else if (colours == kGreyClut)
        marked = kGreyItem;
    else {
        marked = kCustomItem;
        palEditHandler->SetCustomCTable(layer->GetLayerColourTable());
    }
    short items = CountMenuItems(menu);
    for (short item = 1; item <= items; ++item)
        SetItemMark(menu, item, item == marked ? short(kBullet) : short(noMark));
    // Fetched just to learn whether there is a custom table. The caller owns the handle it gets,
    // so it is disposed of at once.
    CTabHandle custom = palEditHandler->GetCustomCTable();
    if (custom) {
        DisposeCTable(custom);
        EnableMenuItem(menu, kCustomItem);
    } else
        DisableMenuItem(menu, kCustomItem);
}

void C3DWindowFrame::HandleClutMenuChoice(short item)
{
    KeyMap keys;
    GetKeys(keys);
    // The Option key has virtual key code 58, which is bit 2 of byte 7 in the key map: 58 = 7 × 8
    // + 2, hence the mask 0x04.
    Boolean option = (reinterpret_cast<const UInt8*>(keys)[7] & 0x04) != 0;
    CTabHandle table = nullptr;
    if (item > palEditHandler->GetBaseItemCount()) {
        FSSpec file;
        short seed = 0;
        palEditHandler->GetPEFile(&file, item, &seed);
        try {
            table = CPalEditHandler::GetPECTableFromFile(&file, seed);
        } catch (...) {
            // A palette file that cannot be read leaves the table null, and the layer stays
            // unchanged.
            table = nullptr;
        }
    } else if (item == kStandardItem)
        table = GetCTable(kStandardClut);
    else if (item == kCustomItem)
        table = palEditHandler->GetCustomCTable();
    else
        table = GetCTable(kGreyClut);
    if (!table)
        return;
    ScopeGuard dispose([table] { DisposeCTable(table); });
    auto* panorama = GetLayerPanorama();
    CLayer* layer = panorama ? panorama->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    auto* task = new CImageEditTask(kImageEditsList, kApplyPaletteItem, layer);
    layer->SetLayerDepth(layer->GetLayerDepth(), table, option, false);
    // The document takes the task over; without one nobody else would free it, so it is deleted
    // here.
    if (itsDocument)
        itsDocument->Notify(task);
    else
        delete task;
    panorama->Refresh();
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void C3DWindowFrame::FillDeadArea()
{
    RgnHandle dead = GetDeadRegion();
    if (!dead)
        return;
    ScopeGuard dispose([dead] { DisposeRgn(dead); });
    deadColour = kDeadColour;
    PixPatHandle pattern = nullptr;
    if (Handle prefs = GetPrefResource('KVPP', kGeneralPrefsID, kUserPrefLevel)) {
        // The pattern index takes 2 bytes at offset 26, so a record shorter than 28 bytes is not
        // read. With no pattern from the preferences the fixed pixel pattern is tried, and if that
        // fails too the area is painted in plain deadColour.
        if (GetHandleSize(prefs) >= kDeadPatternOffset + 2) {
            short index = toolbox::LoadSignedHost16(*prefs + kDeadPatternOffset);
            pattern = GetIndCPattern(kPatternListID, index);
        }
        DisposeHandle(prefs);
    }
    if (!pattern)
        pattern = GetPixPat(kDeadPixPatID);
    if (pattern) {
        FillCRgn(dead, pattern);
        DisposePixPat(pattern);
    } else {
        RGBColor savedFore;
        GetForeColor(&savedFore);
        RGBForeColor(&deadColour);
        PaintRgn(dead);
        RGBForeColor(&savedFore);
    }
}

void C3DWindowFrame::DrawToggle(const Rect& placard, Point iconAt, Boolean shown)
{
    DrawThemePlacard(&placard, kThemeStateActive);
    Rect icon { iconAt.v, iconAt.h, short(iconAt.v + 16), short(iconAt.h + 16) };
    PlotIconID(&icon, kAlignAbsoluteCenter, kTransformNone, shown ? kToggleShownIcon : kToggleHiddenIcon);
}

void C3DWindowFrame::Draw(const Rect*)
{
    ThemeDrawState state = GetThemeDrawState();
    RGBColor savedBack;
    GetBackColor(&savedBack);
    const Rect f { short(frame.top), short(frame.left), short(frame.bottom), short(frame.right) };
    LongRect interiorLong;
    GetInterior(&interiorLong);
    Rect interior = ToRect(interiorLong);
    {
        ClipSaver clip;
        RgnHandle surround = NewRgn();
        RgnHandle current = NewRgn();
        ScopeGuard dispose([surround, current] {
            DisposeRgn(surround);
            DisposeRgn(current);
        });
        GetClip(current);
        Get3DFrameRgn(surround);
        // Meeting the clip already in force keeps the drawing within what the caller allowed,
        // while leaving the interior out.
        SectRgn(current, surround, surround);
        SetClip(surround);
        Rect placard { short(f.top + infobarHeight - 1), short(f.left + toolbarWidth - 1), short(f.bottom - 14),
            short(f.right - 14) };
        DrawThemePlacard(&placard, state);
        DrawThemeGenericWell(&interior, state, false);
        Rect toolColumn { short(toolbarHeight - 1), short(f.left - 1), short(f.bottom + 1), toolbarWidth };
        DrawThemePlacard(&toolColumn, state);

        // The dead area and the black frame around the image, which lies just inside the dead area.
        if (RgnHandle dead = GetDeadRegion()) {
            // Uses the clip from before the surround was set, because the dead area lies inside
            // the interior, which the surround leaves out.
            SectRgn(current, dead, dead);
            SetClip(dead);
            // SetClip copies the region, so it can go now; FillDeadArea makes its own.
            DisposeRgn(dead);
            FillDeadArea();
            Rect ring;
            GetPanoramaVisFrame(&ring);
            // One pixel outside the image, so the frame falls in the dead area and not on the
            // picture. Where the image reaches the interior's edge the clip removes that side.
            InsetRect(&ring, -1, -1);
            PenNormal();
            ForeColor(blackColor);
            FrameRect(&ring);
            // A second line just beyond the right and bottom edges, begun 2 pixels in from the
            // corners, gives the frame a shadow.
            MoveTo(ring.right, short(ring.top + 2));
            LineTo(ring.right, ring.bottom);
            LineTo(short(ring.left + 2), ring.bottom);
        }
    }
    // Drawn after the block has ended and ClipSaver has put the old clip back, so the toggles are
    // not cut by the dead area's clip.
    DrawToggle(Rect { short(f.top - 1), short(f.right - 15), short(f.top + 38), short(f.right + 1) },
        Point { short(f.top + 4), short(f.right - 15) }, infobarShown);
    DrawToggle(Rect { short(f.bottom - 15), short(f.left + toolbarWidth - 1), short(f.bottom + 1),
                   short(f.left + toolbarWidth + 17) },
        Point { short(f.bottom - 16), toolbarWidth }, toolbarShown);
    if (rulersShown) {
        short top = short(f.top + infobarHeight - 1), left = short(f.left + toolbarWidth - 1);
        Rect corner { top, left, short(top + frameBorder + 21), short(left + frameBorder + 21) };
        DrawThemePlacard(&corner, state);
        try {
            DrawSICN(kOriginMarkerSICN, 1,
                Point { short(frameBorder + infobarHeight - 1), short(frameBorder + toolbarWidth) });
        } catch (...) {
            // The marker is decoration: without its icon the corner stays plain.
        }
    }
    RGBBackColor(&savedBack);
}
