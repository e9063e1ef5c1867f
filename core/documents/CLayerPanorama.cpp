/*
 * Shows a layered image at a changeable zoom and keeps the image frame in pixels, the zoom per
 * cent and the view's bounds in step. The bounds are the frame scaled by the zoom, and coordinates
 * are mapped by comparing the frame with the displayed extent, so printing shrinks the picture by
 * altering the bounds alone. Zoom requests end in SetZoom, which clamps, resizes and broadcasts;
 * the centring variants note an image point before it and scroll to that point after it. Draw has
 * the layer manager render the exposed part and turns a failed read into a filled area and an
 * alert told later.
 */
#include "documents/CLayerPanorama.h"

#include "documents/C3DWindowFrame.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/LongCoordinates.h"
#include "foundation/ScopeGuard.h"
#include "image/CImageSelection.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CDrawingEnvironment.h"
#include "views/CErrorChore.h"
#include "views/CPaneBuffer.h"
#include "views/CPrinter.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

// Created by AboutToPrint and disposed of by DonePrinting, which sets it back to null.
WindowRef gDummyWindow = nullptr;
Point CLayerPanorama::sOldMaus = { -1, -1 };
long CLayerPanorama::sDrawCount = 0;
long CLayerPanorama::sDrawnPixels = 0;

namespace {

// The layer managers of the panoramas that exist now: a manager named by a drop is used only when it is one.
std::set<const void*>& LiveLayerManagers()
{
    // Built at the first call, so it exists before the first constructor inserts into it.
    static std::set<const void*> managers;
    return managers;
}

// The same scaling as MapRgn's: floor((c - from) * toSize / fromSize) + to.
short MapCoordinate(short c, short fromStart, short fromEnd, short toStart, short toEnd)
{
    long fromSize = fromEnd - fromStart;
    long toSize = toEnd - toStart;
    // An empty source range would divide by zero; the coordinate is passed through instead.
    if (fromSize <= 0)
        return c;
    long scaled = (long(c) - fromStart) * toSize;
    long q = scaled / fromSize;
    // Integer division truncates toward zero, so negative results with a remainder go one lower:
    // -1 mapped from 0..2 to 0..1 gives -1 / 2 = 0, corrected to -1. Otherwise -1 and 1 would both
    // land on 0.
    if (scaled % fromSize != 0 && scaled < 0)
        --q;
    return short(std::clamp(q + toStart, -32767L, 32767L));
}

void MapPt(Point* pt, const Rect* from, const Rect* to)
{
    pt->h = MapCoordinate(pt->h, from->left, from->right, to->left, to->right);
    pt->v = MapCoordinate(pt->v, from->top, from->bottom, to->top, to->bottom);
}

LongRect ToLongRect(const Rect& r)
{
    LongRect result;
    SetLongRect(&result, r.left, r.top, r.right, r.bottom);
    return result;
}

Rect ToRect(const LongRect& r)
{
    // Pinned to what a QuickDraw coordinate can hold; a plain cast of a larger value would wrap to
    // the other side.
    auto cut = [](long c) { return short(std::clamp(c, -32767L, 32767L)); };
    return Rect { cut(r.top), cut(r.left), cut(r.bottom), cut(r.right) };
}

// A zoomed image side: side × percent / 100, truncating.
long ZoomedSide(short side, long percent)
{
    // A side of 333 at 50 % gives 166.
    return long(side) * percent / 100;
}

} // namespace

// ---- Construction --------------------------------------------------------------------------------------------

