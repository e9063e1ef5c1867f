/*
 * Wraps a CoreGraphics context and ends it in the way it was obtained. A context begun on a
 * QuickDraw port is aligned, flipped and clipped to it by SyncToQD; an existing one is retained
 * and otherwise left as it is. A non-null port marks the first kind for the destructor.
 */
#include "controls/MCGContext.h"

#include "foundation/LException.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

namespace {

void ThrowIfError(OSStatus status)
{
    if (status != noErr)
        throw LException(status);
}

} // namespace

CGRect CGRectOf(const CRect& r)
{
    // Widths in full: a wide-open clip box is wider than 16 bits.
    return CGRectMake(r.left, r.top, CGFloat(int(r.right) - r.left), CGFloat(int(r.bottom) - r.top));
}

MCGContext::MCGContext()
    : context(nullptr)
    , port(nullptr)
{
}

MCGContext::MCGContext(CGrafPtr qdPort)
    : context(nullptr)
    , port(nullptr)
{
    ThrowIfError(QDBeginCGContext(qdPort, &context));
    port = qdPort;
    try {
        SyncToQD(qdPort);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the context has to be
        // ended here.
        QDEndCGContext(port, &context);
        throw;
    }
}

MCGContext::MCGContext(CGContextRef existing)
    : context(CGContextRetain(existing))
    , port(nullptr)
{
}

MCGContext::~MCGContext()
{
    if (!context)
        return;
    // Marks the drawing for flushing to its destination before the context is given up.
    CGContextSynchronize(context);
    if (port)
        QDEndCGContext(port, &context);
    else
        CGContextRelease(context);
}

void MCGContext::SyncToQD(CGrafPtr qdPort)
{
    ThrowIfError(SyncCGContextOriginWithPort(context, qdPort));
    Rect bounds;
    GetPortBounds(qdPort, &bounds);
    // The flip precedes the clip, because the clip box is in QuickDraw coordinates and would
    // otherwise land upside down.
    ReverseCoordinateSystem(CRect(bounds));
    RgnHandle clip = NewRgn();
    GetPortClipRegion(qdPort, clip);
    Rect clipBox;
    GetRegionBounds(clip, &clipBox);
    DisposeRgn(clip);
    CGContextClipToRect(context, CGRectOf(CRect(clipBox)));
}

void MCGContext::ReverseCoordinateSystem(const CRect& bounds)
{
    CGAffineTransform textMatrix = CGContextGetTextMatrix(context);
    // With bounds 200 high, y = 10 becomes 190 from the bottom. A second call would turn the axis
    // back.
    CGContextTranslateCTM(context, 0, bounds.Height());
    CGContextScaleCTM(context, 1, -1);
    CGContextSetTextMatrix(context, textMatrix);
}

void MCGContext::SetFillColour(float red, float green, float blue, float alpha)
{
    CGContextSetRGBFillColor(context, red, green, blue, alpha);
}

void MCGContext::SetStrokeColour(float red, float green, float blue, float alpha)
{
    CGContextSetRGBStrokeColor(context, red, green, blue, alpha);
}

void MCGContext::FillRect(const CRect& r)
{
    CGContextFillRect(context, CGRectOf(r));
}

void MCGContext::StrokeRect(const CRect& r)
{
    CGContextStrokeRect(context, CGRectOf(r));
}

void MCGContext::DrawImage(CGImageRef image, const CGRect& r)
{
    // Used because CGContextDrawImage would draw the image upside down in a flipped context.
    ThrowIfError(HIViewDrawCGImage(context, &r, image));
}
