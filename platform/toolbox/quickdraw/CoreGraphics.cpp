#include "toolbox/quickdraw/CoreGraphics.h"

#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/PngDecoder.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

struct CGDataProvider {
    std::atomic<int> references { 1 };
    void* info = nullptr;
    const UInt8* data = nullptr;
    size_t size = 0;
    CGDataProviderReleaseDataCallback release = nullptr;
};

struct CGColorSpace {
    std::atomic<int> references { 1 };
};

struct CGImage {
    std::atomic<int> references { 1 };
    size_t width = 0;
    size_t height = 0;
    size_t rowBytes = 0;
    CGBitmapInfo alpha = kCGImageAlphaNone;
    CGDataProviderRef provider = nullptr;
    // What the pixels were decoded from, kept alive with the image.
    CGDataProviderRef source = nullptr;
};

namespace toolbox::cg {

// A premultiplied colour, components 0 ... 1.
struct Paint {
    float a = 0, r = 0, g = 0, b = 0;
};

struct GState {
    CGAffineTransform ctm { 1, 0, 0, 1, 0, 0 };
    CGAffineTransform textMatrix { 1, 0, 0, 1, 0, 0 };
    // The clip in device pixels: [left, right) x [bottom, top).
    int clipLeft = 0, clipBottom = 0, clipRight = 0, clipTop = 0;
    Paint fill { 1, 0, 0, 0 };
    Paint stroke { 1, 0, 0, 0 };
    float alpha = 1;
    float lineWidth = 1;
};

// A span of device pixels [x0, x1) x [y0, y1).
struct Span {
    int x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

} // namespace toolbox::cg

struct CGContext {
    std::atomic<int> references { 1 };
    int width = 0;
    int height = 0;
    // Memory contexts.
    UInt8* data = nullptr;
    size_t rowBytes = 0;
    CGBitmapInfo alpha = kCGImageAlphaPremultipliedFirst;
    // Port contexts.
    CGrafPtr port = nullptr;
    Rect portBounds {};
    toolbox::cg::GState state;
    std::vector<toolbox::cg::GState> saved;
};

namespace {

using toolbox::cg::GState;
using toolbox::cg::Paint;
using toolbox::cg::Span;

Paint PaintOf(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    float a = std::clamp(float(alpha), 0.0f, 1.0f);
    return Paint { a, std::clamp(float(red), 0.0f, 1.0f) * a, std::clamp(float(green), 0.0f, 1.0f) * a,
        std::clamp(float(blue), 0.0f, 1.0f) * a };
}

Paint Scaled(const Paint& p, float k)
{
    return Paint { p.a * k, p.r * k, p.g * k, p.b * k };
}

UInt8 Byte(float value)
{
    return UInt8(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// An ARGB pixel as a premultiplied colour, by where its alpha is and whether the colours carry it.
Paint ReadARGB(const UInt8* p, CGBitmapInfo alpha)
{
    float a = alpha == kCGImageAlphaNoneSkipFirst || alpha == kCGImageAlphaNone ? 1.0f : p[0] / 255.0f;
    float k = alpha == kCGImageAlphaPremultipliedFirst ? 1.0f / 255.0f : a / 255.0f;
    return Paint { a, p[1] * k, p[2] * k, p[3] * k };
}

void WriteARGB(UInt8* p, const Paint& c, CGBitmapInfo alpha)
{
    if (alpha == kCGImageAlphaPremultipliedFirst) {
        p[0] = Byte(c.a);
        p[1] = Byte(c.r);
        p[2] = Byte(c.g);
        p[3] = Byte(c.b);
        return;
    }
    float k = c.a > 0 ? 1.0f / c.a : 0.0f;
    p[0] = alpha == kCGImageAlphaNoneSkipFirst ? 0xFF : Byte(c.a);
    p[1] = Byte(c.r * k);
    p[2] = Byte(c.g * k);
    p[3] = Byte(c.b * k);
}

Paint Over(const Paint& src, const Paint& dst)
{
    float k = 1 - src.a;
    return Paint { src.a + dst.a * k, src.r + dst.r * k, src.g + dst.g * k, src.b + dst.b * k };
}

// A user-space rectangle in device space: x0 <= x1, y0 <= y1.
void ToDevice(const CGAffineTransform& m, const CGRect& r, float* x0, float* y0, float* x1, float* y1)
{
    float ax = m.a * r.origin.x + m.tx, bx = m.a * (r.origin.x + r.size.width) + m.tx;
    float ay = m.d * r.origin.y + m.ty, by = m.d * (r.origin.y + r.size.height) + m.ty;
    *x0 = std::min(ax, bx);
    *x1 = std::max(ax, bx);
    *y0 = std::min(ay, by);
    *y1 = std::max(ay, by);
}

// The device pixels whose centres lie in the rectangle, within the clip.
Span PixelsOf(const CGContext& context, float x0, float y0, float x1, float y1)
{
    const GState& s = context.state;
    Span span { int(std::lround(x0)), int(std::lround(y0)), int(std::lround(x1)), int(std::lround(y1)) };
    span.x0 = std::max(span.x0, s.clipLeft);
    span.y0 = std::max(span.y0, s.clipBottom);
    span.x1 = std::min(span.x1, s.clipRight);
    span.y1 = std::min(span.y1, s.clipTop);
    return span;
}

// Lays the colours paint gives for each pixel of the span over the context's pixels.
template <class PaintAt> void Composite(CGContext& context, const Span& span, PaintAt paintAt)
{
    if (span.Empty())
        return;
    if (context.data) {
        for (int y = span.y0; y < span.y1; ++y) {
            UInt8* row = context.data + size_t(context.height - 1 - y) * context.rowBytes;
            for (int x = span.x0; x < span.x1; ++x) {
                UInt8* p = row + size_t(x) * 4;
                WriteARGB(p, Over(paintAt(x, y), ReadARGB(p, context.alpha)), context.alpha);
            }
        }
        return;
    }
    // A port: the colours and their coverage go through two 32-bit worlds and CopyDeepMask.
    Rect target { SInt16(context.portBounds.bottom - span.y1), SInt16(context.portBounds.left + span.x0),
        SInt16(context.portBounds.bottom - span.y0), SInt16(context.portBounds.left + span.x1) };
    GWorldPtr colours = nullptr;
    GWorldPtr mask = nullptr;
    if (NewGWorld(&colours, 32, &target, nullptr, nullptr, 0) != noErr
        || NewGWorld(&mask, 32, &target, nullptr, nullptr, 0) != noErr) {
        if (colours)
            DisposeGWorld(colours);
        return;
    }
    PixMapHandle colourPixels = GetGWorldPixMap(colours);
    PixMapHandle maskPixels = GetGWorldPixMap(mask);
    LockPixels(colourPixels);
    LockPixels(maskPixels);
    for (int y = span.y0; y < span.y1; ++y) {
        int row = span.y1 - 1 - y;
        auto* c = reinterpret_cast<UInt32*>(GetPixBaseAddr(colourPixels) + row * GetPixRowBytes(colourPixels));
        auto* m = reinterpret_cast<UInt32*>(GetPixBaseAddr(maskPixels) + row * GetPixRowBytes(maskPixels));
        for (int x = span.x0; x < span.x1; ++x) {
            UInt8 argb[4];
            WriteARGB(argb, paintAt(x, y), kCGImageAlphaFirst);
            c[x - span.x0] = toolbox::Pixel32(argb[1], argb[2], argb[3]);
            m[x - span.x0] = toolbox::GreyPixel32(255 - argb[0]);
        }
    }
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(context.port, nullptr);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    ForeColor(blackColor);
    BackColor(whiteColor);
    // The context has its own clip: the port's clip region does not hold for it.
    RgnHandle portClip = NewRgn();
    GetClip(portClip);
    Rect open { -32767, -32767, 32767, 32767 };
    ClipRect(&open);
    CopyDeepMask(GetPortBitMapForCopyBits(colours), GetPortBitMapForCopyBits(mask),
        GetPortBitMapForCopyBits(context.port), &target, &target, &target, srcCopy, nullptr);
    SetClip(portClip);
    DisposeRgn(portClip);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(colours);
    DisposeGWorld(mask);
}

void ResetClip(CGContext& context)
{
    context.state.clipLeft = 0;
    context.state.clipBottom = 0;
    context.state.clipRight = context.width;
    context.state.clipTop = context.height;
}

CGContextRef NewContext(int width, int height)
{
    auto* context = new CGContext;
    context->width = std::max(width, 0);
    context->height = std::max(height, 0);
    ResetClip(*context);
    return context;
}

// The image scaled into rect, its first row at the rect's smallest user-space y or at its largest.
void DrawImageRows(CGContextRef context, const CGRect& rect, CGImageRef image, bool firstRowAtMinY)
{
    if (!context || !image || image->width == 0 || image->height == 0)
        return;
    const CGAffineTransform& m = context->state.ctm;
    float x0, y0, x1, y1;
    ToDevice(m, rect, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0)
        return;
    // Where the first row lands in device space: at the low or the high device edge.
    float firstRowUserY = firstRowAtMinY ? rect.origin.y : rect.origin.y + rect.size.height;
    bool firstRowLow = m.d * firstRowUserY + m.ty <= (y0 + y1) / 2;
    bool mirrored = m.a < 0;
    const UInt8* pixels = image->provider->data;
    float alpha = context->state.alpha;
    Composite(*context, PixelsOf(*context, x0, y0, x1, y1), [&](int x, int y) {
        float u = (x + 0.5f - x0) / (x1 - x0);
        float v = (y + 0.5f - y0) / (y1 - y0);
        if (mirrored)
            u = 1 - u;
        if (!firstRowLow)
            v = 1 - v;
        size_t column = std::min(size_t(u * float(image->width)), image->width - 1);
        size_t row = std::min(size_t(v * float(image->height)), image->height - 1);
        return Scaled(ReadARGB(pixels + row * image->rowBytes + column * 4, image->alpha), alpha);
    });
}

} // namespace

// ---- Data providers, colour spaces and images ------------------------------------------------------------------

CGDataProviderRef CGDataProviderCreateWithData(
    void* info, const void* data, size_t size, CGDataProviderReleaseDataCallback release)
{
    auto* provider = new CGDataProvider;
    provider->info = info;
    provider->data = static_cast<const UInt8*>(data);
    provider->size = size;
    provider->release = release;
    return provider;
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider)
{
    if (provider)
        ++provider->references;
    return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider)
{
    if (!provider || --provider->references > 0)
        return;
    if (provider->release)
        provider->release(provider->info, provider->data, provider->size);
    delete provider;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB()
{
    return new CGColorSpace;
}

void CGColorSpaceRelease(CGColorSpaceRef space)
{
    if (space && --space->references == 0)
        delete space;
}

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
    CGColorSpaceRef, CGBitmapInfo bitmapInfo, CGDataProviderRef provider, const CGFloat*, bool, CGColorRenderingIntent)
{
    if (!provider || bitsPerComponent != 8 || bitsPerPixel != 32 || bytesPerRow < width * 4)
        return nullptr;
    if (height > 0 && provider->size < (height - 1) * bytesPerRow + width * 4)
        return nullptr;
    auto* image = new CGImage;
    image->width = width;
    image->height = height;
    image->rowBytes = bytesPerRow;
    image->alpha = bitmapInfo & 0x1F;
    image->provider = CGDataProviderRetain(provider);
    return image;
}

CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*, bool, CGColorRenderingIntent)
{
    if (!source)
        return nullptr;
    size_t width = 0, height = 0;
    UInt8* pixels = toolbox::DecodePNGToARGB(source->data, source->size, &width, &height);
    if (!pixels)
        return nullptr;
    CGDataProviderRef decoded = CGDataProviderCreateWithData(nullptr, pixels, width * height * 4,
        [](void*, const void* data, size_t) { std::free(const_cast<void*>(data)); });
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(
        width, height, 8, 32, width * 4, space, kCGImageAlphaFirst, decoded, nullptr, false, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(decoded);
    if (image)
        image->source = CGDataProviderRetain(source);
    return image;
}

CGImageRef CGImageRetain(CGImageRef image)
{
    if (image)
        ++image->references;
    return image;
}

void CGImageRelease(CGImageRef image)
{
    if (!image || --image->references > 0)
        return;
    CGDataProviderRelease(image->provider);
    CGDataProviderRelease(image->source);
    delete image;
}

size_t CGImageGetWidth(CGImageRef image)
{
    return image ? image->width : 0;
}

size_t CGImageGetHeight(CGImageRef image)
{
    return image ? image->height : 0;
}

// ---- Contexts --------------------------------------------------------------------------------------------------

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,
    CGColorSpaceRef, CGBitmapInfo info)
{
    CGBitmapInfo alpha = info & 0x1F;
    bool argb = alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaFirst
        || alpha == kCGImageAlphaNoneSkipFirst;
    if (!data || !argb || bitsPerComponent != 8 || bytesPerRow < width * 4 || width > 32767 || height > 32767)
        return nullptr;
    CGContextRef context = NewContext(int(width), int(height));
    context->data = static_cast<UInt8*>(data);
    context->rowBytes = bytesPerRow;
    context->alpha = alpha;
    return context;
}

CGContextRef CGContextRetain(CGContextRef context)
{
    if (context)
        ++context->references;
    return context;
}

void CGContextRelease(CGContextRef context)
{
    if (context && --context->references == 0)
        delete context;
}

OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context)
{
    if (!port || !context)
        return paramErr;
    Rect bounds;
    GetPortBounds(port, &bounds);
    *context = NewContext(bounds.right - bounds.left, bounds.bottom - bounds.top);
    (*context)->port = port;
    (*context)->portBounds = bounds;
    return noErr;
}

OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context)
{
    if (!port || !context || !*context || (*context)->port != port)
        return paramErr;
    CGContextRelease(*context);
    *context = nullptr;
    return noErr;
}

