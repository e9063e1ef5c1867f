#include "toolbox/quickdraw/TransferMode.h"

#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>

namespace toolbox {

namespace {

UInt16 OpComponent(const RGBColor& c, int index)
{
    return index == 0 ? c.red : (index == 1 ? c.green : c.blue);
}

int NormalisedMode(int mode)
{
    if (mode >= patCopy && mode <= notPatBic)
        return mode - patCopy;
    if ((mode >= blend && mode <= adMin) || mode == hilite || (mode >= srcCopy && mode <= notSrcBic))
        return mode;
    return srcCopy;
}

// blend over a span of direct pixels with Bits bits per component: each component becomes
// (s * w + d * (65535 - w)) / 65535. Both products come from tables of the component's values; their sum
// stays below 2^24, where (n + (n >> 16) + 1) >> 16 is n / 65535.
template <int Bits> void BlendDirect(const UInt32* src, UInt32* dst, int count, const RGBColor& op)
{
    constexpr UInt32 levels = 1u << Bits;
    const UInt32 weights[3] = { op.red, op.green, op.blue };
    UInt32 ofSource[3][levels], ofDestination[3][levels];
    for (int index = 0; index < 3; ++index) {
        for (UInt32 c = 0; c < levels; ++c) {
            ofSource[index][c] = c * weights[index];
            ofDestination[index][c] = c * (65535 - weights[index]);
        }
    }
    auto mix = [&](UInt32 s, UInt32 d, int index) {
        const int shift = (2 - index) * Bits;
        UInt32 n = ofSource[index][(s >> shift) & (levels - 1)] + ofDestination[index][(d >> shift) & (levels - 1)];
        return ((n + (n >> 16) + 1) >> 16) << shift;
    };
    for (int i = 0; i < count; ++i)
        dst[i] = mix(src[i], dst[i], 0) | mix(src[i], dst[i], 1) | mix(src[i], dst[i], 2);
}

} // namespace

TransferMode::TransferMode(
    int mode, const PixelAccess& dst, UInt32 backValue, UInt32 hiliteValue, const RGBColor& opColor)
    : mMode(NormalisedMode(mode))
    , mDst(dst)
    , mBack(backValue)
    , mHilite(hiliteValue)
    , mOp(opColor)
{
    if (!dst.IsDirect())
        mMatcher = ColorMatcher::ForTable(dst.Table());
}

bool TransferMode::IsCopy() const
{
    return mMode == srcCopy || mMode == notSrcCopy;
}

bool TransferMode::InvertsSource(int mode)
{
    int m = NormalisedMode(mode);
    return m >= notSrcCopy && m <= notSrcBic;
}

bool TransferMode::IsBoolean(int mode)
{
    return NormalisedMode(mode) <= notSrcBic;
}

RGBColor TransferMode::ColorOf(UInt32 value) const
{
    return mDst.ColorOf(value);
}

UInt32 TransferMode::FromColor(const RGBColor& color) const
{
    if (mDst.IsDirect())
        return mDst.DirectValueOf(color);
    return mMatcher ? mMatcher->IndexOf(color) : 0;
}

UInt32 TransferMode::Component(UInt32 s, UInt32 d, int index, UInt32 max) const
{
    int shift = 16 - (max == 0xFFFF ? 16 : (max == 0xFF ? 8 : 5));
    UInt32 op = OpComponent(mOp, index);
    UInt32 pin = op >> shift;
    switch (mMode) {
    case blend:
        return UInt32((UInt64(s) * op + UInt64(d) * (65535 - op)) / 65535);
    case addPin:
        return std::min(s + d, pin);
    case addOver:
        return (s + d) & max;
    case subPin:
        return d > s ? std::max(d - s, pin) : pin;
    case subOver:
        return (d - s) & max;
    case addMax:
        return std::max(s, d);
    default: // adMin
        return std::min(s, d);
    }
}

UInt32 TransferMode::CombineComponents(UInt32 s, UInt32 d, int bits) const
{
    UInt32 max = (1u << bits) - 1;
    UInt32 result = 0;
    for (int index = 0; index < 3; ++index) {
        int shift = (2 - index) * bits;
        result |= Component((s >> shift) & max, (d >> shift) & max, index, max) << shift;
    }
    return result;
}

UInt32 TransferMode::Arithmetic(UInt32 s, UInt32 d) const
{
    if (mDst.IsDirect())
        return CombineComponents(s, d, mDst.ComponentBits());
    RGBColor a = ColorOf(s);
    RGBColor b = ColorOf(d);
    RGBColor out = { UInt16(Component(a.red, b.red, 0, 0xFFFF)), UInt16(Component(a.green, b.green, 1, 0xFFFF)),
        UInt16(Component(a.blue, b.blue, 2, 0xFFFF)) };
    return FromColor(out);
}

void TransferMode::Apply(const UInt32* src, UInt32* dst, int count) const
{
    if (mMode == blend && mDst.Depth() == 32)
        return BlendDirect<8>(src, dst, count, mOp);
    if (mMode == blend && mDst.Depth() == 16)
        return BlendDirect<5>(src, dst, count, mOp);
    UInt32 mask = mDst.PixelMask();
    UInt32 directBits = mDst.Depth() == 16 ? 0x7FFF : 0x00FFFFFF;
    for (int i = 0; i < count; ++i) {
        UInt32 s = src[i];
        UInt32& d = dst[i];
        switch (mMode) {
        case srcCopy:
        case notSrcCopy:
            d = s;
            break;
        case srcOr:
        case notSrcOr:
            d = s == mBack ? d : s;
            break;
        case srcBic:
        case notSrcBic:
            d = s == mBack ? d : mBack;
            break;
        case srcXor:
        case notSrcXor:
            d = mDst.IsDirect() ? (~(s ^ d) & directBits) : ((s ^ d) & mask);
            break;
        case transparent:
            d = s == mBack ? d : s;
            break;
        case hilite:
            if (s != mBack)
                d = d == mBack ? mHilite : (d == mHilite ? mBack : d);
            break;
        default:
            d = Arithmetic(s, d);
            break;
        }
    }
}

UInt32 TransferMode::Weigh(UInt32 result, UInt32 original, const RGBColor& mask) const
{
    if (mask.red == 0 && mask.green == 0 && mask.blue == 0)
        return result;
    if (mask.red == 0xFFFF && mask.green == 0xFFFF && mask.blue == 0xFFFF)
        return original;
    RGBColor r = ColorOf(result);
    RGBColor o = ColorOf(original);
    auto weigh = [](UInt32 a, UInt32 b, UInt32 m) { return UInt16((a * (65535 - m) + b * m) / 65535); };
    return FromColor(RGBColor {
        weigh(r.red, o.red, mask.red), weigh(r.green, o.green, mask.green), weigh(r.blue, o.blue, mask.blue) });
}

} // namespace toolbox
