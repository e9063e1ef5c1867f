/*
 * Runs the mouse loops of the line, rectangle, oval, rounded-rectangle and polygon tools and
 * carries a shape from mouse point to layer pixels. Begin sets up the scratch image and the clip;
 * a new mouse point then leads to a composition in the scratch image and a repair of the window,
 * and Commit comes last, after the undo step. A composition builds on the one before it: the
 * previous rectangle, itsComposed, itsPolygon and itsRegion tell what to erase and what may stay,
 * so moves have to be composed and shown in order. Scratch image and layer share coordinates;
 * window coordinates come in only for the mouse and for showing.
 */
#include "CShapeDrag.h"

#include "CArrowHeadsPane.h"
#include "ElasticShape.h"
#include "PaintTools.h"
#include "PolygonRegion.h"

#include "documents/CLayerPanorama.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/ShapeRasterizer.h"

#include <algorithm>
#include <vector>

namespace {

// CopyBits tints what it copies with the port's fore and back colours. Black on white leaves the
// colours as they are, which is why the methods below put black back after drawing.
constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 65535, 65535, 65535 };

// The part of a within b, false when there is none: SectRect without a call into the toolbox, which a move of a
// rectangle makes a few dozen times.
bool Intersect(const Rect& a, const Rect& b, Rect* part)
{
    *part = Rect { std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
        std::min(a.right, b.right) };
    // Rectangles that only touch share no pixel: a right edge of 10 against a left edge of 10
    // gives 10 < 10, false. The new Rect is complete before it is assigned, so part may be a or b
    // itself, as the callers that clip in place need.
    return part->top < part->bottom && part->left < part->right;
}

bool SamePoint(Point a, Point b)
{
    return a.h == b.h && a.v == b.v;
}

bool IsPolygonTool(short tool)
{
    return tool == kPolygonTool || tool == kFilledPolygonTool;
}

} // namespace

// Panorama and layer are borrowed and must outlive the drag. Without a layer the bounds stay zero
// and Prepare refuses the drag.
CShapeDrag::CShapeDrag(CLayerPanorama* panorama, CLayer* layer, short tool, const Settings& settings)
    : itsPanorama(panorama)
    , itsLayer(layer)
    , itsTool(tool)
    , itsSettings(settings)
{
    if (itsLayer)
        itsLayer->GetLayerBounds(&itsBounds);
}

// Defined here because the header only declares CGWorld, and the unique_ptr needs the whole type
// to delete it.
CShapeDrag::~CShapeDrag() = default;

bool CShapeDrag::IsFilledTool(short tool)
{
    // A range test: the filled tools must keep consecutive numbers from the rectangle to the
    // polygon, or a tool between them would count as filled.
    return tool >= kFilledRectangleTool && tool <= kFilledPolygonTool;
}

std::unique_ptr<CGWorld> CShapeDrag::MakeScratch(CLayer* layer)
{
    if (!layer)
        return nullptr;
    Rect bounds;
    layer->GetLayerBounds(&bounds);
    try {
        // Made with the layer's own bounds, so a point in image coordinates needs no offset in the
        // scratch image.
        auto scratch = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
        // A layer without an image yet gets a 32-bit scratch image.
        const short depth = layer->GetImage() ? layer->GetImage()->GetDepth() : 32;
        if (depth < 32)
            scratch->SetDepth(depth, layer->GetOptimumCTable(depth), false);
        scratch->Clear();
        return scratch;
    } catch (...) {
        // A failed allocation or depth change ends as null, which Prepare reports as false, so
        // nothing is thrown into the mouse loop.
        return nullptr;
    }
}

