#pragma once

// A CoreGraphics context that draws into a zero-filled ARGB buffer which is at the same time an image: what is drawn
// can be read back pixel by pixel (alpha, red, green, blue bytes, rows from the top) and drawn elsewhere.

#include "controls/MCGContext.h"

class MOffscreenCGImage : public MCGContext {
public:
    // Allocation failures raise -108.
    explicit MOffscreenCGImage(const CRect& bounds);
    ~MOffscreenCGImage() override;

    CGImageRef GetImage() const { return image; }
    UInt8* GetBuffer() const { return buffer; }
    const CRect& GetBounds() const { return bounds; }

private:
    CGImageRef image;
    CGDataProviderRef provider;
    CRect bounds;
    UInt8* buffer;
};
