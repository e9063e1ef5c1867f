#include "toolbox/quickdraw/TransferMode.h"

#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>
#include <cstring>
#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Component c blended of s and d, pixels of Depth, at its place: (s * w + d * (65535 - w)) / 65535, worked out
// as d * 65535 + (s - d) * w in modulo arithmetic (the sum stays below 2^24, where (n + (n >> 16) + 1) >> 16
// is n / 65535). Value is one pixel or a vector of them.
template <int Depth, typename Value>
inline void MixComponent(const Value& s, const Value& d, UInt32 w, int c, Value& out)
{
    constexpr UInt32 kMax = ComponentMax(Depth);
    const int shift = ComponentShift(Depth, c);
    const Value sc = (s >> shift) & kMax;
    const Value dc = (d >> shift) & kMax;
    const Value n = (dc << 16) - dc + (sc - dc) * w;
    out |= ((n + (n >> 16) + 1) >> 16) << shift;
}

// blend over a span of direct pixels of Depth, each component weighed by its op colour component; dst may be
// the destination row itself. Eight pixels at a time go through vector registers.
template <int Depth>
[[gnu::always_inline]] inline void BlendDirect(const UInt32* src, UInt32* dst, int count, const RGBColor& op)
{
    typedef UInt32 Lanes __attribute__((vector_size(32)));
    constexpr int kLanes = sizeof(Lanes) / sizeof(UInt32);
    const UInt32 weights[3] = { op.red, op.green, op.blue };
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        Lanes s, d, out = {};
        std::memcpy(&s, src + i, sizeof s);
        std::memcpy(&d, dst + i, sizeof d);
        for (int c = 0; c < kPixelComponents; ++c)
            MixComponent<Depth>(s, d, weights[c], c, out);
        std::memcpy(dst + i, &out, sizeof out);
    }
    for (; i < count; ++i) {
        UInt32 out = 0;
        for (int c = 0; c < kPixelComponents; ++c)
            MixComponent<Depth>(src[i], dst[i], weights[c], c, out);
        dst[i] = out;
    }
}

#if defined(__x86_64__)

// floor(a * w / 65535) for sixteen 16-bit lanes a below 256, each with its weight w: the product taken in 16-bit
// halves hi and lo, and as a * w = hi * 65535 + hi + lo with hi below 255, the quotient is hi, plus one when
// hi + lo reaches 65535.
__attribute__((target("avx2"))) inline __m256i ScaleExactly(__m256i a, __m256i w)
{
    const __m256i hi = _mm256_mulhi_epu16(a, w);
    const __m256i lo = _mm256_mullo_epi16(a, w);
    const __m256i reaches = _mm256_cmpeq_epi16(_mm256_adds_epu16(hi, lo), _mm256_set1_epi16(-1));
    return _mm256_sub_epi16(hi, reaches);
}

// BlendDirect<8> eight pixels at a time (the pixels' bytes: blue, green, red, unused). With n = min(s, d) and
// a = |s - d|, the blend (s * w + d * (65535 - w)) / 65535 is n + floor(a * w / 65535) when s is the larger
// and n + floor(a * (65535 - w) / 65535) when d is: the weight of the larger. Lanes take up (s larger or equal)
// or down; with kScaled they are multipliers m for which floor(a * m / 65536) is that quotient for every a below
// 256, otherwise the weights themselves.
// The three components' values in the 16-bit lanes of four pixels' bytes, each at the byte of its component.
__attribute__((target("avx2"))) inline __m256i ComponentLanes(const UInt16 (&c)[3])
{
    short l[4] = {};
    for (int component = 0; component < kPixelComponents; ++component)
        l[ComponentByte32(component)] = short(c[component]);
    return _mm256_setr_epi16(
        l[0], l[1], l[2], l[3], l[0], l[1], l[2], l[3], l[0], l[1], l[2], l[3], l[0], l[1], l[2], l[3]);
}

