#pragma once

// Big-endian IEEE doubles of the FRET records.

#include "toolbox/base/BigEndian.h"

#include <bit>

namespace fret_record {

inline double LoadDouble(const UInt8* at)
{
    return std::bit_cast<double>(toolbox::LoadBE64(at));
}

inline void StoreDouble(UInt8* at, double value)
{
    toolbox::StoreBE64(at, std::bit_cast<UInt64>(value));
}

} // namespace fret_record
