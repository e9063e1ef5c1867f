#pragma once

// A CoreGraphics image decoded from a PNG file held in a handle, usually a resource.

#include "foundation/CRect.h"
#include "toolbox/quickdraw/CoreGraphics.h"

class MPNGImage {
public:
    // Takes over the handle. Data that is no PNG file fails the assertion "imageRef".
    explicit MPNGImage(Handle data);
    // The resource of that type and id, detached; missing: the Resource Manager's error, or -192.
    MPNGImage(long id, ResType type);
    MPNGImage(const MPNGImage& other);
    MPNGImage& operator=(const MPNGImage&) = delete;
    ~MPNGImage();

    CGImageRef GetImage() const { return image; }
    // At the origin, the image's width and height in pixels.
    const CRect& GetBounds() const { return bounds; }

private:
    void LoadFromHandle(Handle data);

    CGImageRef image;
    CRect bounds;
};