// Leaves its pen size and colours set in the port; ComposeShape puts black and the normal pen back
// afterwards.
void CShapeDrag::DrawShape(short tool, const Rect& r, const Settings& settings)
{
    Rect inner = r;
    InsetRect(&inner, settings.pen.h, settings.pen.v);
    PenSize(settings.pen.h, settings.pen.v);
    RGBForeColor(&settings.line);
    // Maps a filled tool to its outline tool by a fixed distance, so both groups must list their
    // shapes in the same order.
    const short base = IsFilledTool(tool) ? short(tool - (kFilledRectangleTool - kRectangleTool)) : tool;
    switch (base) {
    case kRectangleTool:
        // Filled, the frame is what the inside leaves of the whole rectangle: two plain rectangles to paint.
        if (tool == kFilledRectangleTool)
            PaintRect(&r);
        else
            FrameRect(&r);
        break;
    case kOvalTool:
        FrameOval(&r);
        break;
    case kRoundRectTool:
        FrameRoundRect(&r, settings.corner.h, settings.corner.v);
        break;
    // Polygons are not drawn from a rectangle; ComposeShape paints them from their region.
    default:
        return;
    }
    if (!IsFilledTool(tool))
        return;
    RGBForeColor(&settings.fore);
    // A shape no wider or higher than two pens has an empty inner rectangle, so this paints
    // nothing and the line colour fills it all.
    if (tool == kFilledRectangleTool)
        PaintRect(&inner);
    else if (tool == kFilledOvalTool)
        PaintOval(&inner);
    else
        PaintRoundRect(
            &inner, short(settings.corner.h - 2 * settings.pen.h), short(settings.corner.v - 2 * settings.pen.v));
}

void CShapeDrag::ShapeRegion(const Rect& r, RgnHandle rgn) const
{
    if (IsPolygonTool(itsTool)) {
        CopyRgn(itsPolygon.get(), rgn);
        return;
    }
    // A framed rectangle records its whole rectangle.
    if (itsTool == kFilledRectangleTool) {
        RectRgn(rgn, &r);
        return;
    }
    // While a region is open, framing records the outline instead of drawing it, so the region
    // follows the same curve that DrawShape paints.
    OpenRgn();
    switch (itsTool) {
    case kFilledOvalTool:
        FrameOval(&r);
        break;
    case kFilledRoundRectTool:
        FrameRoundRect(&r, itsSettings.corner.h, itsSettings.corner.v);
        break;
    default:
        FrameRect(&r);
        break;
    }
    CloseRgn(rgn);
}

Rect CShapeDrag::ComposeLine(Point start, Point end, CArrowHeadsPane* arrows)
{
    Rect bounds {};
    if (!itsScratch || !arrows)
        return bounds;
    // A line is composed from an empty image each time, so no previous bounds are needed, unlike
    // in ComposeShape.
    itsScratch->Clear();
    CGWLocker drawing(itsScratch.get(), true);
    toolbox::OwnedRegion line;
    // Only the pen's width counts as the line's thickness; its height is not used here.
    arrows->MakeArrowLine(line.get(), start, end, itsSettings.pen.h);
    RGBForeColor(&itsSettings.line);
    PenSize(1, 1);
    PaintRgn(line.get());
    RGBForeColor(&kBlack);
    GetRegionBounds(line.get(), &bounds);
    return bounds;
}

Rect CShapeDrag::ComposeShape(Point start, Point point, const Rect& shape, const Rect& previous)
{
    if (!itsScratch)
        return shape;
    CGWLocker drawing(itsScratch.get(), true);
    RGBBackColor(&kWhite);
    // Reset before the tools part ways, so that after a polygon CopyChangedInside cannot use the
    // bands of an earlier rectangle.
    itsBandsComposed = false;
    if (!IsPolygonTool(itsTool)) {
        itsBandsComposed = ChangedArea(previous, shape, itsChanged.get());
        if (itsBandsComposed)
            ComposeBands(shape);
        else
            ComposeThroughChanged(previous, shape);
        // Set only after ChangedArea has compared the old value with previous; the next move
        // depends on it to know what the scratch image holds.
        itsComposed = shape;
        RGBForeColor(&kBlack);
        PenNormal();
        if (IsFilledTool(itsTool))
            ShapeRegion(shape, itsRegion.get());
        return shape;
    }
    // The region still holds the last polygon and is erased before the new one replaces it.
    // FrameRgn draws inside its region, so this takes away the whole old outline, and previous is
    // not needed.
    EraseRgn(itsPolygon.get());
    const std::vector<Point> corners = elastic_shape::RegularPolygon(start, point, itsSettings.polygonCorners);
    RecordPolygonRegion(itsPolygon.get(), corners.data(), corners.size());
    CopyRgn(itsPolygon.get(), itsRegion.get());
    PenSize(itsSettings.pen.h, itsSettings.pen.v);
    RGBForeColor(&itsSettings.line);
    FrameRgn(itsPolygon.get());
    if (itsTool == kFilledPolygonTool) {
        toolbox::OwnedRegion inside;
        CopyRgn(itsPolygon.get(), inside.get());
        // Shrunk by the pen so that the fill starts where the frame ends.
        InsetRgn(inside.get(), itsSettings.pen.h, itsSettings.pen.v);
        RGBForeColor(&itsSettings.fore);
        PaintRgn(inside.get());
    }
    RGBForeColor(&kBlack);
    PenNormal();
    Rect bounds;
    GetRegionBounds(itsPolygon.get(), &bounds);
    return bounds;
}

