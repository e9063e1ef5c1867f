/*
 * Turns the inner sites of a Bayer row into 32-bit pixels with vector instructions.
 * DemosaicInteriorRow runs the 16-site AVX2 loop first, lets the 8-site SSE2 loop take what still
 * fits, and answers where it stopped. Both loops sum neighbours in 16-bit lanes, pick the rule for
 * each site with a mask of the non-green lanes, then invert, apply the gain and pack. Without
 * x86-64 and a GNU-style compiler nothing is written and the caller gets its starting site back.
 */
#include "shared/cameras/BayerInteriorRows.h"

#include "toolbox/base/PixelComponents.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QX_BAYER_LANES 1
#endif

namespace {

// Shared by all rows and read on each DemosaicInteriorRow call, so a new limit holds from the next
// call on.
BayerLanes gWidest = BayerLanes::kAvx2;

#ifdef QX_BAYER_LANES

// The lanes put red 16 bits up, green 8 and blue at the bottom of each word.
static_assert(toolbox::Pixel32(1, 2, 3) == 0x010203u);
// The bits of a pixel outside its three components; they are carried over from what the output
// already holds.
constexpr std::uint32_t kKept = ~toolbox::ComponentsMask(32);
// x / 5 is (x * 0xCCCD) >> 18 for every 16-bit x.
constexpr short kFifth = short(0xCCCD);

// Which channel each of the three computed values goes to: the row's own non-green colour, green, the other one.
struct Channels {
    // Indexes into value and gain, where 0 is red, 1 green and 2 blue.
    int own, other;
};
Channels ChannelsOf(const BayerInteriorRow& row)
{
    return row.redRow ? Channels { 0, 2 } : Channels { 2, 0 };
}

// The non-green lanes: the odd ones when the first site is green.
bool FirstSiteGreen(const BayerInteriorRow& row, long from)
{
    // For from = 1 in a row whose odd sites are green, both sides are false and the first lane is
    // green. The loops advance by even steps, so the answer holds for each step.
    return ((from & 1) == 0) == row.evenSitesGreen;
}

inline __m128i Widen8(const std::uint8_t* at)
{
    // Reads exactly eight bytes. The load from x + 1 therefore ends at site x + 8, which is still
    // inside the row because to is at most the width less 1.
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), _mm_setzero_si128());
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// v × the 16.16 gain, limited to 255: whole × v + the high half of fraction × v, exactly as the 32-bit product.
inline __m128i Gain(__m128i v, __m128i whole, __m128i fraction)
{
    // The sum cannot wrap: with the whole part at most 256, the largest case is 255 × 256 + 254 =
    // 65534. A gain of 1.5 on 100 gives 100 + 50 = 150.
    const __m128i product = _mm_add_epi16(_mm_mullo_epi16(v, whole), _mm_mulhi_epu16(v, fraction));
    // SSE2 has no unsigned 16-bit minimum, so the excess over 255 is taken off: 300 loses 45,
    // while 200 loses 0.
    return _mm_sub_epi16(product, _mm_subs_epu16(product, _mm_set1_epi16(255)));
}

template <bool kGreenKeepsSample> long RowSse2(const BayerInteriorRow& row, long from, long to)
{
    const Channels channels = ChannelsOf(row);
    // Lane 0 is the low half of each 32-bit word, so 0xFFFF0000 marks the odd lanes and 0x0000FFFF
    // the even ones.
    const __m128i nonGreen = _mm_set1_epi32(FirstSiteGreen(row, from) ? int(0xFFFF0000) : 0x0000FFFF);
    // For a value from 0 to 255, an exclusive or with 255 equals 255 - value.
    const __m128i flip = _mm_set1_epi16(row.invert ? 255 : 0), fifth = _mm_set1_epi16(kFifth);
    const __m128i kept = _mm_set1_epi32(int(kKept));
    __m128i whole[3], fraction[3];
    for (int c = 0; c < 3; ++c) {
        whole[c] = _mm_set1_epi16(short(row.gain[c].whole));
        fraction[c] = _mm_set1_epi16(short(row.gain[c].fraction));
    }
    long x = from;
    for (; x + 8 <= to; x += 8) {
        const __m128i diag = _mm_add_epi16(_mm_add_epi16(Widen8(row.up + x - 1), Widen8(row.up + x + 1)),
            _mm_add_epi16(Widen8(row.down + x - 1), Widen8(row.down + x + 1)));
        const __m128i lr = _mm_add_epi16(Widen8(row.row + x - 1), Widen8(row.row + x + 1));
        const __m128i ud = _mm_add_epi16(Widen8(row.up + x), Widen8(row.down + x));
        const __m128i site = Widen8(row.row + x);
        __m128i value[3];
        value[channels.own] = Select(nonGreen, site, _mm_srli_epi16(lr, 1));
        // The high half of the product is already a shift by 16; the further 2 complete the 18
        // that dividing by five needs. A sum of 1000 gives 200.
        value[1] = Select(nonGreen, _mm_srli_epi16(_mm_add_epi16(lr, ud), 2),
            kGreenKeepsSample ? site : _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(site, diag), fifth), 2));
        value[channels.other] = Select(nonGreen, _mm_srli_epi16(diag, 2), _mm_srli_epi16(ud, 1));
        for (int c = 0; c < 3; ++c)
            value[c] = Gain(_mm_xor_si128(value[c], flip), whole[c], fraction[c]);
        // Red 1, green 2 and blue 3 make the words 0x0203 and 0x0001, which interleave to
        // 0x00010203. The top byte stays 0, so the kept bits can simply be merged in.
        const __m128i greenBlue = _mm_or_si128(_mm_slli_epi16(value[1], 8), value[2]);
        auto* out = reinterpret_cast<__m128i*>(row.out + x);
        const __m128i low = _mm_unpacklo_epi16(greenBlue, value[0]);
        const __m128i high = _mm_unpackhi_epi16(greenBlue, value[0]);
        _mm_storeu_si128(out, _mm_or_si128(low, _mm_and_si128(_mm_loadu_si128(out), kept)));
        _mm_storeu_si128(out + 1, _mm_or_si128(high, _mm_and_si128(_mm_loadu_si128(out + 1), kept)));
    }
    return x;
}

