/*
 * Checks the arithmetic behind the stage window without a device or a window: mapping stage
 * coordinates onto a square drawing, wording a coordinate as text, and laying out points over an
 * area as a grid or at random. Settings builds a placement request, Place turns it into point
 * records, and Name unpacks a record's name for comparison. The tests build their own values and
 * share no state, so their order does not matter. Areas are written top, left, bottom, right.
 */
#include "XYAutoPlaceRec.h"
#include "XYMapScale.h"
#include "XYReadoutText.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

using quorvex_test::FailureOf;

namespace {

std::string Name(const XYPointInfoRec& record)
{
    // Byte 0 holds the length and the text has no terminator, so the length has to be passed
    // along.
    return std::string(reinterpret_cast<const char*>(record.name + 1), record.name[0]);
}

XYAutoPlaceRec Settings(SInt16 count, bool random, const char* prefix = "P")
{
    XYAutoPlaceRec settings;
    settings.count = count;
    settings.random = random;
    settings.point.name[0] = static_cast<UInt8>(std::string(prefix).size());
    std::copy(prefix, prefix + settings.point.name[0], settings.point.name + 1);
    settings.point.style = 5;
    settings.point.colour = { 0xFFFF, 0, 0x1234 };
    return settings;
}

} // namespace

TEST(StageMap, ScalesEachAxisOntoTheInsetBounds)
{
    XYMapScale map;
    // The height is 20000 and the width 10000, so the axes scale differently: x 5000 is half the
    // width and gives 100 + 824 / 2 = 512, while y needs 10000 for the same pixel.
    map.mapRect = { 0, 0, 20000, 10000 };
    struct Case {
        long x, y;
        short h, v;
    };
    for (Case c : { Case { 0, 0, 100, 100 }, Case { 5000, 10000, 512, 512 }, Case { 10000, 20000, 924, 924 } }) {
        Point p = map.MapPointToMap(c.x, c.y);
        EXPECT_EQ(p.h, c.h) << c.x;
        EXPECT_EQ(p.v, c.v) << c.y;
    }
    map.margin = 50;
    EXPECT_EQ(map.MapPointToMap(10000, 0).h, 974);
    map.margin = 100;
    // 250 µm at 0.5 µm a unit is stage unit 500, so both calls must give the same pixel.
    Point calibrated = map.MapCalibratedPointToMap(250.0, 0, 0.5);
    Point stage = map.MapPointToMap(500, 0);
    EXPECT_EQ(calibrated.h, stage.h);
    EXPECT_EQ(calibrated.v, stage.v);
}

TEST(StageMap, ARangeWithoutWidthOrHeightIsAPoint)
{
    XYMapScale map;
    // Left equals right and top equals bottom, so scaling by the extent would divide by zero.
    // Whatever the input, the result is the near edge of the inset, 100.
    map.mapRect = { 300, 700, 300, 700 };
    for (long x : { LONG_MIN / 2, 0L, 700L, 5000L }) {
        Point p = map.MapPointToMap(x, x);
        EXPECT_EQ(p.h, 100);
        EXPECT_EQ(p.v, 100);
    }
}

TEST(StageReadout, ChoosesUnitAndDecimals)
{
    struct Case {
        double value, units;
        const char* text;
    };
    // The value is rounded to a multiple of the unit: 0.26 / 0.5 rounds to one step and reads 0.5,
    // and 1234 in steps of 1000 reads 1000.0. Large positive values change to mm or cm, but -10000
    // stays in micrometres and has no decimal.
    for (Case c : { Case { 1234.56, 0.1, "x: 1234.6 \xB5m" }, Case { 12345.6, 0.1, "x: 12.346 mm" },
             Case { 150000, 0.1, "x: 15.000 cm" }, Case { -2500.25, 0.1, "x: -2500 \xB5m" },
             Case { 5000.04, 1, "x: 5000.0 \xB5m" }, Case { -10000, 0.1, "x: -10000 \xB5m" },
             Case { 1234, 1000, "x: 1000.0 \xB5m" }, Case { 0.26, 0.5, "x: 0.5 \xB5m" } })
        EXPECT_EQ(XYReadoutText::Format("x", c.value, c.units), c.text) << c.value << " " << c.units;
}