CLayerPanorama::CLayerPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height)
    : CImageView()
    , itsLayerManager(nullptr)
    , itsSelection(nullptr)
    , itsCalibration(nullptr)
    , zoom(100)
    , maxZoom(kSmallImageMaxZoom)
    , minZoom(kSmallestZoom)
    , cursTool(0)
    , imageFrame { 0, 0, height, width }
    , doubleBufferCount(0)
{
    // A scroll pane as enclosure makes the panorama elastic and sized by FitToEnclosure below; in
    // any other enclosure it has the image's own size and stays fixed.
    auto* scrollPane = dynamic_cast<CScrollPane*>(enclosure);
    if (scrollPane)
        IPanorama(enclosure, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    else
        IPanorama(enclosure, supervisor, width, height, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
    itsLayerManager = new CLayerManager(supervisor, this);
    try {
        itsSelection = new CImageSelection(supervisor, this);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the layer manager
        // made above must be deleted here.
        delete itsLayerManager;
        throw;
    }
    LiveLayerManagers().insert(itsLayerManager);
    // The bounds must match the starting zoom before CalcMaxZoom, which may lower the zoom at once
    // for a very long image.
    SetZoomBounds(zoom);
    CalcMaxZoom();
    if (scrollPane) {
        SetWantsClicks(true);
        FitToEnclosure(true, true);
        scrollPane->InstallPanorama(this);
        UpdateScrollPane();
    }
    AddDragStuff();
}

CLayerPanorama::~CLayerPanorama()
{
    RemoveDragStuff();
    // Taken off the list before it is deleted, so that a drop or a waiting failure chore that
    // still holds the address finds it gone.
    LiveLayerManagers().erase(itsLayerManager);
    delete itsSelection;
    delete itsLayerManager;
}

bool CLayerPanorama::IsLiveLayerManager(const void* manager)
{
    // Compares the address only and never follows it, so a pointer to a deleted manager may be
    // asked about.
    return manager && LiveLayerManagers().count(manager) != 0;
}

CLayer* CLayerPanorama::GetCurrentLayer() const
{
    return itsLayerManager->GetTopLayer();
}

long CLayerPanorama::GetImageMemorySize() const
{
    return itsLayerManager->GetBytesUsed();
}

void CLayerPanorama::GetImageDestFrame(Rect* frame) const
{
    long hExtent, vExtent;
    // The extent comes from the view's bounds, not from the zoom, so it is also right while
    // PrintPage has the bounds scaled to a page.
    GetPixelExtent(&hExtent, &vExtent);
    LongRect extent;
    SetLongRect(&extent, 0, 0, hExtent, vExtent);
    *frame = ToRect(extent);
}

void CLayerPanorama::GetDocSize(Point* size) const
{
    *size = Point { imageFrame.bottom, imageFrame.right };
}

void CLayerPanorama::CancelDoubleBuffer()
{
    // Pairs with RequestDoubleBuffer; a cancel too many is ignored, so the count cannot go
    // negative and swallow a later request.
    if (doubleBufferCount > 0)
        --doubleBufferCount;
}

void CLayerPanorama::RedrawVisiblePortion()
{
    Refresh();
    if (CWindow* window = GetWindow(); window && ReallyVisible())
        window->Update();
}

// ---- Image frame and zoom ------------------------------------------------------------------------------------

void CLayerPanorama::SetSrcFrame(const Rect* frame, Boolean cropped)
{
    // Kept because scaling the selection below needs the old frame as well as the new one.
    Rect oldFrame = imageFrame;
    imageFrame = *frame;
    SetZoomBounds(zoom);
    CalcMaxZoom();
    if (itsSelection->SelectionNotEmpty()) {
        CRegion region;
        RgnHandle selected = itsSelection->GetSelectionRgn();
        FailIfNull(selected);
        region = selected;
        // GetSelectionRgn hands over a handle that is the caller's to dispose of; region carries
        // the shape from here on.
        DisposeRgn(selected);
        if (cropped) {
            Rect box;
            region.GetBounds(&box);
            // After a crop the selection's box starts at the new origin: a box with its top-left
            // at h 40, v 25 is moved by -40, -25.
            region.Offset(-box.left, -box.top);
        } else {
            MapRgn(region, &oldFrame, &imageFrame);
        }
        itsSelection->SetSelection(region);
    }
    // The view is drawn again; the frame's bars follow the view's own messages.
    if (ReallyVisible())
        Refresh();
    UpdateScrollPane();
}

short CLayerPanorama::GetZoom() const
{
    // Only callers of this method see 100 while printing; the zoom field itself keeps the screen's
    // value.
    return printing ? short(100) : zoom;
}

void CLayerPanorama::CalcMaxZoom()
{
    long longest = std::max(imageFrame.right, imageFrame.bottom);
    // The division comes first, so the limit is a whole number of hundreds: a longest side of 640
    // gives 30000 / 640 = 46, thus 4600 % and 29440 pixels. Above 30000 pixels the result is 0,
    // which SetZoom raises to the smallest zoom.
    maxZoom = longest > 99 ? short(kLongestZoomedSide / longest * 100) : short(kSmallImageMaxZoom);
    if (zoom > maxZoom)
        SetZoom(maxZoom, false);
}

void CLayerPanorama::SetZoomBounds(long percent)
{
    // The percentage is a parameter because SetZoom calls this before it stores the new zoom. The
    // top-left corner stays, only the bottom and right move.
    LongRect newBounds = bounds;
    newBounds.bottom = newBounds.top + ZoomedSide(imageFrame.bottom, percent);
    newBounds.right = newBounds.left + ZoomedSide(imageFrame.right, percent);
    SetBounds(&newBounds);
}

void CLayerPanorama::ZoomLimitAlert(short textIndex)
{
    ShowAlert(kZoomLimitAlertID, kPanoramaStrings, textIndex);
}

void CLayerPanorama::SetZoom(long percent, Boolean redraw)
{
    // An image too long for any zoom has no room above the smallest one: asking for more is asking beyond the
    // largest zoom.
    long largest = std::max(maxZoom, minZoom);
    if (percent > largest) {
        // The first request beyond the limit goes to the limit, and only the next one shows the
        // alert: with a largest zoom of 4600, asking for 6400 at 3200 gives 4600, and asking for
        // 9200 from there changes nothing.
        if (zoom >= largest) {
            ZoomLimitAlert(kMaxZoomTextIndex);
            return;
        }
        percent = largest;
    }
    if (percent < minZoom) {
        if (zoom <= minZoom) {
            ZoomLimitAlert(kMinZoomTextIndex);
            return;
        }
        percent = minZoom;
    }
    // Nothing is resized or broadcast when the clamped zoom is the present one.
    if (percent == zoom)
        return;
    SetZoomBounds(percent);
    zoom = short(percent);
    if (itsScrollPane) {
        // Below 12 % one step still moves a pixel.
        short step = short(std::max(percent / 12, 1L));
        // At 100 % a step is 100 / 12 = 8 pixels.
        itsScrollPane->SetSteps(step, step);
        UpdateScrollPane();
        if (redraw && GetWindowFrame())
            GetWindowFrame()->UpdateInterior();
        else if (redraw)
            RedrawVisiblePortion();
    }
    // The Dialog Manager counts repeated alerts in stages; after a zoom that worked, the next
    // limit alert counts as the first again.
    ResetAlertStage();
    // Sent last, so that dependants asking back find the new bounds and zoom. The info pointer is
    // the zoom number itself and must not be dereferenced.
    BroadcastChange(kZoomChanged, reinterpret_cast<void*>(long(zoom)));
}

void CLayerPanorama::SetZoomToCentre(long percent, Boolean)
{
    short hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    Point centre { short(position.v + (vSpan >> 1)), short(position.h + (hSpan >> 1)) };
    // Must come before SetZoom, because the mapping depends on the bounds. At 100 %, position 200
    // and a span of 400 give image pixel 400; at 200 % its centre lies at 801, so the view scrolls
    // to 601 where the extent allows.
    MapPointToImage(&centre, true);
    SetZoom(percent, false);
    SetScrollToPoint(centre);
}

void CLayerPanorama::SetZoomToPoint(Point viewPoint, short flags)
{
    // Worked out as long so that doubling cannot overflow a short. Halving 1 gives 0, which
    // SetZoom answers with the limit alert.
    long percent = (flags & 1) ? long(zoom) * 2 : long(zoom) >> 1;
    MapPointToImage(&viewPoint, true);
    SetZoom(percent, false);
    SetScrollToPoint(viewPoint);
}

void CLayerPanorama::SetZoomToRect(const Rect* viewRect)
{
    Point topLeft { viewRect->top, viewRect->left };
    MapPointToImage(&topLeft, true);
    // A click without a drag gives an empty rectangle; at least 1 keeps the divisions below valid.
    long rectWidth = std::max(long(viewRect->right - viewRect->left), 1L);
    long rectHeight = std::max(long(viewRect->bottom - viewRect->top), 1L);
    // The tighter axis decides, so the whole rectangle fits: at 100 %, a 100 by 100 rectangle in a
    // 400 by 300 view gives the smaller of 400 and 300.
    long percent = std::min(long(zoom) * width / rectWidth, long(zoom) * height / rectHeight);
    SetZoom(percent, false);
    // The corner, held in image pixels across the zoom, is taken back to the view at the new
    // scale; half a span further lies the centre that SetScrollToPoint expects.
    MapPointFromImage(&topLeft);
    short hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    Point centre { short(topLeft.v + (vSpan >> 1)), short(topLeft.h + (hSpan >> 1)) };
    MapPointToImage(&centre, true);
    SetScrollToPoint(centre);
}

void CLayerPanorama::ZoomToROI()
{
    CRegion region;
    RgnHandle selected = itsSelection->GetSelectionRgn();
    FailIfNull(selected);
    region = selected;
    DisposeRgn(selected);
    if (region.Empty())
        return;
    // Grown before the conversion to view coordinates, so the margin is four image pixels at any
    // zoom; SetZoomToRect then needs the view rectangle.
    region.Inset(-4, -4);
    itsSelection->SelectionToScreen(region);
    Rect box;
    region.GetBounds(&box);
    SetZoomToRect(&box);
}

short CLayerPanorama::FitZoom(short imageWidth, short imageHeight, short areaWidth, short areaHeight)
{
    if (areaWidth <= 0 || areaHeight <= 0)
        return kSmallestZoom;
    short percent = 100;
    // The six tries test 100, 50, 25, 12, 6 and 3 %. An image of 1000 by 800 in an area of 300 by
    // 300 becomes 500 by 400, then 250 by 200, and answers 25.
    for (int tries = 0; tries < 6; ++tries) {
        if (imageWidth <= areaWidth && imageHeight <= areaHeight)
            return percent;
        percent = short(percent / 2);
        imageWidth = short(imageWidth / 2);
        imageHeight = short(imageHeight / 2);
    }
    return kSmallestZoom;
}

short CLayerPanorama::FrameFitZoom() const
{
    long imageWidth = std::max(long(imageFrame.right), 1L);
    long imageHeight = std::max(long(imageFrame.bottom), 1L);
    // May exceed 100: an image of 50 by 50 in a view of 200 by 200 gives 400.
    return short(std::min(long(height) * 100 / imageHeight, long(width) * 100 / imageWidth));
}

void CLayerPanorama::SetScrollToPoint(Point imagePoint)
{
    MapPointFromImage(&imagePoint);
    short hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    long hExtent, vExtent;
    GetExtent(&hExtent, &vExtent);
    LongPt target;
    // Half a span before the point, but no further than the last position that still fills the
    // view. An extent of 300 with a span of 400 gives at most -100, and a negative target leaves
    // that axis where it is.
    target.h = std::min(long(imagePoint.h) - hSpan / 2, hExtent - hSpan);
    target.v = std::min(long(imagePoint.v) - vSpan / 2, vExtent - vSpan);
    if (target.h < 0)
        target.h = position.h;
    if (target.v < 0)
        target.v = position.v;
    if (!itsScrollPane)
        return;
    // The rulers are moved by the distance really scrolled, so the old position is needed after
    // ScrollTo.
    const LongPt before = position;
    ScrollTo(&target, false);
    itsScrollPane->AdjustScrollMax();
    itsScrollPane->Calibrate();
    if (C3DWindowFrame* frame = GetWindowFrame()) {
        frame->DoRulerOffset(position.h - before.h, position.v - before.v);
        frame->UpdateInterior();
    } else {
        RedrawVisiblePortion();
    }
}

C3DWindowFrame* CLayerPanorama::GetWindowFrame() const
{
    // Null both without a scroll pane and with one of another class; callers then fall back to the
    // plain scroll pane calls.
    return dynamic_cast<C3DWindowFrame*>(itsScrollPane);
}

void CLayerPanorama::UpdateScrollPane()
{
    if (!itsScrollPane)
        return;
    // The window frame also centres a small image and keeps its rulers and data bar up to date.
    if (C3DWindowFrame* frame = GetWindowFrame()) {
        frame->RecalPanorama();
        return;
    }
    itsScrollPane->AdjustScrollMax();
    itsScrollPane->Calibrate();
}

// ---- Coordinates ---------------------------------------------------------------------------------------------

void CLayerPanorama::MapPointToImage(Point* pt, Boolean exact) const
{
    Rect dest;
    GetImageDestFrame(&dest);
    // Without exact, a point outside the image keeps an outside coordinate; with it the point is
    // pinned to a real pixel. For a 100-pixel side at 200 %, view coordinate 399 gives 199 or 99.
    if (!exact) {
        MapPt(pt, &dest, &imageFrame);
        return;
    }
    auto scale = [](short c, short destSize, short imageSize) {
        if (destSize <= 0)
            return c;
        double scaled = std::floor(double(c) * imageSize / destSize);
        return short(std::clamp(scaled, 0.0, std::max(double(imageSize) - 1, 0.0)));
    };
    pt->h = scale(pt->h, dest.right, imageFrame.right);
    pt->v = scale(pt->v, dest.bottom, imageFrame.bottom);
}

void CLayerPanorama::MapPointFromImage(Point* pt) const
{
    Rect dest;
    GetImageDestFrame(&dest);
    Point start = *pt;
    // A pixel covers the stretch from its own edge to the next one, and the mean of both mapped
    // edges is its centre: pixel 10 at 200 % gives (20 + 22) / 2 = 21.
    Point end { short(pt->v + 1), short(pt->h + 1) };
    MapPt(&start, &imageFrame, &dest);
    MapPt(&end, &imageFrame, &dest);
    *pt = Point { short((start.v + end.v) / 2), short((start.h + end.h) / 2) };
}

void CLayerPanorama::MapRectToImage(Rect* r) const
{
    Rect dest;
    GetImageDestFrame(&dest);
    LongRect mapped = ToLongRect(*r);
    LongRect from = ToLongRect(dest);
    LongRect to = ToLongRect(imageFrame);
    MapLongRect(&mapped, &from, &to);
    // Zoomed in, both edges can fall on the same image coordinate. Draw sends its update area
    // through here, and a thin exposed strip would otherwise map to nothing.
    if (mapped.right == mapped.left)
        ++mapped.right;
    if (mapped.bottom == mapped.top)
        ++mapped.bottom;
    *r = ToRect(mapped);
}

void CLayerPanorama::MapRectFromImage(Rect* r) const
{
    Rect dest;
    GetImageDestFrame(&dest);
    LongRect mapped = ToLongRect(*r);
    LongRect from = ToLongRect(imageFrame);
    LongRect to = ToLongRect(dest);
    // Nothing is widened in this direction, so at a small zoom the result can be empty;
    // MapRgnFromImage tests for that.
    MapLongRect(&mapped, &from, &to);
    *r = ToRect(mapped);
}

// Through the bounding box, so that a region inside one image pixel at a zoom above 100 % still maps to that pixel.
void CLayerPanorama::MapRgnToImage(RgnHandle rgn) const
{
    Rect box;
    GetRegionBounds(rgn, &box);
    if (EmptyRect(&box))
        return;
    Rect mapped = box;
    MapRectToImage(&mapped);
    MapRgn(rgn, &box, &mapped);
}

void CLayerPanorama::MapRgnFromImage(RgnHandle rgn) const
{
    Rect box;
    GetRegionBounds(rgn, &box);
    if (EmptyRect(&box))
        return;
    Rect mapped = box;
    MapRectFromImage(&mapped);
    if (EmptyRect(&mapped))
        return;
    MapRgn(rgn, &box, &mapped);
}

// ---- Printing ------------------------------------------------------------------------------------------------

void CLayerPanorama::Paginate(CPrinter* printer, short, short)
{
    // The whole image always prints on one page.
    printer->ResetPagination();
    printer->SetStrips(1, 1);
}

void CLayerPanorama::AboutToPrint(short* first, short* last)
{
    CPanorama::AboutToPrint(first, last);
    Str255 title = { 0 };
    if (CWindow* window = GetWindow())
        window->GetTitle(title);
    const Rect dot { 0, 0, 1, 1 };
    // Passing -1 as the window behind puts it in front of all others. The storage is left to the
    // Window Manager, so DisposeWindow must release it.
    gDummyWindow = NewWindow(nullptr, &dot, title, true, kDummyWindowProc, reinterpret_cast<WindowRef>(-1), false, 0);
}

void CLayerPanorama::PrintPage(short, short pageWidth, short pageHeight, CPrinter*)
{
    if (imageFrame.right <= 0 || imageFrame.bottom <= 0 || pageWidth <= 0 || pageHeight <= 0)
        return;
    // Scaled down to fit the page, never enlarged beyond one printed point per image pixel.
    const double factor
        = std::min({ double(pageWidth) / imageFrame.right, double(pageHeight) / imageFrame.bottom, 1.0 });
    const LongRect savedBounds = bounds;
    // Runs on every way out, a throw from Draw included, so the window never keeps the page's
    // bounds.
    ScopeGuard restore([&] {
        bounds = savedBounds;
        cPageArea = Rect { 0, 0, 0, 0 };
        ForceNextPrepare();
    });
    // With the bounds shrunk, the usual Draw scales by itself: an image of 1200 by 900 on a page
    // of 600 by 700 has factor 0.5 and prints at 600 by 450.
    bounds.bottom = bounds.top + long(imageFrame.bottom * factor);
    bounds.right = bounds.left + long(imageFrame.right * factor);
    GrafPtr port;
    GetPort(&port);
    LongPt origin { 0, 0 };
    ScrollTo(&origin, false);
    // Puts the printing port back, whichever port ScrollTo left current, so that the clip and the
    // drawing below go to the page.
    SetPort(port);
    // The image's top-left at the page's: the printing port's coordinates, as the page begins, are the frame's.
    Rect page { 0, 0, pageHeight, pageWidth };
    const LongRect pageArea { 0, 0, pageHeight, pageWidth };
    FrameToWindR(&pageArea, &cPageArea);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    // Declared after the bounds' guard and so run before it: the clip is put back first.
    ScopeGuard clip([&] {
        SetClip(savedClip);
        DisposeRgn(savedClip);
    });
    ClipRect(&page);
    // Set after the port and clip are ready, so that drawing takes them as prepared for this view;
    // ForceNextPrepare in the guard ends that.
    cPreparedView = this;
    Draw(&page);
}

void CLayerPanorama::DonePrinting()
{
    if (gDummyWindow) {
        DisposeWindow(gDummyWindow);
        gDummyWindow = nullptr;
    }
    CPanorama::DonePrinting();
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CLayerPanorama::Draw(const Rect* area)
{
    Rect dest;
    GetImageDestFrame(&dest);
    // Image pixels that are only partly exposed are drawn whole.
    Rect update = *area;
    MapRectToImage(&update);
    // The negative inset grows the area by one image pixel on each side, so rounding in the two
    // mappings does not leave a partly drawn edge.
    InsetRect(&update, -1, -1);
    MapRectFromImage(&update);
    if (!SectRect(&update, &dest, &update))
        return;
    CDrawingEnvironment environment;
    if (itsLayerManager->CountLayers() == 0) {
        FillEmpty(dest);
        return;
    }
    // Lives until Draw returns, so the floating selection and whatever dependants draw on the
    // broadcast are drawn while it exists.
    std::optional<CPaneBuffer> buffer;
    // Layers composited in one pass reach the window finished, row by row: only layers drawn one after the
    // other, or overlays drawing over them, need the buffer to keep the partial picture off the screen.
    if (doubleBufferCount > 0 || (itsLayerManager->CountLayersToDraw() >= 2 && !itsLayerManager->CanCompositeLayers()))
        buffer.emplace(this, &update);
    CRegion clip;
    GetClip(clip);
    clip &= CRegion(dest);
    if (clip.Empty())
        return;
    SetClip(clip);
    ++sDrawCount;
    // Counts the whole update rectangle, even where the clip lets less through.
    sDrawnPixels += long(update.right - update.left) * (update.bottom - update.top);
    try {
        itsLayerManager->RenderLayers(&dest, false);
        // Forgets the last error after a drawing that worked, so the same failure is told again if
        // it comes back.
        drawError = 0;
    } catch (const CException& failure) {
        // Pixels that could not be read are not drawn, not even as a blank image.
        FillEmpty(update);
        // The failure ends here: the floating selection and the broadcast still follow. Exceptions
        // of other kinds leave Draw.
        TellDrawFailure(failure);
    }
    if (!printing)
        itsSelection->DrawFloat();
    // Points to a local rectangle, valid only during the broadcast.
    BroadcastChange(kPanoramaDrewLayers, &dest);
}

namespace {

// The alert of a failed drawing, from the next idle pass, unless the document has gone by then: a document that
// failed to open is closed, and the opening tells the failure.
class DrawFailureChore : public CErrorChore {
public:
    DrawFailureChore(SInt32 error, SInt32 message, const CLayerManager* manager)
        : CErrorChore(error, message)
        , manager(manager)
    {
    }
    void Perform(SInt32* maxSleep) override
    {
        // The chore may run long after the drawing that queued it, so the manager is looked up
        // again at this moment.
        if (CLayerPanorama::IsLiveLayerManager(manager))
            return CErrorChore::Perform(maxSleep);
        if (gApplication)
            gApplication->CancelIdleChore(this);
        // The chore owns itself by now and must be off the application's list first; nothing may
        // touch its members after this.
        delete this;
    }

private:
    // Serves only as a key for the lookup; it may dangle and must not be followed.
    const CLayerManager* manager;
};

} // namespace

void CLayerPanorama::FillEmpty(const Rect& area)
{
    // GetPixPat makes a new pattern at each call, hence the disposal after use; it gives null when
    // the resource cannot be had, and the area is then erased.
    if (PixPatHandle pattern = GetPixPat(kEmptyImagePatternID)) {
        FillCRect(&area, pattern);
        DisposePixPat(pattern);
    } else {
        EraseRect(&area);
    }
}

void CLayerPanorama::TellDrawFailure(const CException& failure)
{
    // Every update of the window meets the same failure: it is told once, not again after its alert is closed.
    if (failure.error == drawError || failure.error == kSilentFailure || !gApplication)
        return;
    // Remembers one error only: a different one is told at once, and a silent failure returns
    // above without being stored.
    drawError = failure.error;
    gApplication->AssignIdleChore(new DrawFailureChore(failure.error, failure.message, itsLayerManager));
}

void CLayerPanorama::ChangeSize(const Rect* delta, Boolean)
{
    // The caller's redraw choice is not used; the inherited method is told to redraw in every
    // case.
    CPanorama::ChangeSize(delta, true);
}
