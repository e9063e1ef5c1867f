#pragma once

// A small CoreGraphics: drawing contexts over QuickDraw ports and over ARGB memory, images over data providers,
// and PNG decoding. Coordinates follow CoreGraphics: a context's device space has its origin at the bottom left
// and y upwards; a context begun on a port covers the port's bounds. The transformation supports translation and
// scaling (no rotation); the clip is a rectangle. Rectangles are filled and stroked without anti-aliasing, each
// device pixel whose centre they cover being painted; images are drawn by nearest-neighbour sampling, blended
// "source over" with the context's alpha. Drawing into a port goes through CopyDeepMask: the port's visible region
// holds, its clip region does not (the context has its own clip).

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <cstddef>

typedef float CGFloat;

struct CGPoint {
    CGFloat x;
    CGFloat y;
};
struct CGSize {
    CGFloat width;
    CGFloat height;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
};
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return CGRect { { x, y }, { width, height } };
}

struct CGAffineTransform {
    CGFloat a, b, c, d, tx, ty;
};

typedef struct CGContext* CGContextRef;
typedef struct CGImage* CGImageRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGColorSpace* CGColorSpaceRef;

typedef UInt32 CGBitmapInfo;
// The place of alpha in a pixel; pixels are 8 bits a component, their bytes in the order named.
enum : CGBitmapInfo {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6
};
typedef SInt32 CGColorRenderingIntent;
enum : CGColorRenderingIntent { kCGRenderingIntentDefault = 0 };
typedef SInt32 CGInterpolationQuality;
enum : CGInterpolationQuality { kCGInterpolationDefault = 0, kCGInterpolationNone = 1, kCGInterpolationLow = 2 };

// ---- Data providers, colour spaces and images ------------------------------------------------------------------

typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);
// A provider over size bytes at data; release (may be null) is called with info when the last reference goes.
CGDataProviderRef CGDataProviderCreateWithData(
    void* info, const void* data, size_t size, CGDataProviderReleaseDataCallback release);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);

CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
void CGColorSpaceRelease(CGColorSpaceRef space);

// Only 8 bits a component and 32 bits a pixel are drawn; null when the provider is too small for the rows.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
    CGColorSpaceRef space, CGBitmapInfo bitmapInfo, CGDataProviderRef provider, const CGFloat* decode,
    bool shouldInterpolate, CGColorRenderingIntent intent);
// Decodes the PNG file the provider holds (any colour type and depth) into 8-bit ARGB; null when it is not a
// whole PNG file.
CGImageRef CGImageCreateWithPNGDataProvider(
    CGDataProviderRef source, const CGFloat* decode, bool shouldInterpolate, CGColorRenderingIntent intent);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);

// ---- Contexts --------------------------------------------------------------------------------------------------

// A context over width x height pixels of 8-bit ARGB at data (kCGImageAlphaPremultipliedFirst,
// kCGImageAlphaFirst or kCGImageAlphaNoneSkipFirst), the first row at the top; null for anything else.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,
    CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

// A context drawing into the port (its bounds, y upwards from their bottom); QDEndCGContext ends it.
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context);
OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context);
// Sets the transformation so that, once flipped to y downwards over the port's height, user coordinates are the
// port's local coordinates.
OSStatus SyncCGContextOriginWithPort(CGContextRef context, CGrafPtr port);
// Drawing reaches its target at once: there is nothing to synchronise.
void CGContextSynchronize(CGContextRef context);

void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
CGAffineTransform CGContextGetCTM(CGContextRef context);
CGAffineTransform CGContextGetTextMatrix(CGContextRef context);
void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix);
void CGContextClipToRect(CGContextRef context, CGRect rect);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
// The image's first row goes to the top of rect in user space (so a flipped context shows it upside down).
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
// The image upright in a flipped (y downwards) context: its first row at the smallest y of rect.
OSStatus HIViewDrawCGImage(CGContextRef context, const CGRect* rect, CGImageRef image);
