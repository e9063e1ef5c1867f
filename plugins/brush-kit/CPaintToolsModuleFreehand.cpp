// The freehand tools of the paint module: pencil, paintbrush, airbrush and eraser follow the mouse while the
// button is down, each stroke one undo step, and report the mouse to the image window's info bar and rulers.

#include "CAirbrushPickerPane.h"
#include "CBrushPickerPane.h"
#include "CPaintToolsModule.h"

#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <memory>

namespace {

// Turns a held mouse button into paint with loops that poll the mouse until StillDown fails;
// Option makes the click a colour pick instead. Pencil and airbrush draw straight into the layer
// and redraw the view as they go. The brush collects its stroke in a 1-bit mask, previews it on
// the window and copies it to the layer after the release, while the eraser paints the window
// under an edit recording whose stop replays it into the layer. On each route PrepareUndo comes
// before the stroke's first change to the layer.
constexpr RGBColor kBlack { 0, 0, 0 };
constexpr short kOptionKey = 0x800;
constexpr short kEraserSide = 11;
constexpr OSType kBrushPane = 'BRSH';
constexpr OSType kAirbrushPane = 'AIRB';

bool SamePoint(Point a, Point b)
{
    return a.h == b.h && a.v == b.v;
}

// The mouse in image pixels.
Point ImageMouse(CLayerPanorama* panorama)
{
    // GetMouse answers in the current port's local coordinates, so the view has to be prepared
    // first.
    panorama->Prepare(true);
    Point mouse;
    GetMouse(&mouse);
    panorama->MapPointToImage(&mouse, true);
    return mouse;
}

Point WindowPoint(CLayerPanorama* panorama, Point image)
{
    panorama->MapPointFromImage(&image);
    return image;
}

// The set pixels of the 1-bit mask's source rectangle onto the current port's destination, in the colour.
void CopyMask(const CGWorld& mask, const Rect& source, const Rect& destination, const RGBColor& colour)
{
    CGWLocker lock(&mask, false);
    RGBForeColor(&colour);
    GrafPtr port;
    GetPort(&port);
    // With srcOr, set mask bits take the fore colour and clear bits leave the destination as it
    // was, so a whole frame can be copied without wiping what surrounds the stroke.
    CopyBits(reinterpret_cast<const BitMap*>(*mask.GetPixMap(false)), GetPortBitMapForCopyBits(port), &source,
        &destination, srcOr, nullptr);
    RGBForeColor(&kBlack);
}

} // namespace

void CPaintToolsModule::PencilDraw(Point start, short modifiers)
{
    CLayerPanorama* panorama = Panorama();
    CLayer* layer = CurrentLayer();
    if (modifiers & kOptionKey) {
        // Passing 0 drops the held modifiers, so the pick sets the fore colour even with Shift
        // down.
        DoSyringe(start, 0);
        return;
    }
    if (!panorama || !layer)
        return;
    panorama->Prepare(true);
    Point windowStart = start;
    panorama->MapPointFromImage(&windowStart);
    RGBColor under;
    GetClickedPixel(windowStart, &under);
    // Starting on a pixel of the fore colour draws in the back colour: with black on white, a
    // click on black draws white. The choice is made once, before any drawing, or the stroke would
    // flip against its own pixels.
    const RGBColor colour = EqualColour(under, itsFore) ? itsBack : itsFore;
    PrepareUndo();
    Point last = start;
    bool first = true;
    do {
        Point p = ImageMouse(panorama);
        itsConstraint.Constrain(start, &p, modifiers);
        // Here continue jumps to the StillDown test, so a resting mouse draws nothing new but a
        // release still ends the loop. The first pass is let through so that a click without
        // movement leaves a dot.
        if (!first && SamePoint(p, last))
            continue;
        if (layer->PrepareToDrawToImage()) {
            ScopeGuard finish([&] { layer->FinishDrawing(); });
            RGBForeColor(&colour);
            PenNormal();
            MoveTo(p.h, p.v);
            LineTo(first ? p.h : last.h, first ? p.v : last.v);
            RGBForeColor(&kBlack);
        }
        panorama->RedrawVisiblePortion();
        last = p;
        first = false;
        FeedbackMouseInfo(WindowPoint(panorama, p), windowStart, true);
    } while (StillDown());
    FeedbackMouseInfo(WindowPoint(panorama, last), windowStart, false);
}