// The target attribute allows AVX2 here without enabling it for the whole file; functions that use
// this helper need the same target.
__attribute__((target("avx2"), always_inline)) inline __m256i Widen16(const std::uint8_t* at)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

__attribute__((target("avx2"), always_inline)) inline __m256i Gain16(__m256i v, __m256i whole, __m256i fraction)
{
    const __m256i product = _mm256_add_epi16(_mm256_mullo_epi16(v, whole), _mm256_mulhi_epu16(v, fraction));
    return _mm256_min_epu16(product, _mm256_set1_epi16(255));
}

template <bool kGreenKeepsSample>
__attribute__((target("avx2"))) long RowAvx2(const BayerInteriorRow& row, long from, long to)
{
    const Channels channels = ChannelsOf(row);
    const __m256i nonGreen = _mm256_set1_epi32(FirstSiteGreen(row, from) ? int(0xFFFF0000) : 0x0000FFFF);
    const __m256i flip = _mm256_set1_epi16(row.invert ? 255 : 0), fifth = _mm256_set1_epi16(kFifth);
    const __m256i kept = _mm256_set1_epi32(int(kKept));
    __m256i whole[3], fraction[3];
    for (int c = 0; c < 3; ++c) {
        whole[c] = _mm256_set1_epi16(short(row.gain[c].whole));
        fraction[c] = _mm256_set1_epi16(short(row.gain[c].fraction));
    }
    long x = from;
    for (; x + 16 <= to; x += 16) {
        const __m256i diag = _mm256_add_epi16(_mm256_add_epi16(Widen16(row.up + x - 1), Widen16(row.up + x + 1)),
            _mm256_add_epi16(Widen16(row.down + x - 1), Widen16(row.down + x + 1)));
        const __m256i lr = _mm256_add_epi16(Widen16(row.row + x - 1), Widen16(row.row + x + 1));
        const __m256i ud = _mm256_add_epi16(Widen16(row.up + x), Widen16(row.down + x));
        const __m256i site = Widen16(row.row + x);
        __m256i value[3];
        // The blend takes its second argument where the mask is set, the reverse of Select's
        // order.
        value[channels.own] = _mm256_blendv_epi8(_mm256_srli_epi16(lr, 1), site, nonGreen);
        value[1] = _mm256_blendv_epi8(
            kGreenKeepsSample ? site : _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(site, diag), fifth), 2),
            _mm256_srli_epi16(_mm256_add_epi16(lr, ud), 2), nonGreen);
        value[channels.other] = _mm256_blendv_epi8(_mm256_srli_epi16(ud, 1), _mm256_srli_epi16(diag, 2), nonGreen);
        for (int c = 0; c < 3; ++c)
            value[c] = Gain16(_mm256_xor_si256(value[c], flip), whole[c], fraction[c]);
        const __m256i greenBlue = _mm256_or_si256(_mm256_slli_epi16(value[1], 8), value[2]);
        // Within each 128-bit half: words 0-3 and 8-11 low, 4-7 and 12-15 high.
        const __m256i low = _mm256_unpacklo_epi16(greenBlue, value[0]);
        const __m256i high = _mm256_unpackhi_epi16(greenBlue, value[0]);
        auto* out = reinterpret_cast<__m256i*>(row.out + x);
        // Unpacking works within each half, so the halves are joined again here: 0x20 gives sites
        // 0-7 and 0x31 gives sites 8-15.
        const __m256i first = _mm256_permute2x128_si256(low, high, 0x20);
        const __m256i second = _mm256_permute2x128_si256(low, high, 0x31);
        _mm256_storeu_si256(out, _mm256_or_si256(first, _mm256_and_si256(_mm256_loadu_si256(out), kept)));
        _mm256_storeu_si256(out + 1, _mm256_or_si256(second, _mm256_and_si256(_mm256_loadu_si256(out + 1), kept)));
    }
    return x;
}

#endif

} // namespace

void LimitBayerLanes(BayerLanes widest)
{
    gWidest = widest;
}

BayerLaneGain LaneGainOf(std::uint32_t fixedGain)
{
    // Without the limit of 256, a large whole part would wrap in the 16-bit product. 0x00018000
    // splits into 1 and 0x8000.
    return { std::uint16_t(std::min<std::uint32_t>(fixedGain >> 16, 256)), std::uint16_t(fixedGain & 0xFFFF) };
}

long DemosaicInteriorRow(const BayerInteriorRow& row, long from, long to)
{
#ifdef QX_BAYER_LANES
    // The processor is asked once. SSE2 needs no such question, as every x86-64 processor has it.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && gWidest >= BayerLanes::kAvx2)
        from = row.greenKeepsSample ? RowAvx2<true>(row, from, to) : RowAvx2<false>(row, from, to);
    // Continues where the AVX2 loop stopped: for sites 1 to 30 (to = 31), AVX2 takes 1-16, this
    // loop 17-24, and 25 is answered.
    if (gWidest >= BayerLanes::kSse2)
        from = row.greenKeepsSample ? RowSse2<true>(row, from, to) : RowSse2<false>(row, from, to);
#else
    (void)row;
    (void)to;
#endif
    return from;
}
