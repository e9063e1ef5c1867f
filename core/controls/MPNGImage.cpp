/*
 * Decodes a PNG held in a handle into a CoreGraphics image that copies of the object share by
 * reference count. The handle is locked and given to a data provider, whose release function
 * disposes of it when the last user of the provider is gone; until then the bytes must not move.
 */
#include "controls/MPNGImage.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

namespace {

// The provider owns the locked handle from now on.
void DisposeData(void* info, const void*, size_t)
{
    Handle data = static_cast<Handle>(info);
    HUnlock(data);
    DisposeHandle(data);
}

} // namespace

MPNGImage::MPNGImage(Handle data)
    : image(nullptr)
{
    LoadFromHandle(data);
}

MPNGImage::MPNGImage(long id, ResType type)
    : image(nullptr)
{
    Handle data = GetResource(type, short(id));
    if (!data) {
        OSErr error = ResError();
        Failure(error != noErr ? error : OSErr(resNotFound), 0);
    }
    // DisposeData ends with DisposeHandle, which must not be used on a handle that still belongs
    // to a resource file, so the tie is cut first.
    DetachResource(data);
    LoadFromHandle(data);
}

MPNGImage::MPNGImage(const MPNGImage& other)
    : image(CGImageRetain(other.image))
    , bounds(other.bounds)
{
}

MPNGImage::~MPNGImage()
{
    CGImageRelease(image);
}

void MPNGImage::LoadFromHandle(Handle data)
{
    HLock(data);
    CGDataProviderRef pictProvider
        = CGDataProviderCreateWithData(data, data ? *data : nullptr, size_t(GetHandleSize(data)), DisposeData);
    QX_ASSERT(pictProvider);
    image = CGImageCreateWithPNGDataProvider(pictProvider, nullptr, false, kCGRenderingIntentDefault);
    // The image holds its own reference to the provider; this gives up just the one from the
    // create call.
    CGDataProviderRelease(pictProvider);
    CGImageRef imageRef = image;
    QX_ASSERT(imageRef);
    bounds = CRect(0, 0, short(CGImageGetWidth(image)), short(CGImageGetHeight(image)));
}