void CShapeDrag::ComposeThroughChanged(const Rect& previous, const Rect& shape)
{
    // The port clips to the changed area through its handle, lent for the move instead of copied in and out.
    GrafPtr port = nullptr;
    GetPort(&port);
    RgnHandle open = port->clipRgn;
    port->clipRgn = itsChanged.get();
    // Puts the port's own clip handle back on any way out; otherwise the port would go on holding
    // a region that belongs to this drag.
    ScopeGuard reopen([&] { port->clipRgn = open; });
    // A filled rectangle covers every pixel of its own: only what the previous one covered beyond it is erased.
    Rect covered;
    if (itsTool != kFilledRectangleTool || !SectRect(&previous, &shape, &covered) || !EqualRect(&covered, &previous))
        EraseRect(&previous);
    DrawShape(itsTool, shape, itsSettings);
}

// Expects ChangedArea to have just filled the bands for this shape, and the scratch image's port
// to be current.
void CShapeDrag::ComposeBands(const Rect& shape)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    const toolbox::PixelAccess pixels(reinterpret_cast<const BitMap*>(*port->portPixMap));
    if (!pixels.IsValid())
        return;
    // The pixel values the port's shapes would draw with.
    const UInt32 mask = pixels.PixelMask();
    // ComposeShape has set the back colour to white, so this is white as a pixel value, cut to the
    // bits of the image's depth.
    const UInt32 back = UInt32(port->bkColor) & mask;
    // Nothing is drawn with this colour: setting it makes the port work out the pixel value, which
    // is read from fgColor on the next line.
    RGBForeColor(&itsSettings.line);
    const UInt32 line = UInt32(port->fgColor) & mask;
    UInt32 inside = back;
    // For an outline tool the inside stays the back value, so a frame that moves leaves white
    // behind it.
    if (itsTool == kFilledRectangleTool) {
        RGBForeColor(&itsSettings.fore);
        inside = UInt32(port->fgColor) & mask;
    }
    Rect inner = shape;
    InsetRect(&inner, itsSettings.pen.h, itsSettings.pen.v);
    auto fill = [&](Rect area, UInt32 value) {
        // FillBlock is given raw coordinates, so each area is first cut to the image; a shape
        // dragged past the edge loses the part outside.
        if (Intersect(area, pixels.Bounds(), &area))
            pixels.FillBlock(area.left, area.top, area.bottom, area.right - area.left, value);
    };
    // What lies of area above, below, left and right of hole.
    auto fillAround = [&](const Rect& area, const Rect& hole, UInt32 value) {
        Rect middle;
        if (!Intersect(area, hole, &middle)) {
            fill(area, value);
            return;
        }
        // The strips above and below take the full width, those at the sides only the rows of the
        // hole, so no pixel is filled twice. With area 0 to 10 both ways and a hole from 3 to 6,
        // the rows are 0 to 3, 6 to 10, and twice 3 to 6.
        fill(Rect { area.top, area.left, middle.top, area.right }, value);
        fill(Rect { middle.bottom, area.left, area.bottom, area.right }, value);
        fill(Rect { middle.top, area.left, middle.bottom, middle.left }, value);
        fill(Rect { middle.top, middle.right, middle.bottom, area.right }, value);
    };
    // Each pixel once: outside the shape, in its frame, inside the frame.
    for (size_t i = 0; i < itsBandCount; ++i) {
        const Rect& band = itsBands[i];
        fillAround(band, shape, back);
        Rect framed, in;
        if (!Intersect(band, shape, &framed))
            continue;
        // If the pen leaves no inside, inner meets nothing and the whole piece takes the line
        // colour.
        fillAround(framed, inner, line);
        if (Intersect(framed, inner, &in))
            fill(in, inside);
    }
}

