/*
 * Checks PackBits16 and UnpackBits16, which run-length code 16-bit units held in handles. Small
 * helpers turn vectors into handles and back, so a test states its input and expected bytes as
 * plain lists and the handles are disposed inside the helpers. The tests go from exact packed
 * bytes, through the 128-unit limit and a round trip, to refused input and the size of the
 * destination handle. Sizes passed to the two functions are in bytes, two for each unit.
 */
#include "image/PackBits16.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A handle holding the units as big-endian 16-bit values.
Handle UnitsHandle(const std::vector<UInt16>& units)
{
    Handle h = NewHandle(long(units.size() * 2));
    auto bytes = reinterpret_cast<UInt8*>(*h);
    for (size_t i = 0; i < units.size(); ++i) {
        // Writing the high byte first gives 0x12, 0x34 for 0x1234 on a host of either byte order.
        bytes[2 * i] = UInt8(units[i] >> 8);
        bytes[2 * i + 1] = UInt8(units[i]);
    }
    return h;
}

Handle BytesHandle(const std::vector<UInt8>& bytes)
{
    Handle h = NewHandle(long(bytes.size()));
    // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Copies the bytes out, so the result stays valid after the handle is disposed.
std::vector<UInt8> BytesOf(Handle h)
{
    auto bytes = reinterpret_cast<const UInt8*>(*h);
    return std::vector<UInt8>(bytes, bytes + GetHandleSize(h));
}

std::vector<UInt8> Packed(const std::vector<UInt16>& units)
{
    Handle source = UnitsHandle(units);
    Handle packed = NewHandle(0);
    // Starts at a value no size can have, so the check below proves that PackBits16 wrote it, also
    // for empty input where the size is 0.
    long sourceSize = -1;
    EXPECT_EQ(PackBits16(source, packed, &sourceSize), noErr);
    EXPECT_EQ(sourceSize, long(units.size() * 2));
    std::vector<UInt8> result = BytesOf(packed);
    DisposeHandle(source);
    DisposeHandle(packed);
    return result;
}

// Unpacks into a fresh handle; the result code and, on success, the units.
OSErr Unpack(const std::vector<UInt8>& packedBytes, long size, std::vector<UInt8>* out)
{
    Handle packed = BytesHandle(packedBytes);
    Handle destination = NewHandle(0);
    OSErr err = UnpackBits16(packed, destination, size);
    // On failure *out keeps its old contents, so a caller has to look at the result code first.
    if (err == noErr)
        *out = BytesOf(destination);
    DisposeHandle(packed);
    DisposeHandle(destination);
    return err;
}

} // namespace

