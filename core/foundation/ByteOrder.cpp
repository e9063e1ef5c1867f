#include "foundation/ByteOrder.h"

#include "toolbox/base/BigEndian.h"

#include <cstring>

short GetByteOrderFromPlatform()
{
    return toolbox::kHostIsBigEndian ? 1 : 0;
}

// The buffer swaps below are made twice on x86-64, once for processors with AVX2 (32 bytes a step) and once for
// the rest; the program picks one when it loads. Only with GCC: clang before 16 cannot call such a function from
// another file.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QX_SWAP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QX_SWAP_CLONES
#endif

namespace {

// 32 bytes of words in the compiler's generic vectors: shifts and masks that every processor does on a whole
// vector at once, where a byte swap of one word at a time does not vectorise. Swapped in place, never passed by
// value, so no vector crosses a call.
typedef UInt16 Vector16 __attribute__((vector_size(32)));
typedef UInt32 Vector32 __attribute__((vector_size(32)));
typedef UInt64 Vector64 __attribute__((vector_size(32)));

inline void SwapLanes(Vector16& v)
{
    v = (v << 8) | (v >> 8);
}

inline void SwapLanes(Vector32& v)
{
    v = (v << 24) | ((v << 8) & 0x00FF0000U) | ((v >> 8) & 0x0000FF00U) | (v >> 24);
}

inline void SwapLanes(Vector64& v)
{
    v = ((v << 8) & 0xFF00FF00FF00FF00ULL) | ((v >> 8) & 0x00FF00FF00FF00FFULL);
    v = ((v << 16) & 0xFFFF0000FFFF0000ULL) | ((v >> 16) & 0x0000FFFF0000FFFFULL);
    v = (v << 32) | (v >> 32);
}

// Swaps a vector of words at a time, each loaded before it is stored, so the source and the destination may be the
// same words; the words that do not fill a vector are swapped one by one. Inlined into each clone of its caller.
template <typename Vector, typename Word, typename Swap>
inline __attribute__((always_inline)) void SwapWords(const Word* from, Word* to, unsigned long count, Swap swap)
{
    constexpr unsigned long kLanes = sizeof(Vector) / sizeof(Word);
    unsigned long i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        Vector words;
        std::memcpy(&words, from + i, sizeof words);
        SwapLanes(words);
        std::memcpy(to + i, &words, sizeof words);
    }
    for (; i < count; ++i)
        to[i] = swap(from[i]);
}

UInt16 Swap16(UInt16 value)
{
    return toolbox::SwapBytes16(value);
}

UInt32 Swap32(UInt32 value)
{
    return toolbox::SwapBytes32(value);
}

UInt64 Swap64(UInt64 value)
{
    return toolbox::SwapBytes64(value);
}

template <typename Word>
inline __attribute__((always_inline)) void CopyBigEndian(const Word* from, Word* to, unsigned long count)
{
    if constexpr (toolbox::kHostIsBigEndian)
        std::memcpy(to, from, count * sizeof(Word));
    else if constexpr (sizeof(Word) == 2)
        SwapWords<Vector16>(from, to, count, Swap16);
    else
        SwapWords<Vector32>(from, to, count, Swap32);
}

} // namespace

QX_SWAP_CLONES void SwapBuffer16(UInt16* buffer, unsigned long count)
{
    SwapWords<Vector16>(buffer, buffer, count, Swap16);
}

QX_SWAP_CLONES void SwapBuffer32(UInt32* buffer, unsigned long count)
{
    SwapWords<Vector32>(buffer, buffer, count, Swap32);
}

QX_SWAP_CLONES void SwapBuffer64(SInt64* buffer, unsigned long count)
{
    auto* words = reinterpret_cast<UInt64*>(buffer);
    SwapWords<Vector64>(words, words, count, Swap64);
}

QX_SWAP_CLONES void CopyBigEndian16(const UInt16* from, UInt16* to, unsigned long count)
{
    CopyBigEndian(from, to, count);
}

QX_SWAP_CLONES void CopyBigEndian32(const UInt32* from, UInt32* to, unsigned long count)
{
    CopyBigEndian(from, to, count);
}

void BigEndianInPlace16(UInt16* buffer, unsigned long count)
{
    if constexpr (!toolbox::kHostIsBigEndian)
        SwapBuffer16(buffer, count);
}

void BigEndianInPlace32(UInt32* buffer, unsigned long count)
{
    if constexpr (!toolbox::kHostIsBigEndian)
        SwapBuffer32(buffer, count);
}