bool CShapeDrag::ChangedArea(const Rect& previous, const Rect& shape, RgnHandle changed)
{
    Rect both;
    UnionRect(&previous, &shape, &both);
    // Only what this drag composed last is known to be in the scratch image.
    itsChangedPending = false;
    // Ovals, rounded rectangles and a first move normally end here: both rectangles count as
    // changed, and false sends ComposeShape through the clip instead of the bands.
    if ((itsTool != kRectangleTool && itsTool != kFilledRectangleTool) || !EqualRect(&previous, &itsComposed)) {
        RectRgn(changed, &both);
        return false;
    }
    // A pixel of a rectangle is outside it, in its frame or inside the frame by where it lies across and where it
    // lies down; it changes only where one of those changes: in the bands, as wide as the pen, along the edges
    // that moved.
    const short h = itsSettings.pen.h, v = itsSettings.pen.v;
    // At most one band for each edge, which is what itsBands has room for.
    itsBandCount = 0;
    auto add = [&](short top, short left, short bottom, short right) {
        Rect band { top, left, bottom, right };
        if (Intersect(band, both, &band))
            itsBands[itsBandCount++] = band;
    };
    // With a pen 2 wide and the left edge going from 10 to 14, the band is 10 to 16: columns 10 to
    // 13 become outside, 14 and 15 become frame, and from 16 on the column was inside and stays
    // so.
    if (previous.left != shape.left)
        add(both.top, std::min(previous.left, shape.left), both.bottom, short(std::max(previous.left, shape.left) + h));
    // The frame lies inside the right edge, so here the pen is taken off the smaller value: from
    // 50 to 60 with a pen of 2 gives 48 to 60.
    if (previous.right != shape.right)
        add(both.top, short(std::min(previous.right, shape.right) - h), both.bottom,
            std::max(previous.right, shape.right));
    if (previous.top != shape.top)
        add(std::min(previous.top, shape.top), both.left, short(std::max(previous.top, shape.top) + v), both.right);
    if (previous.bottom != shape.bottom)
        add(short(std::min(previous.bottom, shape.bottom) - v), both.left, std::max(previous.bottom, shape.bottom),
            both.right);
    itsChangedPending = true;
    itsChangedBounds = both;
    return true;
}

RgnHandle CShapeDrag::Changed() const
{
    // The bands' region is made when it is asked for: at 100 % the window is shown band by band without it.
    if (itsChangedPending) {
        // The region stays valid until the next ChangedArea, so further calls return it without
        // building it again.
        itsChangedPending = false;
        // Short of memory the region holds more than changed, never less.
        if (toolbox::UnionOfRects(itsBands, itsBandCount, itsBuilder, itsChanged.get()) != noErr)
            RectRgn(itsChanged.get(), &itsChangedBounds);
    }
    return itsChanged.get();
}

bool CShapeDrag::CopyChangedInside(Point offset) const
{
    if (!itsScratch || !itsBandsComposed)
        return false;
    CGWLocker source(itsScratch.get(), false);
    GrafPtr port;
    GetPort(&port);
    const BitMap* from = itsScratch->GetPortBits();
    const BitMap* to = GetPortBitMapForCopyBits(port);
    // A band's rows are a few pixels each: copied as a rectangle, they are moved whole.
    for (size_t i = 0; i < itsBandCount; ++i) {
        Rect piece;
        // What a band holds outside the shape is white in the scratch image; on the window the
        // layers show there, so that part is not copied.
        if (!Intersect(itsBands[i], itsComposed, &piece))
            continue;
        Rect there = piece;
        OffsetRect(&there, offset.h, offset.v);
        CopyBits(from, to, &piece, &there, srcCopy, nullptr);
    }
    return true;
}

