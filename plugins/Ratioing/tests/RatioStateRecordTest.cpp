/*
 * Holds the saved ratio record to its byte layout, with Python's struct module as the independent
 * judge. Encoding is compared byte for byte with what struct packs, and decoding is fed packed
 * records of versions 0 to 3. The last test needs no Python: it spoils lengths, the version and
 * single settings, and checks that a refusal leaves the caller's record as it was.
 */
#include "RatioImages.h"
#include "RatioStateRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ratio_test;

namespace {

// The bytes Python's struct packs with that format and those values.
std::vector<UInt8> Packed(const std::string& format, const std::string& values)
{
    // The bytes travel as hex text because the script's output is read as a string. Tests that
    // call this skip first when numpy is not there.
    const std::string hex = quorvex_test::NumpyOutput(
        "import struct\nprint(struct.pack('" + format + "', " + values + ").hex())\n", {});
    std::vector<UInt8> bytes;
    // Takes two digits at a time and stops at the newline that print adds; empty output gives an
    // empty vector.
    for (size_t i = 0; i + 1 < hex.size() && hex[i] != '\n'; i += 2)
        bytes.push_back(UInt8(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The > means big-endian without padding, so the lengths are plain sums: 74 bytes for version 3,
// 72 for version 2, 54 for version 1 and 48 for version 0. Version 3 is version 2 plus one short,
// the modulation choice.
constexpr const char* kV3 = ">Idd3Hdd2BI4H4h4hh";
constexpr const char* kV2 = ">Idd3Hdd2BI4H4h4h";
// Version 1 keeps its two thresholds as single bytes, where the other layouts have shorts, and it
// ends after the threshold limits.
constexpr const char* kV1 = ">IddH2Bdd2BI4H";
constexpr const char* kV0 = ">Idd3Hdd2BI";

TEST(RatioStateRecordTest, VersionThreeIsWhatStructPacks)
{
    SKIP_WITHOUT_NUMPY();
    TRatioSettings settings;
    settings.minRatio = 0.25;
    settings.maxRatio = 4.5;
    settings.mappingType = 1;
    settings.threshold1 = 300;
    settings.threshold2 = 7;
    settings.hardMin = 0.02;
    settings.hardMax = 12.0;
    // Two pairs of lower and upper limit, 10 to 200 and 5 to 4095; the last does not fit a byte,
    // so it would show a field written too narrow.
    settings.thresholdLimits = { 10, 200, 5, 4095 };
    TRatioItems items { 2, 8, 3, 6, Point { 4, 0 }, Point { -1, -1 }, 5 };
    const auto bytes = EncodeRatioRecord(settings, items);
    // Fields stand in the order of the record, and a cell is written row first: 4, 0 and then -1,
    // -1.
    const std::vector<UInt8> expected
        = Packed(kV3, "3, 0.25, 4.5, 1, 300, 7, 0.02, 12.0, 1, 0, 0, 10, 200, 5, 4095, 2, 8, 3, 6, 4, 0, -1, -1, 5");
    EXPECT_EQ(std::vector<UInt8>(bytes.begin(), bytes.end()), expected);

    TRatioRecord back;
    ASSERT_TRUE(DecodeRatioRecord(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.version, 3);
    EXPECT_EQ(back.settings.maxRatio, 4.5);
    EXPECT_EQ(back.settings.threshold1, 300);
    EXPECT_EQ(back.settings.thresholdLimits[3], 4095);
    EXPECT_EQ(back.items.colourPopup, 8);
    EXPECT_EQ(back.items.cell1.v, 4);
    EXPECT_EQ(back.items.cell2.h, -1);
    EXPECT_EQ(back.items.modulation, 5);
    EXPECT_TRUE(back.hasItems && back.hasModulation);
}

TEST(RatioStateRecordTest, OlderVersionsDecodeByTheirOwnLayouts)
{
    SKIP_WITHOUT_NUMPY();
    TRatioRecord v2;
    const std::vector<UInt8> two = Packed(kV2, "2, 0.5, 2.0, 0, 1, 2, 0.1, 5.0, 1, 0, 0, 0, 100, 0, 200, 2, 4, 5, 1, 3, 0, 1, 0");
    ASSERT_TRUE(DecodeRatioRecord(two.data(), two.size(), v2));
    EXPECT_EQ(v2.settings.thresholdLimits[1], 100);
    EXPECT_EQ(v2.items.sort1Popup, 5);
    EXPECT_EQ(v2.items.cell2.v, 1);
    EXPECT_TRUE(v2.hasItems);
    EXPECT_FALSE(v2.hasModulation) << "the modulation choice falls back to 1";
    EXPECT_EQ(v2.items.modulation, 1);

    TRatioRecord v1;
    const std::vector<UInt8> one = Packed(kV1, "1, 0.2, 3.5, 1, 12, 34, 0.05, 8.0, 1, 0, 0, 1, 99, 2, 98");
    // Ties the format string to the length constant, so that a mistake in either shows up before
    // the fields are compared.
    ASSERT_EQ(one.size(), kRatioRecordV1Length);
    ASSERT_TRUE(DecodeRatioRecord(one.data(), one.size(), v1));
    EXPECT_EQ(v1.settings.threshold1, 12);
    EXPECT_EQ(v1.settings.threshold2, 34);
    EXPECT_EQ(v1.settings.hardMin, 0.05);
    EXPECT_EQ(v1.settings.hardMax, 8.0);
    EXPECT_EQ(v1.settings.mappingType, 1);
    EXPECT_EQ(v1.settings.thresholdLimits, (std::array<UInt16, 4> { 1, 99, 2, 98 }));
    EXPECT_FALSE(v1.hasItems);

    TRatioRecord v0;
    // This layout has no threshold limits, so the decoder must supply 0 to 255 for both pairs.
    const std::vector<UInt8> zero = Packed(kV0, "0, 0.3, 0.9, 0, 5, 6, 0.1, 1.0, 1, 0, 0");
    ASSERT_EQ(zero.size(), kRatioRecordV0Length);
    ASSERT_TRUE(DecodeRatioRecord(zero.data(), zero.size(), v0));
    EXPECT_EQ(v0.settings.maxRatio, 0.9);
    EXPECT_EQ(v0.settings.threshold2, 6);
    EXPECT_EQ(v0.settings.thresholdLimits, (std::array<UInt16, 4> { 0, 255, 0, 255 }));
}

TEST(RatioStateRecordTest, RecordsThatCannotBeUsedAreRefusedWhole)
{
    TRatioSettings good;
    const auto bytes = EncodeRatioRecord(good, TRatioItems {});
    TRatioRecord kept;
    // A mark that no decoded record here would carry; the same record goes through the refusals
    // below and is checked once at the end.
    kept.settings.minRatio = 42;
    // 47 and 53 fall one short of versions 0 and 1, and 73 and 75 lie on either side of the right
    // 74. With 75 the length claims more than the array holds, so it must be refused before the
    // contents are read to the end.
    for (size_t length : { size_t(0), size_t(4), size_t(47), size_t(53), size_t(73), size_t(75) })
        EXPECT_FALSE(DecodeRatioRecord(bytes.data(), length, kept)) << length;
    auto claim = bytes;
    claim[3] = 2; // a 74-byte record that says it is version 2
    EXPECT_FALSE(DecodeRatioRecord(claim.data(), claim.size(), kept));
    EXPECT_FALSE(DecodeRatioRecord(bytes.data(), kRatioRecordV0Length, kept)) << "version 3 cut to 48 bytes";

    struct Bad {
        const char* name;
        void (*spoil)(TRatioSettings&);
    } cases[] = {
        { "minimum 0", [](TRatioSettings& s) { s.minRatio = 0; } },
        { "negative minimum", [](TRatioSettings& s) { s.minRatio = -1; } },
        { "equal ends", [](TRatioSettings& s) { s.maxRatio = s.minRatio; } },
        { "NaN maximum", [](TRatioSettings& s) { s.maxRatio = std::nan(""); } },
        { "infinite maximum", [](TRatioSettings& s) { s.maxRatio = HUGE_VAL; } },
        { "equal hard limits", [](TRatioSettings& s) { s.hardMax = s.hardMin; } },
        { "NaN hard limit", [](TRatioSettings& s) { s.hardMin = std::nan(""); } },
        { "empty threshold range", [](TRatioSettings& s) { s.thresholdLimits[2] = s.thresholdLimits[3]; } },
    };
    for (const Bad& bad : cases) {
        // Starting from the defaults leaves one fault per case, so a refusal can only come from
        // that fault. The encoder writes the bad values as given; judging them is the decoder's
        // part.
        TRatioSettings settings;
        bad.spoil(settings);
        const auto spoilt = EncodeRatioRecord(settings, TRatioItems {});
        EXPECT_FALSE(DecodeRatioRecord(spoilt.data(), spoilt.size(), kept)) << bad.name;
    }
    EXPECT_EQ(kept.settings.minRatio, 42) << "a refused record leaves the old values";
}

} // namespace