// A header byte of 0 to 127 stands before that many plus one literal units. A negative header
// stands before one unit to repeat: 0xFD is -3 and gives 4 units, so five units 5, 5, 5, 5, 7 pack
// to a run of four and a literal of one. Two equal units stay literal.
TEST(PackBits16, PacksRunsOfThreeOrMoreAndLiteralsOtherwise)
{
    struct Case {
        std::vector<UInt16> units;
        std::vector<UInt8> packed;
    } cases[] = {
        { { 5, 5, 5, 5, 7 }, { 0xFD, 0x00, 0x05, 0x00, 0x00, 0x07 } },
        { { 9, 9 }, { 0x01, 0x00, 0x09, 0x00, 0x09 } },
        { { 1, 2, 3, 3, 3 }, { 0x01, 0x00, 0x01, 0x00, 0x02, 0xFE, 0x00, 0x03 } },
        { { 0x1234 }, { 0x00, 0x12, 0x34 } },
        { {}, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Packed(c.units), c.packed) << "units " << c.units.size();
}

// 0x81 is -127 and repeats 128 times; 0xD5 is -43 and repeats 44 times.
TEST(PackBits16, CutsRunsAndLiteralsAt128Units)
{
    std::vector<UInt8> run = Packed(std::vector<UInt16>(300, 0xBEEF));
    // 128 + 128 + 44 units.
    EXPECT_EQ(run, (std::vector<UInt8> { 0x81, 0xBE, 0xEF, 0x81, 0xBE, 0xEF, 0xD5, 0xBE, 0xEF }));

    // No two neighbours are equal, so nothing can become a run and the 200 units split into
    // literals of 128 and 72.
    std::vector<UInt16> ramp(200);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = UInt16(i);
    std::vector<UInt8> literal = Packed(ramp);
    ASSERT_EQ(literal.size(), 2 + 400u);
    EXPECT_EQ(literal[0], 127);
    // The second header follows the first one and its 128 units of two bytes, at offset 257; 71
    // announces 72 units.
    EXPECT_EQ(literal[1 + 256], 71);
}

TEST(PackBits16, UnpacksWhatItPacks)
{
    std::vector<UInt16> units;
    // Every seventh unit is 4095, which cuts the stretches of 50 equal values into runs of at most
    // six with single units between them.
    for (int i = 0; i < 1000; ++i)
        units.push_back(UInt16(i % 7 == 0 ? 4095 : (i / 50) * 3));
    std::vector<UInt8> unpacked;
    ASSERT_EQ(Unpack(Packed(units), long(units.size() * 2), &unpacked), noErr);
    Handle expected = UnitsHandle(units);
    EXPECT_EQ(unpacked, BytesOf(expected));
    DisposeHandle(expected);

    ASSERT_EQ(Unpack({ 0xFD, 0x00, 0x05, 0x00, 0x00, 0x07 }, 10, &unpacked), noErr);
    EXPECT_EQ(unpacked, (std::vector<UInt8> { 0, 5, 0, 5, 0, 5, 0, 5, 0, 7 }));
}

// 0x80 is -128 and so gives 129 units, or 258 bytes. The packer cuts runs at 128 units, so this
// header is written by hand.
TEST(PackBits16, RunHeaderMinus128Writes129Units)
{
    std::vector<UInt8> unpacked;
    ASSERT_EQ(Unpack({ 0x80, 0xAB, 0xCD }, 258, &unpacked), noErr);
    ASSERT_EQ(unpacked.size(), 258u);
    for (size_t i = 0; i < unpacked.size(); i += 2) {
        EXPECT_EQ(unpacked[i], 0xAB);
        EXPECT_EQ(unpacked[i + 1], 0xCD);
    }
}

TEST(PackBits16, RefusesBadArgumentsAndBrokenData)
{
    std::vector<UInt8> unpacked;
    struct Case {
        const char* what;
        std::vector<UInt8> packed;
        long size;
        OSErr result;
    } cases[] = {
        { "data ends before size", { 0xFD, 0x00, 0x05 }, 10, kErrUnpackBits16 },
        { "a run passes size", { 0xFD, 0x00, 0x05 }, 6, kErrUnpackBits16 },
        { "a literal passes size", { 0x02, 0, 1, 0, 2, 0, 3 }, 4, kErrUnpackBits16 },
        { "a literal's units are missing", { 0x03, 0, 1, 0, 2 }, 8, kErrUnpackBits16 },
        { "no data at all", {}, 2, kErrUnpackBits16 },
        { "size 0", { 0x00, 0, 1 }, 0, paramErr },
    };
    // The run 0xFD yields 8 bytes, too few for 10 and too many for 6; both count as broken data,
    // while a size of 0 is a bad argument.
    for (const Case& c : cases)
        EXPECT_EQ(Unpack(c.packed, c.size, &unpacked), c.result) << c.what;

    Handle h = NewHandle(4);
    long size = 0;
    EXPECT_EQ(PackBits16(nullptr, h, &size), paramErr);
    EXPECT_EQ(PackBits16(h, nullptr, &size), paramErr);
    EXPECT_EQ(UnpackBits16(nullptr, h, 2), paramErr);
    EXPECT_EQ(UnpackBits16(h, nullptr, 2), paramErr);
    DisposeHandle(h);
}

TEST(PackBits16, UnpackingGrowsTheDestinationToExactlyTheSize)
{
    Handle packed = BytesHandle({ 0xFD, 0x00, 0x05 });
    Handle destination = NewHandle(2);
    ASSERT_EQ(UnpackBits16(packed, destination, 8), noErr);
    // Four units of two bytes need 8 bytes, so the 2-byte destination has to be enlarged by the
    // call itself.
    EXPECT_EQ(GetHandleSize(destination), 8);

    // A larger destination keeps its size and the bytes beyond the values.
    Handle large = NewHandleClear(12);
    (*large)[10] = 0x66;
    ASSERT_EQ(UnpackBits16(packed, large, 8), noErr);
    EXPECT_EQ(GetHandleSize(large), 12);
    EXPECT_EQ((*large)[10], 0x66);
    DisposeHandle(packed);
    DisposeHandle(destination);
    DisposeHandle(large);
}