bool CShapeDrag::Commit(RgnHandle mask, const RGBColor& fore)
{
    // PrepareToDrawToImage has to succeed before the guard exists, so FinishDrawing runs only for
    // a drawing that was begun, but then also when the image is missing.
    if (!itsScratch || !itsLayer || !itsLayer->PrepareToDrawToImage())
        return false;
    ScopeGuard finish([&] { itsLayer->FinishDrawing(); });
    CGWorld* image = itsLayer->GetImage();
    if (!image)
        return false;
    RGBForeColor(&fore);
    // Transparent mode skips pixels of the back colour; with another back colour the white of the
    // scratch image would be written into the layer.
    RGBBackColor(&kWhite);
    CGWLocker source(itsScratch.get(), false);
    GrafPtr port;
    GetPort(&port);
    // The same rectangle serves on both sides because scratch image and layer have the same
    // bounds.
    CopyBits(itsScratch->GetPortBits(), GetPortBitMapForCopyBits(port), &itsBounds, &itsBounds, transparent, mask);
    RGBForeColor(&kBlack);
    image->SetStatus(dirtyNotCached);
    return true;
}

void CShapeDrag::ReleaseMask(const Rect& shape, RgnHandle mask) const
{
    // Needs the region of the last ComposeShape. An outline tool can use a plain rectangle, since
    // transparent mode leaves out the white within it.
    if (IsFilledTool(itsTool)) {
        CopyRgn(itsRegion.get(), mask);
        return;
    }
    // A polygon reaches beyond the rectangle from its centre to the mouse: its own bounds hold it.
    Rect r = shape;
    if (IsPolygonTool(itsTool))
        GetRegionBounds(itsPolygon.get(), &r);
    RectRgn(mask, &r);
}

// ---- The drags ---------------------------------------------------------------------------------------------

bool CShapeDrag::Prepare()
{
    // Checked before the scratch image is made, so a drag without a layer or short of a region
    // stops before anything is drawn.
    if (!itsLayer || !itsClip || !itsPolygon || !itsRegion || !itsPreviousRegion || !itsChanged)
        return false;
    itsScratch = MakeScratch(itsLayer);
    return itsScratch != nullptr;
}

bool CShapeDrag::Begin()
{
    if (!itsPanorama || !Prepare())
        return false;
    itsPanorama->Prepare(true);
    Rect visible;
    itsPanorama->GetImageDestFrame(&visible);
    toolbox::OwnedRegion image;
    RectRgn(image.get(), &visible);
    // The port's clip narrowed to the image's frame is kept for the whole drag; the loops set it
    // again whenever the panorama has been prepared anew.
    GetClip(itsClip.get());
    SectRgn(itsClip.get(), image.get(), itsClip.get());
    SetClip(itsClip.get());
    GetRegionBounds(itsClip.get(), &itsClipBounds);
    return true;
}

// Gives the one mouse reading in both coordinate systems, so that feedback and shape belong to the
// same position.
Point CShapeDrag::MouseInImage(Point* window) const
{
    GetMouse(window);
    Point image = *window;
    itsPanorama->MapPointToImage(&image, true);
    return image;
}

void CShapeDrag::Feedback(Point window, Point startWindow, bool tracking) const
{
    CImageSelection* selection = itsPanorama->GetSelection();
    if (!selection)
        return;
    if (tracking) {
        selection->FeedbackMouseInfo(window, startWindow);
    } else {
        Point image = window;
        itsPanorama->MapPointToImage(&image, true);
        itsPanorama->BroadcastChange(CLayerPanorama::kMouseMoved, &image);
    }
    // The panes that show the feedback drew in their own places: the view draws in its own again.
    itsPanorama->Prepare(false);
    SetClip(itsClip.get());
}