OSStatus SyncCGContextOriginWithPort(CGContextRef context, CGrafPtr port)
{
    if (!context || !port)
        return paramErr;
    // Device pixel (0, 0) is the bottom left of the port's bounds; a port whose origin moved keeps its local
    // coordinates once the context is flipped.
    Rect bounds;
    GetPortBounds(port, &bounds);
    context->state.ctm = CGAffineTransform { 1, 0, 0, 1, CGFloat(-bounds.left), CGFloat(bounds.top) };
    return noErr;
}

void CGContextSynchronize(CGContextRef)
{
}

void CGContextSaveGState(CGContextRef context)
{
    if (context)
        context->saved.push_back(context->state);
}

void CGContextRestoreGState(CGContextRef context)
{
    if (!context || context->saved.empty())
        return;
    context->state = context->saved.back();
    context->saved.pop_back();
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty)
{
    if (!context)
        return;
    CGAffineTransform& m = context->state.ctm;
    m.tx += m.a * tx;
    m.ty += m.d * ty;
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy)
{
    if (!context)
        return;
    context->state.ctm.a *= sx;
    context->state.ctm.d *= sy;
}

CGAffineTransform CGContextGetCTM(CGContextRef context)
{
    return context ? context->state.ctm : CGAffineTransform { 1, 0, 0, 1, 0, 0 };
}

