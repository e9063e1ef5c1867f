#pragma once

// Combines converted source pixels with destination pixels by a transfer mode, in the destination's
// pixel format.
//
// Boolean modes: srcCopy replaces; srcOr paints every source pixel that is not the back colour's value
// (a white source pixel) and srcBic paints those with the back colour; srcXor inverts the destination
// where the source is black (bits of the indices, or of the colours with black as all ones). The not-
// modes take the inverted source (the converter inverts it). Arithmetic modes work per component at the
// destination's component size (5 or 8 bits for direct maps; 16 bits through the colour table for
// indexed ones): blend weighs source and destination by the op colour, (s * w + d * (max - w)) / max
// with w taken as a 16-bit weight, truncated; addPin adds and pins at the op colour; addOver adds modulo
// the component range; subPin takes source from destination and pins at the op colour from below;
// subOver subtracts modulo the range; addMax and adMin keep the larger or smaller component. transparent
// copies every source pixel that is not the back colour; hilite swaps the back and hilite colours in the
// destination under every source pixel that is not the back colour.

#include "toolbox/quickdraw/ColorMatcher.h"
#include "toolbox/quickdraw/PixelAccess.h"

#include <memory>
#include <vector>

namespace toolbox {

// The weights of blend on 8-bit components as the vector blend takes them: per component (red, green, blue) those
// of the source when it is the larger (up) and when the destination is (down); scaled, multipliers that give
// the exact quotients in one multiplication, worked out once for all the pixels.
struct ByteBlendWeights {
    RGBColor op {};
    UInt16 up[3] {};
    UInt16 down[3] {};
    bool scaled = false;
};

class TransferMode {
public:
    // mode is a transfer mode without the ditherCopy flag; backValue and hiliteValue are the
    // destination values of the back and hilite colours.
    TransferMode(int mode, const PixelAccess& dst, UInt32 backValue, UInt32 hiliteValue, const RGBColor& opColor);

    // srcCopy and notSrcCopy: the result is the source as converted (and inverted).
    bool IsCopy() const;
    bool IsBlend() const;
    // transparent: the source's pixels that are not the back value replace the destination's.
    bool IsTransparent() const;
    UInt32 BackValue() const { return mBack; }
    // The source colour of a boolean mode is inverted first (the not- modes).
    static bool InvertsSource(int mode);
    // Boolean modes colourise their source by the fore and back colours.
    static bool IsBoolean(int mode);

    // dst[i] = src[i] mode dst[i].
    void Apply(const UInt32* src, UInt32* dst, int count) const;
    // The same, pixel by pixel without the shortcuts that Apply takes; Apply always gives what this gives.
    void ApplyEach(const UInt32* src, UInt32* dst, int count) const;

    // Weighs result against original per component by a mask colour (black: result, white: original).
    UInt32 Weigh(UInt32 result, UInt32 original, const RGBColor& mask) const;

private:
    // blend, addPin, addOver, subPin, addMax, subOver and adMin: worked out per colour component.
    bool IsArithmetic() const;
    UInt32 Arithmetic(UInt32 s, UInt32 d) const;
    // Arithmetic on an indexed map through the answers already worked out for each pair of indices.
    void ApplyIndexedArithmetic(const UInt32* src, UInt32* dst, int count) const;
    UInt32 CombineComponents(UInt32 s, UInt32 d, int depth) const;
    UInt32 Component(UInt32 s, UInt32 d, int index, UInt32 max) const;
    RGBColor ColorOf(UInt32 value) const;
    UInt32 FromColor(const RGBColor& color) const;

    int mMode;
    const PixelAccess& mDst;
    UInt32 mBack;
    UInt32 mHilite;
    RGBColor mOp;
    ByteBlendWeights mByteWeights;
    std::shared_ptr<const ColorMatcher> mMatcher;
    // For an arithmetic mode on an indexed map: the result of every pair of indices (source index high), each
    // worked out when first met, as an image of a few colours meets few pairs many times over.
    mutable std::vector<UInt16> mPairs;
};

} // namespace toolbox
