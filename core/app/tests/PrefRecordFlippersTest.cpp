// The flippers of the preference records: what each turns, that a round trip gives the stored bytes back, and that a
// record whose count runs past its end is left alone with an error.

#include "app/MEndianFlipper.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<UInt8>;

// Sends byte records through the Core Endian flippers that InstallPrefRecordFlippers registers,
// and compares the result byte by byte. False for currentlyNative turns a stored big-endian record
// into native order and true turns it back, so a call with each must restore the input. The
// records are built with big-endian stores at fixed offsets and read back with the native helpers
// below. Each test also feeds in damaged or unsuitable input.
OSStatus Flip(OSType type, Bytes& data, Boolean currentlyNative, SInt16 id = 128)
{
    return CoreEndianFlipData(
        kCoreEndianResourceManagerDomain, type, id, data.data(), ByteCount(data.size()), currentlyNative);
}

// Copies the bytes out instead of casting the pointer, as the offset need not be aligned for the
// type.
UInt16 Native16(const Bytes& data, size_t offset)
{
    UInt16 value;
    std::memcpy(&value, data.data() + offset, sizeof value);
    return value;
}

UInt32 Native32(const Bytes& data, size_t offset)
{
    UInt32 value;
    std::memcpy(&value, data.data() + offset, sizeof value);
    return value;
}

// Bytes numbered from 1, so that every swap shows.
Bytes Numbered(size_t size)
{
    // The numbers would wrap after 255 bytes; the longest record here has 118, so no value occurs
    // twice.
    Bytes data(size);
    for (size_t index = 0; index < size; ++index)
        data[index] = UInt8(index + 1);
    return data;
}

class PrefRecordFlippersTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::endian::native != std::endian::little)
            GTEST_SKIP() << "records are already in the processor's order";
        // The flippers swap only where native and stored order differ, so on a big-endian
        // processor there would be nothing to see and the tests are skipped.
        InstallPrefRecordFlippers();
    }
};

// The fixed records: which bytes are 16-bit values, and the size each must have.
TEST_F(PrefRecordFlippersTest, FixedRecordsTurnTheirSixteenBitValuesOnly)
{
    struct Case {
        OSType type;
        size_t size;
        size_t first;
        size_t end;
    };
    // The range from first up to, but not including, end holds the 16-bit values: in 'nWin' bytes
    // 2 to 17 are swapped, while 0 to 1 and 18 to 25 stay.
    for (const Case& c : { Case { 'nWin', 26, 2, 18 }, Case { 'PAL*', 16, 0, 8 }, Case { 'KVPP', 36, 0, 36 } }) {
        Bytes data = Numbered(c.size);
        ASSERT_EQ(Flip(c.type, data, false), noErr);
        for (size_t index = 0; index < c.size; ++index) {
            bool swapped = index >= c.first && index < c.end;
            // Finds the byte that should have landed here. In 'nWin' index 2 starts a pair and
            // takes byte 3, value 4, and index 3 takes byte 2, value 3.
            size_t from = swapped ? (index % 2 == c.first % 2 ? index + 1 : index - 1) : index;
            EXPECT_EQ(data[index], UInt8(from + 1)) << c.size << " byte " << index;
        }
        ASSERT_EQ(Flip(c.type, data, true), noErr);
        EXPECT_EQ(data, Numbered(c.size)) << "round trip";
        Bytes wrong = Numbered(c.size + 2);
        EXPECT_EQ(Flip(c.type, wrong, false), 1037) << "a record of another size";
    }
}

// The dock window record's count is read in native order whichever way it goes, and bounds the values turned.
TEST_F(PrefRecordFlippersTest, TheDockWindowRecordTurnsAsManyValuesAsItsCountSays)
{
    Bytes stored = Numbered(58);
    // The count at offset 48 announces two 32-bit values, at 50 and 54, which end exactly at the
    // record's 58 bytes.
    toolbox::StoreBE16(stored.data() + 48, 2);
    toolbox::StoreBE32(stored.data() + 50, 0x11223344);
    toolbox::StoreBE32(stored.data() + 54, 0x55667788);
    Bytes data = stored;
    ASSERT_EQ(Flip('plwn', data, false), noErr);
    EXPECT_EQ(Native16(data, 48), 2);
    EXPECT_EQ(Native32(data, 50), 0x11223344u);
    EXPECT_EQ(Native32(data, 54), 0x55667788u);
    EXPECT_EQ(Native16(data, 0), toolbox::LoadBE16(stored.data()));
    EXPECT_EQ(data[10], stored[10]);
    EXPECT_EQ(data[11], stored[11]);
    ASSERT_EQ(Flip('plwn', data, true), noErr);
    EXPECT_EQ(data, stored);

    // One record has 57 bytes where a count of 2 needs 58; the other, at 40 bytes, ends before the
    // count itself. Neither may be left half turned.
    for (Bytes corrupt : { Bytes(stored.begin(), stored.end() - 1), Bytes(stored.begin(), stored.begin() + 40) }) {
        Bytes before = corrupt;
        EXPECT_EQ(Flip('plwn', corrupt, false), paramErr) << corrupt.size();
        EXPECT_EQ(corrupt, before) << "left as it came";
    }
}

TEST_F(PrefRecordFlippersTest, TheUserListTurnsItsEntriesAndOnlyList128)
{
    // A 16-bit count is followed by entries of 58 bytes. The values set below lie in the second
    // entry, which starts at 60: its 16-bit value is at 108 and its 32-bit value at 114, ending at
    // 118. This shows that the step from entry to entry is right.
    Bytes stored = Numbered(2 + 2 * 58);
    toolbox::StoreBE16(stored.data(), 2);
    toolbox::StoreBE16(stored.data() + 2 + 58 + 48, 0x0102);
    toolbox::StoreBE32(stored.data() + 2 + 58 + 54, 0x0A0B0C0D);
    Bytes data = stored;
    ASSERT_EQ(Flip('ULOG', data, false), noErr);
    EXPECT_EQ(Native16(data, 0), 2);
    EXPECT_EQ(Native16(data, 2 + 58 + 48), 0x0102);
    EXPECT_EQ(Native32(data, 2 + 58 + 54), 0x0A0B0C0Du);
    EXPECT_TRUE(std::equal(data.begin() + 2, data.begin() + 50, stored.begin() + 2)) << "the names stay";
    ASSERT_EQ(Flip('ULOG', data, true), noErr);
    EXPECT_EQ(data, stored);

    Bytes other = stored;
    // A list under another ID is no error, but its bytes come back untouched.
    EXPECT_EQ(Flip('ULOG', other, false, 129), noErr);
    EXPECT_EQ(other, stored);

    // At 117 bytes the last of the two entries is one byte short, and the first entry must not be
    // turned either.
    Bytes corrupt(stored.begin(), stored.end() - 1);
    Bytes before = corrupt;
    EXPECT_EQ(Flip('ULOG', corrupt, false), paramErr);
    EXPECT_EQ(corrupt, before);
}

TEST_F(PrefRecordFlippersTest, ANullRecordIsAFailedAssertion)
{
    // The size of 26 is the right one for 'nWin', so only the null pointer can be the cause.
    EXPECT_EQ(CoreEndianFlipData(kCoreEndianResourceManagerDomain, 'nWin', 128, nullptr, 26, false), 1037);
}

} // namespace
