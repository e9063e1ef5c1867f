#include "toolbox/quickdraw/StreamingCopy.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace toolbox {

namespace {

// A cache line, which streamed stores must fill whole to go to memory at once, and how far ahead of the copy
// the source is asked for.
constexpr std::size_t kLine = 64;
constexpr std::size_t kFetchAhead = 512;

bool Overlap(const unsigned char* a, const unsigned char* b, std::size_t count)
{
    return a < b + count && b < a + count;
}

} // namespace

void StreamBytes(void* dst, const void* src, std::size_t count)
{
    auto* out = static_cast<unsigned char*>(dst);
    const auto* in = static_cast<const unsigned char*>(src);
#if defined(__SSE2__)
    if (count < 2 * kLine || Overlap(out, in, count)) {
        std::memmove(out, in, count);
        return;
    }
    const std::size_t head = (kLine - (reinterpret_cast<std::uintptr_t>(out) & (kLine - 1))) & (kLine - 1);
    std::memcpy(out, in, head);
    out += head;
    in += head;
    count -= head;
    for (std::size_t lines = count / kLine; lines > 0; --lines, out += kLine, in += kLine) {
        _mm_prefetch(reinterpret_cast<const char*>(in) + kFetchAhead, _MM_HINT_T0);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 48), d);
    }
    std::memcpy(out, in, count % kLine);
    // Streamed stores are weakly ordered: the fence puts them before whatever comes next, on any thread.
    _mm_sfence();
#else
    std::memmove(out, in, count);
#endif
}

} // namespace toolbox