Rect CShapeDrag::ToWindow(const Rect& image) const
{
    Rect window = image;
    itsPanorama->MapRectFromImage(&window);
    // Empty when nothing of the rectangle is in view, which the callers test before drawing.
    SectRect(&window, &itsClipBounds, &window);
    return window;
}

void CShapeDrag::ShowOnWindow(const Rect& previous, const Rect& now, const RGBColor& fore)
{
    Rect old = ToWindow(previous);
    // The layers come first, as they wipe the old shape; drawn after the new one they would cover
    // it where the two overlap.
    if (!EmptyRect(&old))
        itsPanorama->GetLayerManager()->RenderLayers(&old, false);
    const Rect window = ToWindow(now);
    if (EmptyRect(&window))
        return;
    Rect source = window;
    // Mapped back from the part in view rather than taken from now, so that source and destination
    // show the same piece when the window is scrolled or zoomed.
    itsPanorama->MapRectToImage(&source);
    SectRect(&source, &itsBounds, &source);
    RGBForeColor(&fore);
    RGBBackColor(&kWhite);
    itsScratch->CopyToCurrent(&source, &window, transparent, nullptr);
    RGBForeColor(&kBlack);
}

void CShapeDrag::ShowFilledOnWindow()
{
    toolbox::OwnedRegion uncovered;
    // Only what the old shape covered and the new one does not is rendered again. The rest is
    // overwritten by the copy below and never shows the bare layers in between.
    DiffRgn(itsPreviousRegion.get(), itsRegion.get(), uncovered.get());
    itsPanorama->MapRgnFromImage(uncovered.get());
    SectRgn(uncovered.get(), itsClip.get(), uncovered.get());
    if (!EmptyRgn(uncovered.get())) {
        Rect area;
        GetRegionBounds(uncovered.get(), &area);
        SetClip(uncovered.get());
        itsPanorama->GetLayerManager()->RenderLayers(&area, false);
        SetClip(itsClip.get());
    }
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    // At 100 % a rectangle's move shows the bands it changed within it straight from the scratch image.
    Rect from, to;
    itsPanorama->GetImageSrcFrame(&from);
    itsPanorama->GetImageDestFrame(&to);
    const bool unscaled = to.right - to.left == from.right - from.left && to.bottom - to.top == from.bottom - from.top;
    if (itsTool == kFilledRectangleTool && unscaled
        && CopyChangedInside(Point { short(to.top - from.top), short(to.left - from.left) })) {
        // Both ways out must store the region, or the next move would work out the uncovered part
        // from an outdated shape.
        CopyRgn(itsRegion.get(), itsPreviousRegion.get());
        return;
    }
    Rect source;
    GetRegionBounds(itsRegion.get(), &source);
    SectRect(&source, &itsBounds, &source);
    Rect window = source;
    itsPanorama->MapRectFromImage(&window);
    toolbox::OwnedRegion mask;
    CopyRgn(itsRegion.get(), mask.get());
    // The inside both rectangles share is on the window already.
    if (itsTool == kFilledRectangleTool)
        SectRgn(mask.get(), Changed(), mask.get());
    itsPanorama->MapRgnFromImage(mask.get());
    if (!EmptyRect(&source))
        itsScratch->CopyToCurrent(&source, &window, srcCopy, mask.get());
    CopyRgn(itsRegion.get(), itsPreviousRegion.get());
}

void CShapeDrag::RefreshIfBlended(const Rect& shape)
{
    // The drag shows the shape at full strength. At 100 % opacity and transfer mode 0 that may
    // stay; otherwise the window is refreshed to show the layer as it blends.
    if (itsLayer->GetLayerOpacity() == 100 && itsLayer->GetTransferMode() == 0)
        return;
    Rect window = shape;
    itsPanorama->MapRectFromImage(&window);
    itsPanorama->RefreshRect(&window);
}