template <bool kScaled>
__attribute__((target("avx2"))) inline __m256i ScaleLanes(__m256i a, __m256i sLarger, __m256i down, __m256i flip)
{
    const __m256i w = _mm256_xor_si256(down, _mm256_and_si256(sLarger, flip));
    return kScaled ? _mm256_mulhi_epu16(a, w) : ScaleExactly(a, w);
}

// BlendDirect<8> eight pixels at a time (the pixels' bytes: blue, green, red, unused). With n = min(s, d) and
// a = |s - d|, the blend (s * w + d * (65535 - w)) / 65535 is n + floor(a * w / 65535) when s is the larger
// and n + floor(a * (65535 - w) / 65535) when d is: the weight of the larger. Lanes take up (s larger or equal)
// or down; with kScaled they are multipliers m for which floor(a * m / 65536) is that quotient for every a below
// 256, otherwise the weights themselves.
template <bool kScaled>
__attribute__((target("avx2"))) void BlendByteLanes(
    const UInt32* src, UInt32* dst, int count, const UInt16 (&up)[3], const UInt16 (&down)[3])
{
    const __m256i downLanes = ComponentLanes(down);
    const __m256i flip = _mm256_xor_si256(ComponentLanes(up), downLanes);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_set1_epi32(int(ComponentsMask(32)));
    for (int i = 0; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i larger = _mm256_max_epu8(s, d);
        const __m256i smaller = _mm256_min_epu8(s, d);
        const __m256i a = _mm256_sub_epi8(larger, smaller);
        const __m256i sLarger = _mm256_cmpeq_epi8(larger, s);
        const __m256i low = ScaleLanes<kScaled>(
            _mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(sLarger, sLarger), downLanes, flip);
        const __m256i high = ScaleLanes<kScaled>(
            _mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(sLarger, sLarger), downLanes, flip);
        const __m256i out = _mm256_and_si256(_mm256_add_epi8(smaller, _mm256_packus_epi16(low, high)), colour);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
}

// Blends 32-bit pixels through the vector lanes where the processor has them; true when it did.
bool Blend32Lanes(const UInt32* src, UInt32* dst, int count, const ByteBlendWeights& weights)
{
    static const bool lanes = __builtin_cpu_supports("avx2");
    if (!lanes)
        return false;
    const int whole = count & ~7;
    if (weights.scaled)
        BlendByteLanes<true>(src, dst, whole, weights.up, weights.down);
    else
        BlendByteLanes<false>(src, dst, whole, weights.up, weights.down);
    BlendDirect<32>(src + whole, dst + whole, count - whole, weights.op);
    return true;
}

#endif

// The layers of an image view are blended 32-bit pixels: where the processor has wider vectors they are used.
void Blend32(const UInt32* src, UInt32* dst, int count, const ByteBlendWeights& weights)
{
#if defined(__x86_64__)
    if (Blend32Lanes(src, dst, count, weights))
        return;
#endif
    BlendDirect<32>(src, dst, count, weights.op);
}

// A multiplier m with floor(a * m / 65536) = floor(a * w / 65535) for every a from 0 to 255, when there is one
// below 65536. For each a the multipliers that give the quotient q make the range ceil(q * 65536 / a) ..
// ceil((q + 1) * 65536 / a) - 1; m is the smallest in all of them.
std::optional<UInt16> ByteScale(UInt32 w)
{
    UInt32 lowest = 0, highest = 0xFFFF;
    for (UInt32 a = 1; a < 256; ++a) {
        const UInt32 q = a * w / 65535;
        lowest = std::max(lowest, (q * 65536 + a - 1) / a);
        highest = std::min(highest, ((q + 1) * 65536 + a - 1) / a - 1);
    }
    if (lowest > highest)
        return std::nullopt;
    return UInt16(lowest);
}

ByteBlendWeights WeightsOf(const RGBColor& op)
{
    ByteBlendWeights weights;
    weights.op = op;
    const UInt16 w[3] = { op.red, op.green, op.blue };
    for (int i = 0; i < 3; ++i) {
        weights.up[i] = w[i];
        weights.down[i] = UInt16(65535 - w[i]);
    }
    std::optional<UInt16> up[3], down[3];
    for (int i = 0; i < 3; ++i) {
        up[i] = ByteScale(w[i]);
        down[i] = ByteScale(65535u - w[i]);
        if (!up[i] || !down[i])
            return weights;
    }
    for (int i = 0; i < 3; ++i) {
        weights.up[i] = *up[i];
        weights.down[i] = *down[i];
    }
    weights.scaled = true;
    return weights;
}

// WeightsOf, remembered for the last op colour on this thread: working the weights out takes thousands of
// divisions, more than a small blend's pixels, and the layers of a view are blended with one op colour after another.
ByteBlendWeights RememberedWeightsOf(const RGBColor& op)
{
    thread_local ByteBlendWeights last = WeightsOf({});
    if (last.op.red != op.red || last.op.green != op.green || last.op.blue != op.blue)
        last = WeightsOf(op);
    return last;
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
    if (mMode == blend && dst.Depth() == 32)
        mByteWeights = RememberedWeightsOf(opColor);
    if (!dst.IsDirect())
        mMatcher = ColorMatcher::ForTable(dst.Table());
}

bool TransferMode::IsTransparent() const
{
    return mMode == transparent;
}

bool TransferMode::IsCopy() const
{
    return mMode == srcCopy || mMode == notSrcCopy;
}

bool TransferMode::IsBlend() const
{
    return mMode == blend;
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

UInt32 TransferMode::CombineComponents(UInt32 s, UInt32 d, int depth) const
{
    const UInt32 max = ComponentMax(depth);
    UInt32 result = 0;
    for (int c = 0; c < kPixelComponents; ++c)
        result |= Component(ComponentOf(depth, s, c), ComponentOf(depth, d, c), c, max) << ComponentShift(depth, c);
    return result;
}

UInt32 TransferMode::Arithmetic(UInt32 s, UInt32 d) const
{
    if (mDst.IsDirect())
        return CombineComponents(s, d, mDst.Depth());
    RGBColor a = ColorOf(s);
    RGBColor b = ColorOf(d);
    RGBColor out = { UInt16(Component(a.red, b.red, 0, 0xFFFF)), UInt16(Component(a.green, b.green, 1, 0xFFFF)),
        UInt16(Component(a.blue, b.blue, 2, 0xFFFF)) };
    return FromColor(out);
}

bool TransferMode::IsArithmetic() const
{
    return mMode >= blend && mMode <= adMin && mMode != transparent;
}

void TransferMode::Apply(const UInt32* src, UInt32* dst, int count) const
{
    if (mMode == blend && mDst.Depth() == 32)
        return Blend32(src, dst, count, mByteWeights);
    if (mMode == blend && mDst.Depth() == 16)
        return BlendDirect<16>(src, dst, count, mOp);
    if (IsArithmetic() && !mDst.IsDirect())
        return ApplyIndexedArithmetic(src, dst, count);
    ApplyEach(src, dst, count);
}

void TransferMode::ApplyIndexedArithmetic(const UInt32* src, UInt32* dst, int count) const
{
    constexpr UInt16 kUnknown = 0xFFFF;
    const int bits = mDst.Depth();
    const UInt32 mask = mDst.PixelMask();
    if (mPairs.empty())
        mPairs.assign(size_t(1) << (2 * bits), kUnknown);
    for (int i = 0; i < count; ++i) {
        const UInt32 s = src[i];
        const UInt32 d = dst[i];
        if ((s | d) & ~mask) {
            dst[i] = Arithmetic(s, d);
            continue;
        }
        UInt16& known = mPairs[(size_t(s) << bits) | d];
        if (known == kUnknown)
            known = UInt16(Arithmetic(s, d));
        dst[i] = known;
    }
}

void TransferMode::ApplyEach(const UInt32* src, UInt32* dst, int count) const
{
    UInt32 mask = mDst.PixelMask();
    UInt32 directBits = ComponentsMask(mDst.Depth());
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