CGAffineTransform CGContextGetTextMatrix(CGContextRef context)
{
    return context ? context->state.textMatrix : CGAffineTransform { 1, 0, 0, 1, 0, 0 };
}

void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix)
{
    if (context)
        context->state.textMatrix = matrix;
}

void CGContextClipToRect(CGContextRef context, CGRect rect)
{
    if (!context)
        return;
    float x0, y0, x1, y1;
    ToDevice(context->state.ctm, rect, &x0, &y0, &x1, &y1);
    Span span = PixelsOf(*context, x0, y0, x1, y1);
    GState& s = context->state;
    s.clipLeft = span.x0;
    s.clipBottom = span.y0;
    s.clipRight = std::max(span.x0, span.x1);
    s.clipTop = std::max(span.y0, span.y1);
}

void CGContextSetAlpha(CGContextRef context, CGFloat alpha)
{
    if (context)
        context->state.alpha = std::clamp(float(alpha), 0.0f, 1.0f);
}

void CGContextSetInterpolationQuality(CGContextRef, CGInterpolationQuality)
{
}

void CGContextSetLineWidth(CGContextRef context, CGFloat width)
{
    if (context)
        context->state.lineWidth = std::max(float(width), 0.0f);
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    if (context)
        context->state.fill = PaintOf(red, green, blue, alpha);
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    if (context)
        context->state.stroke = PaintOf(red, green, blue, alpha);
}