TEST(StagePlacement, GridOfTwelveFillsRowsOfThree)
{
    auto points = Settings(12, false).Place({ 0, 0, 1000, 1000 }, 2.0);
    ASSERT_EQ(points.size(), 12u);
    // Columns are 1000 / 3 = 333 whole units wide with the point in the middle: 166, then 499,
    // then 832. The four rows are 250 high, so they start at 125 and 375.
    const double xs[] = { 166, 499, 832 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(points[i].x, xs[i] * 2.0);
        EXPECT_EQ(points[i].y, 125 * 2.0);
    }
    EXPECT_EQ(points[3].y, 375 * 2.0);
    EXPECT_EQ(Name(points[0]), "P 0, 0");
    EXPECT_EQ(Name(points[2]), "P 2, 0");
    EXPECT_EQ(Name(points[3]), "P 0, 1");
    EXPECT_EQ(points[7].style, 5);
    EXPECT_EQ(points[7].colour.blue, 0x1234);
    EXPECT_EQ(points[7].flags, 0);
}

TEST(StagePlacement, GridRowsCanHoldAnExtraColumn)
{
    auto five = Settings(5, false).Place({ 0, 0, 10, 10 }, 1.0);
    EXPECT_EQ(Name(five[2]), "P 0, 1");
    // Sixteen points go in rows of five, not four. Columns are 10 / 5 = 2 wide, so the fifth point
    // stands at 1 + 4 * 2 = 9.
    auto sixteen = Settings(16, false).Place({ 0, 0, 10, 10 }, 1.0);
    EXPECT_EQ(Name(sixteen[4]), "P 4, 0");
    EXPECT_EQ(sixteen[4].x, 9);
    EXPECT_EQ(Name(sixteen[5]), "P 0, 1");
    EXPECT_TRUE(Settings(0, false).Place({ 0, 0, 10, 10 }, 1.0).empty());
}

TEST(StagePlacement, EveryPointStaysInsideTheArea)
{
    std::mt19937 seeds(69);
    // Besides a plain square these are an area across zero, one whose width and height overflow 32
    // bits, one a single unit wide, and one without height.
    const LongRect areas[] = { { 0, 0, 1000, 1000 }, { -500, -70000, 3, 12 }, { INT_MIN, INT_MIN, INT_MAX, INT_MAX },
        { 5, 5, 6, 6 }, { 100, 40, 100, 40000 } };
    for (int seed = 0; seed < 200; ++seed) {
        std::mt19937 generator(seeds());
        std::uniform_int_distribution<int> value(-32768, 32767);
        auto draw = [&] { return static_cast<SInt16>(value(generator)); };
        SInt16 count = static_cast<SInt16>(1 + seed * 50 % 997);
        for (const LongRect& area : areas) {
            for (bool random : { false, true }) {
                if (random && (area.right == area.left || area.bottom == area.top))
                    continue;
                for (const XYPointInfoRec& p : Settings(count, random).Place(area, 1.0, draw)) {
                    ASSERT_GE(p.x, area.left) << seed;
                    ASSERT_LE(p.x, area.right) << seed;
                    ASSERT_GE(p.y, area.top) << seed;
                    ASSERT_LE(p.y, area.bottom) << seed;
                    if (random) {
                        ASSERT_LT(p.x, area.right) << seed;
                        ASSERT_LT(p.y, area.bottom) << seed;
                    }
                }
            }
        }
    }
}

TEST(StagePlacement, RandomHandlesTheMostNegativeDrawAndRefusesAFlatArea)
{
    // The magnitude of -32768 does not fit in 16 bits, so negating the draw as an SInt16 would
    // leave it negative and put points left of the area.
    auto lowest = [] { return SInt16(-32768); };
    auto points = Settings(3, true).Place({ 10, 10, 1010, 1010 }, 1.0, lowest);
    ASSERT_EQ(points.size(), 3u);
    for (const auto& p : points) {
        EXPECT_GE(p.x, 10);
        EXPECT_LT(p.x, 1010);
    }
    EXPECT_EQ(Name(points[0]), "P 1");
    EXPECT_EQ(Name(points[2]), "P 3");
    EXPECT_EQ(FailureOf([&] { Settings(3, true).Place({ 0, 0, 1000, 0 }, 1.0, lowest); }),
        XYAutoPlaceRec::kErrNoRandomArea);
    EXPECT_EQ(FailureOf([&] { Settings(3, true).Place({ 0, 0, 0, 1000 }, 1.0, lowest); }),
        XYAutoPlaceRec::kErrNoRandomArea);
}
