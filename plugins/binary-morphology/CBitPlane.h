#pragma once

// A 1-bit image unpacked into 64-bit words, the leftmost pixel of each word in its top bit, the bits past the
// width clear: the form in which the morphology steps treat 64 pixels per operation.
//
// The neighbour rule of one step: a pixel whose chosen neighbours (a mask of the 3 x 3 positions, bit 0 top-left
// to bit 8 bottom-right, bit 4 the centre and never used) hold more than n set pixels joins the set pixels; a set
// pixel stays set. Pixels outside the image count as clear ones of the image stepped. An erosion is the same step
// on the clear pixels: a set pixel whose chosen neighbours hold more than n clear pixels (outside ones included)
// becomes clear.

#include "toolbox/base/MacTypes.h"

#include <vector>

class CGWorld;

class CBitPlane {
public:
    static constexpr unsigned kAllNeighbours = 0x1EF;

    CBitPlane(long width, long height);
    // The pixels of a 1-bit image (any other depth fails with -50).
    explicit CBitPlane(const CGWorld& image);

    void LoadFrom(const CGWorld& image);
    // Writes the pixels into a 1-bit image of the same size (else -50).
    void StoreTo(CGWorld& image) const;

    long Width() const { return width; }
    long Height() const { return height; }
    long WordsPerRow() const { return wordsPerRow; }
    UInt64* Row(long y) { return words.data() + y * wordsPerRow; }
    const UInt64* Row(long y) const { return words.data() + y * wordsPerRow; }
    bool Get(long x, long y) const { return (Row(y)[x >> 6] >> (63 - (x & 63))) & 1; }
    void Set(long x, long y, bool on);
    // Pixels left .. right - 1 of row y: whether any is set; sets them all.
    bool AnySet(long y, long left, long right) const;
    void SetSpan(long y, long left, long right);
    void ClearSpan(long y, long left, long right);
    void Clear();
    void Invert();
    bool operator==(const CBitPlane& other) const = default;

    // One step of the neighbour rule from source (of this plane's size) into this plane.
    void Step(const CBitPlane& source, unsigned mask, int n, bool erode);
    // The classical step d times: erosion or dilation by the full 3 x 3 square, in place.
    void Square(int d, bool erode);

private:
    UInt64 TailMask() const;
    // The bits of pixels left .. right - 1 that lie in word i.
    static UInt64 SpanBits(long i, long left, long right);

    long width;
    long height;
    long wordsPerRow;
    std::vector<UInt64> words;
};