void CGContextFillRect(CGContextRef context, CGRect rect)
{
    if (!context)
        return;
    float x0, y0, x1, y1;
    ToDevice(context->state.ctm, rect, &x0, &y0, &x1, &y1);
    Paint paint = Scaled(context->state.fill, context->state.alpha);
    Composite(*context, PixelsOf(*context, x0, y0, x1, y1), [&](int, int) { return paint; });
}

void CGContextStrokeRect(CGContextRef context, CGRect rect)
{
    if (!context)
        return;
    // The line runs along the edges, half of its width on either side.
    float x0, y0, x1, y1;
    ToDevice(context->state.ctm, rect, &x0, &y0, &x1, &y1);
    float w = context->state.lineWidth * std::fabs(context->state.ctm.a) / 2;
    float h = context->state.lineWidth * std::fabs(context->state.ctm.d) / 2;
    Paint paint = Scaled(context->state.stroke, context->state.alpha);
    auto stroke = [&](float a0, float b0, float a1, float b1) {
        Composite(*context, PixelsOf(*context, a0, b0, a1, b1), [&](int, int) { return paint; });
    };
    stroke(x0 - w, y0 - h, x1 + w, y0 + h); // bottom
    stroke(x0 - w, y1 - h, x1 + w, y1 + h); // top
    stroke(x0 - w, y0 + h, x0 + w, y1 - h); // left
    stroke(x1 - w, y0 + h, x1 + w, y1 - h); // right
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image)
{
    DrawImageRows(context, rect, image, false);
}

OSStatus HIViewDrawCGImage(CGContextRef context, const CGRect* rect, CGImageRef image)
{
    if (!context || !rect || !image)
        return paramErr;
    DrawImageRows(context, *rect, image, true);
    return noErr;
}