bool CShapeDrag::DragLine(
    Point start, short modifiers, CArrowHeadsPane* arrows, ShiftConstraint* constraint, const UndoStep& prepareUndo)
{
    if (!arrows || !Begin())
        return false;
    Point startWindow = start;
    itsPanorama->MapPointFromImage(&startWindow);
    // Starting from the start point means nothing is composed until the mouse moves; a plain click
    // then commits an all-white scratch image, which changes no pixel.
    Point last = start;
    Point window = startWindow;
    Rect previous {};
    while (StillDown()) {
        itsPanorama->Prepare(false);
        SetClip(itsClip.get());
        Point point = MouseInImage(&window);
        if (constraint)
            constraint->Constrain(start, &point, modifiers);
        if (!SamePoint(point, last)) {
            Feedback(window, startWindow, true);
            const Rect now = ComposeLine(start, point, arrows);
            ShowOnWindow(previous, now, itsSettings.line);
            previous = now;
            last = point;
        }
        RGBForeColor(&kBlack);
        Feedback(window, startWindow, false);
    }
    // Must come before Commit, while the layer still holds its old pixels.
    if (prepareUndo)
        prepareUndo();
    Commit(nullptr, itsSettings.line);
    RefreshIfBlended(previous);
    return true;
}

bool CShapeDrag::DragShape(Point start, short modifiers, const UndoStep& prepareUndo)
{
    if (!Begin())
        return false;
    Point startWindow = start;
    itsPanorama->MapPointFromImage(&startWindow);
    Point last = start;
    Point window = startWindow;
    Rect shape { start.v, start.h, start.v, start.h };
    Rect previous = shape;
    while (StillDown()) {
        itsPanorama->Prepare(false);
        SetClip(itsClip.get());
        const Point point = elastic_shape::Squared(start, MouseInImage(&window), modifiers);
        // A mouse at rest costs no composition; without this the same shape would be drawn again
        // on each pass.
        if (SamePoint(point, last))
            continue;
        last = point;
        Feedback(window, startWindow, true);
        shape = elastic_shape::ShapeRect(start, point, modifiers);
        const Rect now = ComposeShape(start, point, shape, previous);
        if (IsFilledTool(itsTool))
            ShowFilledOnWindow();
        else
            ShowOnWindow(previous, now, kBlack);
        // The rectangle ComposeShape returned goes back in as previous; ChangedArea compares it
        // with itsComposed to allow the bands.
        previous = now;
    }
    Feedback(window, startWindow, false);
    if (prepareUndo)
        prepareUndo();
    toolbox::OwnedRegion mask;
    ReleaseMask(shape, mask.get());
    Commit(mask.get(), kBlack);
    RefreshIfBlended(previous);
    return true;
}

void CShapeDrag::ComposeOutline(const Rect& previous, RgnHandle segment)
{
    CGWLocker drawing(itsScratch.get(), true);
    RGBBackColor(&kWhite);
    EraseRect(&previous);
    RGBForeColor(&itsSettings.line);
    // Erasing the old segment's bounds also cuts into finished segments that cross them, so the
    // whole outline is painted again before the new segment.
    PaintRgn(itsRegion.get());
    PaintRgn(segment);
    RGBForeColor(&kBlack);
}

namespace {

// Whether the button has left the state it had at the start of a segment: released while held, or pressed
// while up. The press or release that ends the segment is taken from the queue, so that the mouse stands where
// it happened and the next segment starts from there.
bool ButtonChanged(bool held, bool* gone)
{
    EventRecord ending;
    if (held) {
        if (StillDown())
            return false;
        // Takes the release out of the queue; left there, it could be met again by a later
        // segment.
        GetNextEvent(mUpMask, &ending);
        return true;
    }
    // With the button up the hand's movements and press come through the event source; a hand that is gone
    // (no source and nothing posted) ends the segment instead of waiting for ever.
    const toolbox::HandAction action = toolbox::AwaitHand(mDownMask, &ending);
    *gone = action == toolbox::HandAction::gone;
    return action == toolbox::HandAction::event || *gone;
}

} // namespace