void CPaintToolsModule::PaintBrushDraw(Point start, short modifiers)
{
    if (modifiers & kOptionKey) {
        DoSyringe(start, 0);
        return;
    }
    auto* brush = FindPane<CBrushPickerPane>(kBrushPane);
    CLayerPanorama* panorama = Panorama();
    CLayer* layer = CurrentLayer();
    if (!brush || !panorama || !layer)
        return;
    Rect frame;
    panorama->GetImageSrcFrame(&frame);
    auto mask = std::make_unique<CGWorld>(&frame, 1, nullptr, 0);
    {
        CGWLocker lock(mask.get(), true);
        EraseRect(&frame);
    }
    const Point windowStart = WindowPoint(panorama, start);
    Rect footprint;
    brush->GetBrushRect(&footprint);
    // Half the brush plus one pixel of margin: a footprint with right 8 gives 8 / 2 + 1 = 5. The
    // segment below grows by this on both sides, which also keeps a dot or a straight horizontal
    // stroke from yielding an empty rectangle.
    const short mh = short(footprint.right / 2 + 1);
    const short mv = short(footprint.bottom / 2 + 1);
    Point previous = start;
    do {
        Point p = ImageMouse(panorama);
        itsConstraint.Constrain(start, &p, modifiers);
        FeedbackMouseInfo(WindowPoint(panorama, p), windowStart, true);
        {
            CGWLocker lock(mask.get(), true);
            RGBForeColor(&kBlack);
            brush->PaintLine(p, previous);
            PenNormal();
        }
        Rect segment;
        Pt2Rect(p, previous, &segment);
        InsetRect(&segment, short(-mh), short(-mv));
        if (SectRect(&segment, &frame, &segment)) {
            Rect window = segment;
            panorama->MapRectFromImage(&window);
            panorama->Prepare(true);
            CopyMask(*mask, segment, window, itsFore);
        }
        previous = p;
    } while (StillDown());
    FeedbackMouseInfo(WindowPoint(panorama, previous), windowStart, false);
    // The loop touched just the mask and the window, so the undo step can wait until here, right
    // before the layer changes.
    PrepareUndo();
    if (layer->PrepareToDrawToImage()) {
        ScopeGuard finish([&] { layer->FinishDrawing(); });
        CopyMask(*mask, frame, frame, itsFore);
    }
    panorama->Refresh();
}

void CPaintToolsModule::EraserDraw(Point start, short modifiers)
{
    if (modifiers & kOptionKey) {
        // Unlike the other tools, the eraser paints with the back colour, so its pick is sent
        // there.
        DoSyringe(start, kOptionKey);
        return;
    }
    CLayerPanorama* panorama = Panorama();
    if (!panorama || !CurrentLayer())
        return;
    SetClipToVisImage();
    Point windowStart = start;
    panorama->MapPointFromImage(&windowStart);
    Rect frame;
    panorama->GetImageDestFrame(&frame);
    StartEditRecording(frame);
    // A position the mouse is not expected to have, so that the first pass paints a square even if
    // the mouse never moves.
    Point last { -32768, -32768 };
    {
        // Whatever ends the stroke, the squares drawn so far reach the layer as one step.
        ScopeGuard stop([&] {
            RGBForeColor(&kBlack);
            StopEditRecording();
        });
        do {
            panorama->Prepare(true);
            Point mouse;
            GetMouse(&mouse);
            itsConstraint.Constrain(windowStart, &mouse, modifiers);
            if (SamePoint(mouse, last))
                continue;
            last = mouse;
            FeedbackMouseInfo(mouse, windowStart, true);
            // The clip is set after the feedback and directly before painting, to keep the square
            // off the window outside the image.
            SetClipToVisImage();
            RGBForeColor(&itsBack);
            // The mouse is the square's top left corner, in window pixels: v 20, h 30 gives top
            // 20, left 30, bottom 31, right 41.
            const Rect square { mouse.v, mouse.h, short(mouse.v + kEraserSide), short(mouse.h + kEraserSide) };
            PaintRect(&square);
        } while (StillDown());
    }
    FeedbackMouseInfo(last, windowStart, false);
    panorama->Refresh();
}

void CPaintToolsModule::AirbrushDraw(Point start, short modifiers)
{
    if (modifiers & kOptionKey) {
        DoSyringe(start, 0);
        return;
    }
    auto* airbrush = FindPane<CAirbrushPickerPane>(kAirbrushPane);
    CLayerPanorama* panorama = Panorama();
    CLayer* layer = CurrentLayer();
    if (!airbrush || !panorama || !layer)
        return;
    PrepareUndo();
    UInt32 lastSpray = 0;
    do {
        const Point p = ImageMouse(panorama);
        // The pace comes from the clock, not from movement, so a resting mouse keeps spraying:
        // with a flow of 6 ticks, a spray at tick 1000 is followed by one at 1006 or later. The
        // unsigned difference stays right when the tick count wraps.
        if (TickCount() - lastSpray < UInt32(airbrush->FlowToTicks()))
            continue;
        lastSpray = TickCount();
        if (layer->PrepareToDrawToImage()) {
            ScopeGuard finish([&] { layer->FinishDrawing(); });
            airbrush->Airbrush(p);
        }
        panorama->RedrawVisiblePortion();
    } while (StillDown());
    panorama->Refresh();
}
