/*
 * Packs bytes greedily into run and literal packets, and unpacks them either with both buffers
 * bounded or with only the destination bounded. The three coders work on local copies of the
 * caller's pointers and store them back at the end, so successive calls continue where the last
 * one stopped.
 */
#include "toolbox/base/PackBits.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long kMaxPacket = 128;
// Runs shorter than this stay inside a literal packet: a two-byte run costs as much as its literal bytes.
constexpr long kShortestRun = 3;

long RunLength(const UInt8* p, long available)
{
    long n = 1;
    while (n < available && n < kMaxPacket && p[n] == p[0])
        ++n;
    return n;
}

} // namespace

long toolbox::PackBitsMaxSize(long srcBytes)
{
    // Adds srcBytes / 127 rounded up: 128 bytes give 128 + 254 / 127 = 130.
    return srcBytes + (srcBytes + kMaxPacket - 2) / (kMaxPacket - 1);
}

void PackBits(Ptr* srcPtr, Ptr* dstPtr, short srcBytes)
{
    const UInt8* src = reinterpret_cast<const UInt8*>(*srcPtr);
    const UInt8* end = src + std::max<short>(srcBytes, 0);
    UInt8* dst = reinterpret_cast<UInt8*>(*dstPtr);
    while (src < end) {
        long run = RunLength(src, end - src);
        // With runs capped at 128, the header 1 - run goes no lower than -127 and can't become the
        // skipped value -128.
        if (run >= kShortestRun) {
            *dst++ = UInt8(1 - run);
            *dst++ = *src;
            src += run;
            continue;
        }
        const UInt8* literal = src;
        // A literal grows until a run worth packing starts. For "aabbb" it takes "aa" (header 1),
        // then the run of three gets header -2.
        while (src < end && src - literal < kMaxPacket && RunLength(src, end - src) < kShortestRun)
            ++src;
        long count = std::min<long>(src - literal, kMaxPacket);
        src = literal + count;
        *dst++ = UInt8(count - 1);
        std::memcpy(dst, literal, count);
        dst += count;
    }
    *srcPtr = reinterpret_cast<Ptr>(const_cast<UInt8*>(src));
    *dstPtr = reinterpret_cast<Ptr>(dst);
}

bool toolbox::UnpackBitsChecked(Ptr* srcPtr, const char* srcEnd, Ptr* dstPtr, long dstBytes)
{
    const char* src = *srcPtr;
    char* dst = *dstPtr;
    char* dstEnd = dst + std::max<long>(dstBytes, 0);
    bool ok = true;
    while (dst < dstEnd) {
        if (src >= srcEnd) {
            ok = false;
            break;
        }
        SInt8 header = SInt8(*src);
        if (header == -128) {
            ++src;
            continue;
        }
        long count = header >= 0 ? header + 1 : 1 - header;
        long needed = header >= 0 ? 1 + count : 2;
        // Both limits are tested before copying, so a refused packet leaves the two pointers at
        // its start.
        if (count > dstEnd - dst || needed > srcEnd - src) {
            ok = false;
            break;
        }
        if (header >= 0)
            std::memcpy(dst, src + 1, count);
        else
            std::memset(dst, src[1], count);
        src += needed;
        dst += count;
    }
    *srcPtr = const_cast<Ptr>(src);
    *dstPtr = dst;
    return ok;
}

void UnpackBits(Ptr* srcPtr, Ptr* dstPtr, short dstBytes)
{
    char* dst = *dstPtr;
    char* dstEnd = dst + std::max<short>(dstBytes, 0);
    const char* src = *srcPtr;
    while (dst < dstEnd) {
        SInt8 header = SInt8(*src++);
        if (header == -128)
            continue;
        long count = std::min<long>(header >= 0 ? header + 1 : 1 - header, dstEnd - dst);
        if (header >= 0) {
            std::memcpy(dst, src, count);
            // The source moves past the whole packet even when the copy was cut: with five
            // literals and room for three, it still advances five.
            src += header + 1;
        } else {
            std::memset(dst, *src++, count);
        }
        dst += count;
    }
    *srcPtr = const_cast<Ptr>(src);
    *dstPtr = dst;
}
