/*
 * Checks the 87-byte settings record against an independent reader. Bytes from EncodeRecord are
 * unpacked by Python's struct, which then changes some fields and packs a new record for
 * DecodeRecord to read. Encoding that result must give the packed bytes again, so the reserved
 * bytes must come out zero, as struct's pad bytes do. A second test covers records of the wrong
 * size, which must leave the settings alone.
 */
#include "CProjectionSettings.h"

#include "support/NumpyScript.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The record's layout as Python's struct reads it: seven longs, the spacing, 4 reserved bytes, the quality, three
// flag bytes, six window bounds and 16 reserved bytes.
const char* const kScript = R"(
import struct
layout = '>7id4xi3B6i16x'
assert struct.calcsize(layout) == 87
values = list(struct.unpack(layout, r.tobytes()))
print(' '.join(repr(v) for v in values))
values[0] = -45; values[6] = 12; values[7] = 0.25; values[8] = 3; values[10] = 0; values[17] = 7
print(struct.pack(layout, *values).hex())
)";

TEST(SettingsRecordTest, TheRecordReadsAndWritesAsPythonStructDoes)
{
    CProjectionSettings settings;
    settings.start[0] = 10;
    settings.start[1] = 359;
    settings.start[2] = 0;
    settings.increment[0] = -20;
    settings.increment[1] = 5;
    settings.increment[2] = 1;
    settings.frames = 3;
    settings.spacing = 2.5;
    settings.quality = 2;
    settings.stereo = true;
    settings.depthCue = true;
    const SInt32 windows[6] = { 10, 200, 0, 255, 3, 250 };
    std::copy(std::begin(windows), std::end(windows), settings.windows);
    const std::vector<UInt8> record = settings.EncodeRecord();
    ASSERT_EQ(record.size(), 87u);
    // The size check above still runs where Python is missing; only the comparison is skipped.
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "Python with numpy is not installed";
    std::istringstream output(quorvex_test::NumpyOutput(kScript, { quorvex_test::ArrayOf("r", "uint8", record) }));
    std::string line;
    std::getline(output, line);
    EXPECT_EQ(line, "10 359 0 -20 5 1 3 2.5 2 0 1 1 10 200 0 255 3 250");
    std::string hex;
    output >> hex;
    // Two hex digits a byte: 87 x 2 = 174.
    ASSERT_EQ(hex.size(), 174u);
    std::vector<UInt8> changed;
    for (size_t i = 0; i < hex.size(); i += 2)
        changed.push_back(UInt8(std::stoi(hex.substr(i, 2), nullptr, 16)));
    CProjectionSettings read;
    ASSERT_TRUE(read.DecodeRecord(changed.data(), long(changed.size())));
    EXPECT_EQ(read.start[0], -45);
    EXPECT_EQ(read.start[1], 359);
    EXPECT_EQ(read.frames, 12);
    EXPECT_EQ(read.spacing, 0.25);
    EXPECT_EQ(read.quality, 3);
    // The flags are values 9, 10 and 11. The script clears only 10, so stereo turns off while
    // depthCue stays on.
    EXPECT_FALSE(read.fillGaps);
    EXPECT_FALSE(read.stereo);
    EXPECT_TRUE(read.depthCue);
    EXPECT_EQ(read.windows[0], 10);
    EXPECT_EQ(read.windows[5], 7);
    // Back again, byte for byte.
    EXPECT_EQ(read.EncodeRecord(), changed);
}

TEST(SettingsRecordTest, ARecordOfAnotherSizeLeavesTheSettings)
{
    CProjectionSettings settings;
    settings.frames = 9;
    const std::vector<UInt8> record = CProjectionSettings().EncodeRecord();
    // 86 and 88 lie one byte either side of the right size.
    for (const long size : { 0L, 86L, 88L }) {
        std::vector<UInt8> bytes(record);
        bytes.resize(size_t(size));
        EXPECT_FALSE(settings.DecodeRecord(bytes.data(), size)) << size;
        EXPECT_EQ(settings.frames, 9);
    }
    EXPECT_FALSE(settings.DecodeRecord(nullptr, 87));
    EXPECT_TRUE(settings.DecodeRecord(record.data(), 87));
    // The default record holds 1 frame, so the 9 kept until now shows that no refused record was
    // read.
    EXPECT_EQ(settings.frames, 1);
}

} // namespace
