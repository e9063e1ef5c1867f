/*
 * Checks the byte layout of the stored FRET settings and output ranges against Python's struct
 * module, an independent reader and writer of the same format. A record goes out as hex, struct
 * unpacks it and packs the expected values again, and the decoder must turn those bytes back into
 * a record that encodes identically. A last test damages good records one property at a time and
 * expects them to be refused without touching the caller's values.
 */
#include "FRETRangeRecord.h"
#include "FRETSettingsRecord.h"

#include "support/NumpyScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The ">" means big-endian without padding, so the fields add up to 4 + 16 + 12 + 16 + 4 + 4 = 56
// bytes. The four single bytes lie at offsets 48 to 51, which the damage cases below rely on.
constexpr const char* kSettingsFormat = ">Idd3Idd4BI";
// Two 4-byte integers and sixteen doubles: 8 + 128 = 136 bytes.
constexpr const char* kRangesFormat = ">II16d";

std::string Hex(const UInt8* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // High digit first, two digits per byte even below 16, as bytes.fromhex expects.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

std::vector<UInt8> Bytes(const std::string& hex)
{
    std::vector<UInt8> bytes;
    // Stops at the line end of the script's output and ignores a last single digit.
    for (size_t i = 0; i + 1 < hex.size() && hex[i] != '\n'; i += 2)
        bytes.push_back(UInt8(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Python's struct unpacks the record and packs the same values again; both lines come back.
std::string StructLines(const std::string& format, const std::string& hex, const std::string& values)
{
    return quorvex_test::NumpyOutput("import struct\n"
                                     "print(struct.unpack('"
            + format + "', bytes.fromhex('" + hex + "')))\nprint(struct.pack('" + format + "', " + values
            + ").hex())\n",
        {});
}

} // namespace

TEST(FRETRecordsTest, SettingsRecordIsWhatStructReadsAndPacks)
{
    TFRETSettings settings;
    settings.acquisitionOrder = 2;
    settings.bleedthroughA = 0.25;
    settings.bleedthroughB = -1.5;
    settings.donorThreshold = 70000;
    settings.acceptorThreshold = 12;
    // The largest 32-bit value, which would read back as -1 if either side took the field as
    // signed.
    settings.fretThreshold = 0xFFFFFFFF;
    settings.minNetOutput = 0.001;
    settings.maxNetOutput = 2.5;
    settings.method = 3;
    settings.logarithmic = true;
    settings.imrLayer = 7;
    settings.clutIndex = 5;
    const auto bytes = EncodeFRETSettings(settings);
    // The order of the record, not of the assignments above. The leading 1 is the version, and the
    // four bytes after the doubles are method 3, modulated layer 7, acquisition order 2 and the
    // logarithmic flag 1.
    const std::string values = "1, 0.25, -1.5, 70000, 12, 4294967295, 0.001, 2.5, 3, 7, 2, 1, 5";
    const std::string lines = StructLines(kSettingsFormat, Hex(bytes.data(), bytes.size()), values);
    // Python prints the unpacked tuple in parentheses, so the comparison is one of text and the
    // values above must be spelled as Python prints them.
    ASSERT_EQ(lines.substr(0, lines.find('\n')), "(" + values + ")");
    const std::vector<UInt8> packed = Bytes(lines.substr(lines.find('\n') + 1));
    ASSERT_EQ(packed.size(), kFRETSettingsRecordLength);
    TFRETSettings read;
    ASSERT_TRUE(DecodeFRETSettings(packed.data(), packed.size(), read));
    // Encoding the decoded settings again compares every stored field in one step.
    EXPECT_EQ(EncodeFRETSettings(read), bytes);
}

TEST(FRETRecordsTest, RangeRecordIsWhatStructReadsAndPacks)
{
    TFRETRanges ranges;
    // Every number differs by entry and by position, so swapped fields or entries cannot cancel
    // out. Entry 1, for example, is -200, 200, -1.5, 1.75.
    for (size_t n = 0; n < ranges.size(); ++n)
        ranges[n] = { -100.0 * double(n + 1), 100.0 * double(n + 1), -0.5 - double(n), 0.75 + double(n) };
    const auto bytes = EncodeFRETRanges(ranges);
    // The record begins with version 1 and the count of its entries, 4.
    const std::string values = "1, 4, -100.0, 100.0, -0.5, 0.75, -200.0, 200.0, -1.5, 1.75, -300.0, 300.0, -2.5, "
                               "2.75, -400.0, 400.0, -3.5, 3.75";
    const std::string lines = StructLines(kRangesFormat, Hex(bytes.data(), bytes.size()), values);
    ASSERT_EQ(lines.substr(0, lines.find('\n')), "(" + values + ")");
    const std::vector<UInt8> packed = Bytes(lines.substr(lines.find('\n') + 1));
    TFRETRanges read;
    ASSERT_TRUE(DecodeFRETRanges(packed.data(), packed.size(), read));
    EXPECT_EQ(EncodeFRETRanges(read), bytes);
}

TEST(FRETRecordsTest, RecordsThatCannotBeUsedAreRefusedWhole)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    TFRETSettings good;
    // A negative minimum is fine for linear output. It lets the logarithmic case below become
    // invalid by changing the flag alone.
    good.minNetOutput = -3.0;
    const auto base = EncodeFRETSettings(good);
    struct Bad {
        const char* name;
        size_t length;
        void (*damage)(std::vector<UInt8>&);
    };
    // Offsets follow the settings format: the version ends at byte 3, the first bleed-through
    // starts at 4 and the output maximum at 40. For infinity the rest of the double must be
    // cleared, since 7F F0 followed by a nonzero bit would be a NaN.
    const Bad settingsCases[] = {
        { "one byte short", 55, [](std::vector<UInt8>&) {} },
        { "one byte long", 57, [](std::vector<UInt8>&) {} },
        { "version 2", 56, [](std::vector<UInt8>& b) { b[3] = 2; } },
        { "bleed-through NaN", 56, [](std::vector<UInt8>& b) { b[4] = 0x7F, b[5] = 0xF8; } },
        { "maximum infinite", 56,
            [](std::vector<UInt8>& b) { b[40] = 0x7F, b[41] = 0xF0, std::fill(&b[42], &b[48], 0); } },
        { "logarithmic from below 0", 56, [](std::vector<UInt8>& b) { b[51] = 1; } },
        // The modulated layer's menu has separators at items 2 and 6: no layer to make.
        { "modulated layer at the first separator", 56, [](std::vector<UInt8>& b) { b[49] = 2; } },
        { "modulated layer at the second separator", 56, [](std::vector<UInt8>& b) { b[49] = 6; } },
    };
    for (const Bad& c : settingsCases) {
        std::vector<UInt8> bytes(base.begin(), base.end());
        bytes.resize(c.length);
        c.damage(bytes);
        TFRETSettings read;
        // A value that is not in the encoded record, so it survives only if a refused record
        // writes nothing to the method.
        read.method = 9;
        EXPECT_FALSE(DecodeFRETSettings(bytes.data(), bytes.size(), read)) << c.name;
        EXPECT_EQ(read.method, 9u) << c.name;
    }

    TFRETRanges ranges {};
    const auto rangeBase = EncodeFRETRanges(ranges);
    for (const auto& [name, length, version, count, value] :
        { std::tuple { "short", size_t(135), 1u, 4u, 0.0 }, std::tuple { "version 0", size_t(136), 0u, 4u, 0.0 },
            std::tuple { "three entries", size_t(136), 1u, 3u, 0.0 },
            std::tuple { "NaN limit", size_t(136), 1u, 4u, nan },
            std::tuple { "infinite maximum", size_t(136), 1u, 4u, infinity } }) {
        std::vector<UInt8> bytes(rangeBase.begin(), rangeBase.end());
        // Both integers are big-endian, so bytes 3 and 7 are their low bytes and setting them is
        // enough for small numbers.
        bytes[3] = UInt8(version);
        bytes[7] = UInt8(count);
        // Zero stands for a case without a damaged limit. NaN compares unequal to 0.0 and so takes
        // this branch too.
        if (value != 0.0) {
            TFRETRanges damaged {};
            damaged[2].upperLimit = value;
            const auto encoded = EncodeFRETRanges(damaged);
            bytes.assign(encoded.begin(), encoded.end());
        }
        bytes.resize(length);
        TFRETRanges read {};
        read[0].minimum = 42.0;
        EXPECT_FALSE(DecodeFRETRanges(bytes.data(), bytes.size(), read)) << name;
        EXPECT_EQ(read[0].minimum, 42.0) << name;
    }
}
