#pragma once

// A single-channel image of 32-bit floating-point values, the exchange format between off-screen images and
// numeric processing: one channel of an image is copied in, computed on in single precision, and copied back
// out with clamping.
//
// Pixel (x, y) is value y * width + x; rows follow each other without a gap. The size rectangle always has its
// top-left at (0, 0), and areas given to the operations are in the same coordinates.
//
// Conversions: 8-bit grey pixels become 255 - byte and come back as 255 - value (below 0 black, above 255 white);
// deep grey values are taken as they are and come back clamped to the image's bit depth; a colour channel
// (0 alpha, 1 red, 2 green, 3 blue) is taken as its byte and comes back clamped to 0..255. Going back, values
// are truncated toward zero and NaN counts as 0.
//
// Every access to the values needs a lock (Lock/Unlock, counted); the operations balance their own locks.

#include "foundation/CCollaborator.h"
#include "toolbox/base/MacTypes.h"

class CGWorld;
class CDeepGrayGWorld;

class CFPImage : public CCollaborator {
public:
    CFPImage();
    // An image of source's size whose values are not set.
    explicit CFPImage(const CFPImage* source);
    CFPImage(const CFPImage&) = delete;
    CFPImage& operator=(const CFPImage&) = delete;
    ~CFPImage() override;

    using CCollaborator::Copy;

    // Takes source's size and a copy of its values.
    virtual void Copy(const CFPImage* source);
    // Takes the image's size and one channel of its values; images that are neither grey nor 32-bit colour go
    // through a 32-bit copy.
    virtual void CopyFromGWorld(CGWorld* image, long channel);
    // Writes the values into one channel of an image of the same size (else -50); the other channels keep
    // their values.
    virtual void CopyToGWorld(CGWorld* image, long channel);
    virtual void Lock() const;
    virtual void Unlock() const;
    virtual Handle GetPixels() const;
    virtual void GetSizeRect(Rect* r) const;
    virtual long GetRowBytes() const;
    virtual unsigned long GetPixelCount() const;
    // Stretches the values linearly so that a low value becomes 0 and a high value range. area (null: the
    // whole image) chooses the pixels whose statistics set the two values; bottomFraction and topFraction of
    // those pixels are cut off at each end, in steps of a 101-bin histogram. Negative low values are taken as
    // 0. outScale and outOffset, when given, receive the factor (+infinity for a flat image) and the offset.
    virtual void AutoStretch(
        float range, Rect* area, float topFraction, float bottomFraction, float* outScale, float* outOffset);
    virtual void Scale(float factor);
    virtual void Offset(float amount);
    // Over the whole image, or over the part of area inside it (-50 when there is none).
    virtual void GetMinMax(float* min, float* max, Rect* area);
    virtual void Fill(float value, Rect* area);
    // value -= factor * other value; the other image must have this one's size (else -50).
    virtual void ScaleAndSubtract(const CFPImage* other, float factor);
    // Pixel by pixel with an image of the same size (else -50); division follows IEEE rules.
    virtual void Add(const CFPImage* other);
    virtual void Subtract(const CFPImage* other);
    virtual void Multiply(const CFPImage* other);
    virtual void Divide(const CFPImage* other);
    virtual void Subtract(double amount);
    virtual void Add(double amount);
    virtual void Divide(double divisor);
    virtual void Multiply(double factor);
    // The single conversions; the caller holds this image's lock and the sizes must agree (else -50).
    virtual void CopyFrom8Bit(CGWorld* image);
    virtual void CopyFromDeep(CDeepGrayGWorld* image);
    virtual void CopyFromColour(CGWorld* image, long channel);
    virtual void CopyTo8Bit(CGWorld* image);
    virtual void CopyToDeep(CDeepGrayGWorld* image);
    virtual void CopyToColour(CGWorld* image, long channel);
    virtual void DisposeData();

    // The first value (null without pixels); the image must be locked.
    float* GetBaseAddress() const;
    long GetLockCount() const { return lockCount; }

private:
    long Width() const { return long(sizeRect.right) - sizeRect.left; }
    long Height() const { return long(sizeRect.bottom) - sizeRect.top; }
    void Allocate(long width, long height);
    void RequireSizeOf(const CGWorld* image) const;
    // The part of area inside the image (the whole image for null); -50 when that is empty.
    Rect AreaWithin(const Rect* area) const;
    template <typename Operation> void CombineWith(const CFPImage* other, Operation operation);
    template <typename Operation> void ForEachValue(Operation operation);

    Handle pixels;
    Rect sizeRect;
    UInt32 pixelCount;
    mutable SInt32 lockCount;
};
