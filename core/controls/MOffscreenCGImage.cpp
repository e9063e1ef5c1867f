/*
 * Makes one block of pixels serve two CoreGraphics objects: a bitmap context that draws into it
 * and an image that reads it through a data provider. The provider receives the block together
 * with a function that frees it, so the block lives until the last holder of the provider lets go.
 */
#include "controls/MOffscreenCGImage.h"

#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/MacErrors.h"

#include <cstdlib>
#include <cstring>

namespace {

void FreeBuffer(void*, const void* data, size_t)
{
    std::free(const_cast<void*>(data));
}

} // namespace

MOffscreenCGImage::MOffscreenCGImage(const CRect& r)
    : image(nullptr)
    , provider(nullptr)
    , bounds(r)
    , buffer(nullptr)
{
    size_t width = size_t(std::max<int>(bounds.Width(), 0));
    size_t height = size_t(std::max<int>(bounds.Height(), 0));
    size_t size = width * height * 4;
    // Empty or inverted bounds are clamped to a size of 0 and get no buffer; 10 by 5 pixels take
    // 10 * 5 * 4 = 200 bytes.
    if (size > 0) {
        buffer = static_cast<UInt8*>(std::malloc(size));
        if (!buffer)
            Failure(memFullErr, 0);
        std::memset(buffer, 0, size);
    }
    provider = CGDataProviderCreateWithData(nullptr, buffer, size, FreeBuffer);
    if (!provider) {
        std::free(buffer);
        Failure(memFullErr, 0);
    }
    // The destructor does not run when a constructor raises, so until Dismiss this guard gives
    // back the image and the provider, and with the provider the buffer.
    ScopeGuard release([this] {
        CGImageRelease(image);
        CGDataProviderRelease(provider);
    });
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    ScopeGuard releaseSpace([space] { CGColorSpaceRelease(space); });
    image = CGImageCreate(
        width, height, 8, 32, width * 4, space, kCGImageAlphaFirst, provider, nullptr, true, kCGRenderingIntentDefault);
    if (!image)
        Failure(memFullErr, 0);
    context = CGBitmapContextCreate(buffer, width, height, 8, width * 4, space, kCGImageAlphaPremultipliedFirst);
    if (!context)
        Failure(memFullErr, 0);
    release.Dismiss();
    ReverseCoordinateSystem(bounds);
}

MOffscreenCGImage::~MOffscreenCGImage()
{
    CGImageRelease(image);
    CGDataProviderRelease(provider);
}
