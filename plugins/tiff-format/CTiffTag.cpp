/*
 * Decodes one directory entry of a TIFF file and hands out its values. The constructor turns the
 * entry's fields to the processor's order and keeps its last four bytes both as an offset and as
 * possible values. Value, Rational and Bytes check type or count and then go through Values, which
 * loads longer data once and picks the buffer to read. Loading can fail through TiffFailure, so
 * even a plain read of a value may not return.
 */
#include "CTiffTag.h"

#include "CTiffImageDataFile.h"
#include "TiffFormatGlobals.h"

#include "toolbox/base/BigEndian.h"

#include <cstring>

namespace {

// Each element of size bytes brought from the file's order to the processor's, halves of rationals apart.
void ToHostOrder(UInt8* values, size_t bytes, int size, bool swapped)
{
    // Single bytes have no order, and size 0, an unknown type, has no known layout: both stay as
    // read.
    if (!swapped || size < 2)
        return;
    // A rational is two separate 32-bit numbers, so its 8 bytes are swapped as 4 and 4, never as
    // one block.
    const int word = size == 8 ? 4 : size;
    for (size_t at = 0; at + word <= bytes; at += word) {
        if (word == 2) {
            UInt16 v;
            std::memcpy(&v, values + at, 2);
            v = toolbox::SwapBytes16(v);
            std::memcpy(values + at, &v, 2);
        } else {
            UInt32 v;
            std::memcpy(&v, values + at, 4);
            v = toolbox::SwapBytes32(v);
            std::memcpy(values + at, &v, 4);
        }
    }
}

UInt16 Host16(const UInt8* at, bool swapped)
{
    UInt16 v;
    std::memcpy(&v, at, 2);
    return swapped ? toolbox::SwapBytes16(v) : v;
}

UInt32 Host32(const UInt8* at, bool swapped)
{
    UInt32 v;
    std::memcpy(&v, at, 4);
    return swapped ? toolbox::SwapBytes32(v) : v;
}

} // namespace

// The initializers follow the members' declaration order, and elementSize needs type to be set
// before it.
CTiffTag::CTiffTag(const UInt8* entry, bool swappedOrder, CTiffImageDataFile* owner)
    : tag(Host16(entry, swappedOrder))
    , type(Host16(entry + 2, swappedOrder))
    , count(Host32(entry + 4, swappedOrder))
    , elementSize(ElementSize(type))
    , offset(Host32(entry + 8, swappedOrder))
    , swapped(swappedOrder)
    , file(owner)
{
    std::memcpy(inlineValues, entry + 8, 4);
    // Only inline values are swapped here: otherwise the four bytes are an offset, which Host32
    // has already decoded.
    if (Inline())
        ToHostOrder(inlineValues, 4, elementSize, swapped);
}

int CTiffTag::ElementSize(UInt16 type)
{
    switch (type) {
    case kTiffByte:
    case kTiffAscii:
        return 1;
    case kTiffShort:
        return 2;
    case kTiffLong:
        return 4;
    case kTiffRational:
        return 8;
    default:
        return 0;
    }
}

bool CTiffTag::IsInteger() const
{
    return type == kTiffByte || type == kTiffAscii || type == kTiffShort || type == kTiffLong;
}

bool CTiffTag::Inline() const
{
    // Three SHORTs take 6 bytes and are loaded; two take 4 and are inline. An unknown type has
    // size 0 and so counts as inline whatever its count. The product is 64-bit because a 32-bit
    // one could wrap to a small number.
    return UInt64(count) * UInt64(elementSize) <= 4;
}

void CTiffTag::LoadUp()
{
    // The isLoaded test also keeps the values from being swapped a second time.
    if (Inline() || isLoaded)
        return;
    // Offset 0 is where the TIFF header stands, so no values can be there.
    if (offset == 0)
        TiffFailure(kErrBadImageBlock);
    const UInt64 bytes = UInt64(count) * UInt64(elementSize);
    // Checked against the file before anything is allocated.
    file->CheckInFile(offset, bytes);
    loaded.resize(size_t(bytes));
    file->ReadAt(offset, loaded.data(), bytes);
    ToHostOrder(loaded.data(), loaded.size(), elementSize, swapped);
    // Set last, so that a failure on the way leaves the tag unloaded.
    isLoaded = true;
}

const UInt8* CTiffTag::Values()
{
    LoadUp();
    return Inline() ? inlineValues : loaded.data();
}

UInt32 CTiffTag::Value(UInt32 n)
{
    if (n >= count || !IsInteger())
        return 0;
    const UInt8* values = Values();
    switch (elementSize) {
    case 1:
        return values[n];
    case 2: {
        UInt16 v;
        std::memcpy(&v, values + 2 * size_t(n), 2);
        return v;
    }
    // IsInteger has left only sizes 1, 2 and 4, so this is a LONG.
    default: {
        UInt32 v;
        std::memcpy(&v, values + 4 * size_t(n), 4);
        return v;
    }
    }
}

bool CTiffTag::Rational(UInt32 n, UInt32* numerator, UInt32* denominator)
{
    if (n >= count || type != kTiffRational)
        return false;
    // A rational takes 8 bytes, so with a count above 0 it is never inline.
    const UInt8* values = Values() + 8 * size_t(n);
    std::memcpy(numerator, values, 4);
    std::memcpy(denominator, values + 4, 4);
    return true;
}

std::vector<UInt8> CTiffTag::Bytes()
{
    if (elementSize != 1)
        return {};
    const UInt8* values = Values();
    return std::vector<UInt8>(values, values + count);
}
