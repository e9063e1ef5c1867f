// The settings record and the settings-set stream, read back by Python's struct as another reader of the format.

#include "CVolumeSlicerSettings.h"

#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks that slicer settings survive their two binary forms, an 80-byte record and a 74-byte
// handle stream, and that unusable values are brought into range. A sample is encoded, its bytes
// are unpacked by Python and compared as printed text, and the same bytes are then decoded into a
// fresh object. The Python comparisons need numpy and are skipped without it; the short-record and
// validation tests run regardless.
CVolumeSlicerSettings Sample()
{
    CVolumeSlicerSettings s;
    s.start.h = 41;
    s.start.v = -3;
    s.end.h = 300;
    s.end.v = 250;
    s.distance = 12.625;
    // The fraction tells the two formats apart: the record gives back 3, the stream 3.75.
    s.slicePosition = 3.75;
    s.count = 9;
    s.ratio = 2.5;
    s.countFollowsDistance = false;
    s.addToThisDocument = true;
    // Unequal bytes expose a wrong byte order: 0x1234 must print as 4660, while swapped it would
    // print as 13330.
    s.blank = { 0x1234, 0xFFFF, 0x0102 };
    return s;
}

// The explicit length keeps zero bytes, which would otherwise end the string.
std::string Bytes(const UInt8* p, size_t n)
{
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::string StructOf(const std::string& format, const std::string& bytes)
{
    return quorvex_test::NumpyOutput(
        "import struct\nprint(struct.unpack('" + format + "', b.tobytes()))\n", { { "b", "uint8", bytes } });
}

} // namespace

TEST(SlicerSettings, RecordIsReadByStructAndRoundTrips)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const std::vector<UInt8> record = Sample().EncodeRecord();
    ASSERT_EQ(record.size(), 80u);
    // Points are stored v first, so start prints as -3, 41. The fields through the blank colour
    // take 30 bytes, the ratio sits at offset 32, and 40x skips the last 40 bytes.
    EXPECT_EQ(StructOf(">hhhhdhhhBBHHHhd40x", Bytes(record.data(), record.size())),
        "(-3, 41, 250, 300, 12.625, 3, 0, 9, 0, 1, 4660, 65535, 258, 0, 2.5)\n");
    CVolumeSlicerSettings back;
    ASSERT_TRUE(back.DecodeRecord(record.data(), long(record.size())));
    EXPECT_EQ(back.start.h, 41);
    EXPECT_EQ(back.start.v, -3);
    EXPECT_EQ(back.end.v, 250);
    EXPECT_EQ(back.distance, 12.625);
    EXPECT_EQ(back.slicePosition, 3.0); // the record keeps a whole number
    EXPECT_EQ(back.count, 9);
    EXPECT_EQ(back.ratio, 2.5);
    EXPECT_FALSE(back.countFollowsDistance);
    EXPECT_TRUE(back.addToThisDocument);
    EXPECT_EQ(back.blank.green, 0xFFFF);
}

TEST(SlicerSettings, ShortAndOddRecords)
{
    const std::vector<UInt8> record = Sample().EncodeRecord();
    CVolumeSlicerSettings s;
    // Any length but 80 keeps the fields and gives the ratio 1.
    ASSERT_TRUE(s.DecodeRecord(record.data(), 40));
    EXPECT_EQ(s.count, 9);
    EXPECT_EQ(s.ratio, 1.0);
    // Too short for the blank colour: the defaults.
    EXPECT_FALSE(s.DecodeRecord(record.data(), 29));
    // The first decode set start.h to 41, so 30 shows that a failed decode resets the fields
    // instead of leaving them.
    EXPECT_EQ(s.start.h, 30);
    EXPECT_EQ(s.end.h, 200);
    EXPECT_EQ(s.blank.red, 255);
    EXPECT_EQ(s.count, 1);
    EXPECT_TRUE(s.countFollowsDistance);
    EXPECT_FALSE(s.DecodeRecord(nullptr, 80));
}

TEST(SlicerSettings, StreamIsReadByStructAndRoundTrips)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    CVolumeSlicerSettings sample = Sample();
    sample.ratio = -2.5; // written as its absolute value
    Handle h = NewHandle(0);
    ASSERT_NE(h, nullptr);
    sample.WriteStream(h);
    ASSERT_EQ(GetHandleSize(h), 74);
    // With ">" an l is four bytes, so the eight longs take 32 bytes after 42 bytes of fields.
    EXPECT_EQ(StructOf(">hhhhddhdBBHHH8l", Bytes(reinterpret_cast<const UInt8*>(*h), 74)),
        "(-3, 41, 250, 300, 12.625, 3.75, 9, 2.5, 0, 1, 4660, 65535, 258, 0, 0, 0, 0, 0, 0, 0, 0)\n");
    CVolumeSlicerSettings back;
    back.ReadStream(h);
    EXPECT_EQ(back.slicePosition, 3.75); // the stream keeps it unrounded
    EXPECT_EQ(back.ratio, 2.5);
    EXPECT_EQ(back.end.h, 300);
    EXPECT_EQ(back.blank.blue, 0x0102);
    EXPECT_TRUE(back.addToThisDocument);
    // A short stream fails and leaves nothing half read into a fresh record.
    SetHandleSize(h, 40);
    CVolumeSlicerSettings cut;
    // Forty bytes hold both points but stop before blue, so start.h would be 41 if fields were
    // filled as they were read.
    EXPECT_NE(quorvex_test::FailureOf([&] { cut.ReadStream(h); }), 0);
    EXPECT_EQ(cut.start.h, 30);
    DisposeHandle(h);
}

TEST(SlicerSettings, ValidateMakesStoredValuesUsable)
{
    CVolumeSlicerSettings s = Sample();
    s.start.h = -40;
    s.end.v = 30000;
    s.ratio = std::numeric_limits<double>::quiet_NaN();
    s.distance = -std::numeric_limits<double>::infinity();
    s.slicePosition = std::numeric_limits<double>::quiet_NaN();
    s.count = -4;
    s.Validate();
    EXPECT_EQ(s.start.h, 0);
    EXPECT_EQ(s.end.v, 284);
    EXPECT_EQ(s.ratio, 1.0);
    EXPECT_EQ(s.distance, 0.0);
    EXPECT_EQ(s.slicePosition, 0.0);
    EXPECT_EQ(s.count, 1);
    // Finite values take another path than NaN and infinity: ratio 0 rises to 0.001, and distance
    // -7.5 only loses its sign.
    s.ratio = 0.0;
    s.distance = -7.5;
    s.Validate();
    EXPECT_EQ(s.ratio, 0.001);
    EXPECT_EQ(s.distance, 7.5);
}