Point CShapeDrag::RubberBandLine(Point from, Point* window)
{
    const toolbox::ShapeRasterizer raster(itsBounds);
    toolbox::OwnedRegion segment;
    // Read once on entry, so a segment begun with the button down ends at the release and one
    // begun with it up ends at the next press: both dragging and clicking from corner to corner
    // work.
    const bool held = Button();
    Point last = from;
    Point point = from;
    Rect previous { from.v, from.h, from.v, from.h };
    for (;;) {
        itsPanorama->Prepare(false);
        SetClip(itsClip.get());
        const bool changed = ButtonChanged(held, &itsHandGone);
        // Read after the button test, so that the last point is where the press or release was
        // found, and before the break, so that it is not lost.
        point = MouseInImage(window);
        if (changed)
            break;
        if (SamePoint(point, last))
            continue;
        last = point;
        raster.PenLine(from, point, itsSettings.pen, segment.get());
        ComposeOutline(previous, segment.get());
        Rect now;
        GetRegionBounds(segment.get(), &now);
        Rect both;
        // Rendering the layers over the old segment also wipes finished segments there, so the
        // copy covers the old bounds as well as the new.
        UnionRect(&previous, &now, &both);
        ShowOnWindow(previous, both, kBlack);
        previous = now;
    }
    // The loop leaves before composing its last point, so the segment is drawn once more to its
    // true end.
    raster.PenLine(from, point, itsSettings.pen, segment.get());
    ComposeOutline(previous, segment.get());
    Rect now;
    GetRegionBounds(segment.get(), &now);
    UnionRect(&previous, &now, &now);
    ShowOnWindow(previous, now, kBlack);
    // Joined only now that it is final; added during the loop, every passing position would stay
    // in the outline.
    UnionRgn(itsRegion.get(), segment.get(), itsRegion.get());
    return point;
}

bool CShapeDrag::DragIrregularPoly(Point start, bool filled, const UndoStep& prepareUndo)
{
    if (!Begin())
        return false;
    SetEmptyRgn(itsRegion.get());
    Point startWindow = start;
    itsPanorama->MapPointFromImage(&startWindow);
    // Kept in window pixels, so the box is equally easy to hit at any zoom. PtInRect leaves out
    // the right and bottom edges: a start at 100 takes 97 to 102.
    const Rect closing { short(startWindow.v - 3), short(startWindow.h - 3), short(startWindow.v + 3),
        short(startWindow.h + 3) };
    std::vector<Point> corners;
    Point from = start;
    for (;;) {
        Point window;
        from = RubberBandLine(from, &window);
        corners.push_back(from);
        // The first segment is tested too, so a click released within the box ends the polygon at
        // once. A hand that is gone also ends it, as no further press would come.
        if (PtInRect(window, &closing) || itsHandGone)
            break;
    }
    toolbox::OwnedRegion mask;
    CopyRgn(itsRegion.get(), mask.get());
    if (filled) {
        // Closes the ring for the rasterizer. The loop has stored at least one corner, so front
        // exists.
        corners.push_back(corners.front());
        toolbox::OwnedRegion inside;
        toolbox::ShapeRasterizer(itsBounds).Polygon(corners, inside.get());
        CGWLocker drawing(itsScratch.get(), true);
        RGBForeColor(&itsSettings.fore);
        PaintRgn(inside.get());
        RGBForeColor(&itsSettings.line);
        // The fill has covered the inner half of the outline, so the outline is painted again on
        // top.
        PaintRgn(itsRegion.get());
        RGBForeColor(&kBlack);
        UnionRgn(mask.get(), inside.get(), mask.get());
    }
    Rect area;
    // Runs on both returns below: after a refused undo step it clears the rubber band from the
    // window, after Commit it shows the layer. Waiting presses and releases are dropped so that
    // they do not act as new clicks. The guard comes after mask and area, which therefore still
    // exist when it runs.
    ScopeGuard refresh([&] {
        GetRegionBounds(mask.get(), &area);
        itsPanorama->MapRectFromImage(&area);
        itsPanorama->RefreshRect(&area);
        FlushEvents(mDownMask | mUpMask, 0);
    });
    if (prepareUndo && !prepareUndo())
        return false;
    return Commit(mask.get(), kBlack);
}
