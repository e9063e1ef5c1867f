#pragma once

// Big-endian values at fixed offsets of a byte buffer, whatever the processor's own order: every stored
// format of the platform is big-endian. The swaps and little-endian loads serve the few formats that may be
// either.
// Sequential reading and writing with bounds checks: BigEndianReader and BigEndianWriter.

#include "toolbox/base/MacTypes.h"

#include <bit>
#include <cstring>

namespace toolbox {

constexpr bool kHostIsBigEndian = std::endian::native == std::endian::big;

inline UInt16 LoadBE16(const void* at)
{
    const UInt8* p = static_cast<const UInt8*>(at);
    return UInt16((p[0] << 8) | p[1]);
}

inline UInt32 LoadBE24(const void* at)
{
    const UInt8* p = static_cast<const UInt8*>(at);
    return (UInt32(p[0]) << 16) | (UInt32(p[1]) << 8) | p[2];
}

inline UInt32 LoadBE32(const void* at)
{
    const UInt8* p = static_cast<const UInt8*>(at);
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
}

inline UInt64 LoadBE64(const void* at)
{
    const UInt8* p = static_cast<const UInt8*>(at);
    return (UInt64(LoadBE32(p)) << 32) | LoadBE32(p + 4);
}

inline SInt16 LoadSignedBE16(const void* at)
{
    return SInt16(LoadBE16(at));
}
inline SInt32 LoadSignedBE32(const void* at)
{
    return SInt32(LoadBE32(at));
}

inline UInt16 SwapBytes16(UInt16 value)
{
    return __builtin_bswap16(value);
}
inline UInt32 SwapBytes32(UInt32 value)
{
    return __builtin_bswap32(value);
}
inline UInt64 SwapBytes64(UInt64 value)
{
    return __builtin_bswap64(value);
}

// Records that a byte-order flipper has already turned into the processor's order.
inline UInt16 LoadHost16(const void* at)
{
    UInt16 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline SInt16 LoadSignedHost16(const void* at)
{
    return SInt16(LoadHost16(at));
}

inline void StoreHost16(void* at, UInt16 value)
{
    std::memcpy(at, &value, sizeof value);
}

inline UInt32 LoadHost32(const void* at)
{
    UInt32 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline void StoreHost32(void* at, UInt32 value)
{
    std::memcpy(at, &value, sizeof value);
}

inline UInt16 LoadLE16(const void* at)
{
    const UInt8* p = static_cast<const UInt8*>(at);
    return UInt16(p[0] | (p[1] << 8));
}

inline void StoreLE16(void* at, UInt16 value)
{
    UInt8* p = static_cast<UInt8*>(at);
    p[0] = UInt8(value);
    p[1] = UInt8(value >> 8);
}

inline void StoreBE16(void* at, UInt16 value)
{
    UInt8* p = static_cast<UInt8*>(at);
    p[0] = UInt8(value >> 8);
    p[1] = UInt8(value);
}

inline void StoreBE24(void* at, UInt32 value)
{
    UInt8* p = static_cast<UInt8*>(at);
    p[0] = UInt8(value >> 16);
    StoreBE16(p + 1, UInt16(value));
}

inline void StoreBE32(void* at, UInt32 value)
{
    UInt8* p = static_cast<UInt8*>(at);
    StoreBE16(p, UInt16(value >> 16));
    StoreBE16(p + 2, UInt16(value));
}

inline void StoreBE64(void* at, UInt64 value)
{
    UInt8* p = static_cast<UInt8*>(at);
    StoreBE32(p, UInt32(value >> 32));
    StoreBE32(p + 4, UInt32(value));
}

} // namespace toolbox
