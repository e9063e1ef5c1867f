// Flicker-free drawing: nothing reaches the port before the end, then the bounds arrive in one source-or copy,
// limited to the clip region given.

#include "views/NiftyCopy.h"

#include "support/QuickDrawTestSupport.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

namespace {

using qdtest::MakeRect;
using qdtest::World;

// Each case paints between BeginNiftyCopy and EndNiftyCopy and reads the port's pixels on both
// sides of the end. In between, the drawing goes to the record's own world; ending copies it to
// the port, clears the record's world and makes the port current again.
constexpr UInt32 kWhite = 0x00FFFFFF;
constexpr UInt32 kBlack = 0;

UInt32 At(const World& world, int h, int v)
{
    return world.Pixel(h, v) & 0x00FFFFFF;
}

void Fill(const World& world, UInt32 value)
{
    Rect bounds = world.Bounds();
    for (int v = bounds.top; v < bounds.bottom; ++v)
        for (int h = bounds.left; h < bounds.right; ++h)
            world.SetPixel(h, v, value);
}

TEST(NiftyCopyTest, DrawingReachesThePortOnlyAtTheEndWithinTheBoundsAndTheClip)
{
    struct Case {
        const char* name;
        bool withClip;
        // Rectangle bottoms are exclusive, so bounds ending at 30 give row 29 and a clip ending at
        // 20 gives row 19.
        int lastBlackRow; // of the bounds' rows 10 ... 29
    };
    const Case cases[] = { { "no clip", false, 29 }, { "clip of the top half", true, 19 } };
    for (const Case& c : cases) {
        World port(32, MakeRect(0, 0, 40, 40));
        Fill(port, kWhite);
        // Inside the bounds but below the clip's last row, and off columns 5 and 20, which the row
        // loop reads.
        port.SetPixel(12, 25, kBlack); // already there: a source-or copy keeps it
        RgnHandle clip = NewRgn();
        Rect top = MakeRect(10, 10, 30, 20);
        RectRgn(clip, &top);
        Rect bounds = MakeRect(10, 10, 30, 30);
        NiftyCopyRec record;
        BeginNiftyCopy(&bounds, &record, c.withClip ? clip : nullptr);
        DisposeRgn(clip); // the record keeps its own copy
        ASSERT_NE(record.world, nullptr) << c.name;
        // Larger than the bounds on every side, so that white pixels around them show the copy's
        // limits and not the painting's.
        Rect everything = MakeRect(0, 0, 40, 40);
        ForeColor(blackColor);
        PaintRect(&everything);
        EXPECT_EQ(At(port, 20, 20), kWhite) << c.name << ": nothing shows before the end";
        EndNiftyCopy(&record);
        EXPECT_EQ(record.world, nullptr);

        CGrafPtr current = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&current, &device);
        EXPECT_EQ(current, port.Get()) << c.name << ": the port is current again";
        // Column 20 runs through the bounds and column 5 lies left of them; rows 0 to 9 and 30 to
        // 39 must stay white in both cases.
        for (int v = 0; v < 40; ++v) {
            bool black = v >= 10 && v <= c.lastBlackRow;
            EXPECT_EQ(At(port, 20, v), black ? kBlack : kWhite) << c.name << ", row " << v;
            EXPECT_EQ(At(port, 5, v), kWhite) << c.name << ": left of the bounds, row " << v;
        }
        EXPECT_EQ(At(port, 12, 25), kBlack) << c.name;
    }
}

} // namespace
