#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/TransferMode.h"

#include "support/QuickDrawTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using qdtest::MakeRect;
using qdtest::World;

namespace {

const short kArithmeticModes[] = { blend, addPin, addOver, subPin, addMax, subOver, adMin };
const RGBColor kOpColours[] = { { 60000, 60000, 60000 }, { 0x1234, 0x8000, 0xFFFF }, { 0, 0, 0 },
    { 0xFFFF, 0xFFFF, 0xFFFF } };

struct MapCase {
    const char* name;
    int depth;
    short table; // 0: the depth's default table
};

// Every pair of source and destination values through Apply (twice over the same mode, so that answers it
// remembered are used) and through ApplyEach, which takes no shortcut.
void ExpectShortcutsMatch(const MapCase& map, const std::vector<UInt32>& src, const std::vector<UInt32>& dst)
{
    CTabHandle table = map.table ? GetCTable(map.table) : nullptr;
    World world(map.depth, MakeRect(0, 0, 4, 1), table);
    toolbox::PixelAccess access(world.Bits());
    ASSERT_TRUE(access.IsValid()) << map.name;
    for (short mode : kArithmeticModes) {
        for (const RGBColor& op : kOpColours) {
            toolbox::TransferMode transfer(mode, access, 0, 0, op);
            std::vector<UInt32> expected = dst;
            transfer.ApplyEach(src.data(), expected.data(), int(expected.size()));
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<UInt32> fast = dst;
                transfer.Apply(src.data(), fast.data(), int(fast.size()));
                for (size_t i = 0; i < fast.size(); ++i) {
                    ASSERT_EQ(fast[i], expected[i]) << map.name << " mode " << mode << " op " << op.red << "/"
                                                    << op.green << "/" << op.blue << " pass " << pass << ": "
                                                    << src[i] << " onto " << dst[i];
                }
            }
        }
    }
    if (table)
        DisposeCTable(table);
}

} // namespace

// Indexed maps: every pair of indices, and values beyond the depth that a map may still hold.
TEST(TransferMode, ArithmeticOnIndexedMapsGivesWhatEachPixelGives)
{
    const MapCase maps[] = { { "8-bit colour", 8, 8 }, { "8-bit grey", 8, 40 }, { "4-bit colour", 4, 0 },
        { "2-bit grey", 2, 34 }, { "1-bit", 1, 0 } };
    for (const MapCase& map : maps) {
        const UInt32 values = 1u << map.depth;
        std::vector<UInt32> src, dst;
        for (UInt32 s = 0; s < values; ++s) {
            for (UInt32 d = 0; d < values; ++d) {
                src.push_back(s);
                dst.push_back(d);
            }
        }
        for (UInt32 beyond : { values, values + 3, 0x1FFu }) {
            src.insert(src.end(), { beyond, 0, beyond });
            dst.insert(dst.end(), { 0, beyond, beyond });
        }
        ExpectShortcutsMatch(map, src, dst);
    }
}

// Direct maps: the vector blend against the component formula, over random pixels with their unused bits set.
TEST(TransferMode, ArithmeticOnDirectMapsGivesWhatEachPixelGives)
{
    std::mt19937 random(116);
    for (const MapCase& map : { MapCase { "16-bit", 16, 0 }, MapCase { "32-bit", 32, 0 } }) {
        const UInt32 mask = map.depth == 16 ? 0xFFFF : 0xFFFFFFFF;
        std::vector<UInt32> src(4099), dst(4099);
        for (size_t i = 0; i < src.size(); ++i) {
            src[i] = UInt32(random()) & mask;
            dst[i] = UInt32(random()) & mask;
        }
        ExpectShortcutsMatch(map, src, dst);
    }
}

// The 32-bit blend against the formula for every pair of components, at the weights of every opacity in per
// cent, at the ends of the range and at weights of their own for each component; the unused byte comes out 0.
TEST(TransferMode, TheBlendOf32BitPixelsIsExactForEveryPairOfComponents)
{
    std::vector<UInt16> weights = { 1, 2, 255, 256, 257, 32767, 32768, 65279, 65534, 65535 };
    for (long percent = 0; percent <= 100; ++percent)
        weights.push_back(UInt16(percent * 65535 / 100));
    World world(32, MakeRect(0, 0, 4, 1));
    toolbox::PixelAccess access(world.Bits());
    std::vector<UInt32> src, dst;
    for (UInt32 s = 0; s < 256; ++s) {
        for (UInt32 d = 0; d < 256; ++d) {
            // Each component of its own pair; the unused byte set, which the blend ignores.
            src.push_back(0xA5000000 | s << 16 | (255 - s) << 8 | (s ^ 0x5A));
            dst.push_back(0x3C000000 | d << 16 | (d ^ 0xC3) << 8 | (255 - d));
        }
    }
    auto blended = [](UInt32 s, UInt32 d, UInt32 w) { return (s * w + d * (65535 - w)) / 65535; };
    auto expect = [&](const RGBColor& op) {
        toolbox::TransferMode transfer(blend, access, 0, 0, op);
        std::vector<UInt32> out = dst;
        transfer.Apply(src.data(), out.data(), int(out.size()));
        for (size_t i = 0; i < out.size(); ++i) {
            UInt32 s = src[i], d = dst[i];
            UInt32 want = blended(s >> 16 & 0xFF, d >> 16 & 0xFF, op.red) << 16
                | blended(s >> 8 & 0xFF, d >> 8 & 0xFF, op.green) << 8 | blended(s & 0xFF, d & 0xFF, op.blue);
            ASSERT_EQ(out[i], want) << std::hex << s << " onto " << d << " by " << op.red << "/" << op.green << "/"
                                    << op.blue;
        }
    };
    for (UInt16 w : weights)
        expect({ w, w, w });
    // Components whose weights take the vector blend's two ways: ends of the range beside weights inside it.
    for (const RGBColor& op : { RGBColor { 0, 32767, 65535 }, RGBColor { 65535, 1, 40000 }, RGBColor { 30000, 0, 12345 },
             RGBColor { 65534, 1, 49151 } })
        expect(op);
    std::mt19937 random(9);
    for (int n = 0; n < 100; ++n)
        expect({ UInt16(random()), UInt16(random()), UInt16(random()) });
}

// Solid erases at every depth: each pixel of the region takes the back colour's value, with the spans starting
// and ending inside bytes for the small depths; nothing outside changes.
TEST(TransferMode, SolidErasesSetTheRegionAndNothingElse)
{
    for (int depth : { 1, 2, 4, 8, 16, 32 }) {
        World world(depth, MakeRect(0, 0, 37, 6));
        world.Fill(0);
        RGBColor back = { 0x1000, 0x3000, 0x2000 }; // dark: not 0 at any depth
        RGBBackColor(&back);
        RgnHandle area = NewRgn();
        RgnHandle second = NewRgn();
        SetRectRgn(area, 3, 1, 30, 4);
        SetRectRgn(second, 11, 3, 36, 6);
        UnionRgn(area, second, area);
        EraseRgn(area);
        GrafPtr port;
        GetPort(&port);
        const UInt32 value = UInt32(port->bkColor) & (depth == 32 ? 0xFFFFFFFF : (1u << depth) - 1);
        ASSERT_NE(value, 0u) << depth;
        for (int v = 0; v < 6; ++v) {
            for (int h = 0; h < 37; ++h) {
                Point p = { SInt16(v), SInt16(h) };
                EXPECT_EQ(world.Pixel(h, v), PtInRgn(p, area) ? value : 0u) << depth << "-bit at " << h << "," << v;
            }
        }
        DisposeRgn(second);
        DisposeRgn(area);
    }
}
