/*
 * Exercises offscreen worlds from creation to disposal, then the ports and devices they draw
 * through. Most checks create a world, either with the World helper or directly with NewGWorld,
 * and read back its pixel map, its flags or single pixels. GetCPixel and SetCPixel act on the
 * current port, which a new World makes itself; tests that switch ports by hand save the old port
 * and device first and put them back.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "support/QuickDrawTestSupport.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <vector>

using qdtest::MakeRect;
using qdtest::World;

namespace {

// Expected pixel map fields for one depth. Rows round up to a multiple of four bytes: 10 pixels of
// 4 bits are 5 bytes, stored as 8, and 10 pixels of 8 bits are stored as 12.
struct Layout {
    int depth;
    long rowBytes; // for 10 pixels
    SInt16 pixelType;
    SInt16 cmpCount;
    SInt16 cmpSize;
    OSType pixelFormat;
    SInt32 tableSeed;
};

TEST(GWorlds, PixelMapsHaveTheMacLayoutForEveryDepth)
{
    const Layout layouts[] = {
        { 1, 4, 0, 1, 1, 1, 1 },
        { 2, 4, 0, 1, 2, 2, 2 },
        { 4, 8, 0, 1, 4, 4, 4 },
        { 8, 12, 0, 1, 8, 8, 8 },
        { 16, 20, RGBDirect, 3, 5, 0x10, 15 },
        { 32, 40, RGBDirect, 3, 8, 0x20, 24 },
    };
    for (const Layout& l : layouts) {
        // 10 pixels wide and 2 high, with a corner away from (0, 0) so that bounds reset to zero
        // would show.
        World world(l.depth, MakeRect(5, 7, 15, 9));
        PixMapHandle pm = world.Map();
        // The top bit of rowBytes marks a PixMap as opposed to a plain BitMap. GetPixRowBytes
        // leaves it out, so the next check expects 4 and not 0x8004.
        EXPECT_EQ(UInt16((**pm).rowBytes) & 0x8000, 0x8000);
        EXPECT_EQ(GetPixRowBytes(pm), l.rowBytes) << l.depth;
        EXPECT_EQ(GetPixDepth(pm), l.depth);
        EXPECT_EQ((**pm).pixelType, l.pixelType);
        EXPECT_EQ((**pm).cmpCount, l.cmpCount);
        EXPECT_EQ((**pm).cmpSize, l.cmpSize);
        EXPECT_EQ((**pm).pixelFormat, l.pixelFormat);
        EXPECT_EQ((**(**pm).pmTable).ctSeed, l.tableSeed);
        EXPECT_EQ((**pm).bounds.left, 5);
        EXPECT_EQ((**pm).bounds.top, 7);
        // Cleared to white.
        RGBColor c;
        // Bounds exclude their right and bottom edges, so (14, 8) is the last pixel of the last
        // row; clearing that stopped early would miss it.
        GetCPixel(14, 8, &c);
        EXPECT_EQ(c.red, 0xFFFF) << l.depth;
        EXPECT_EQ(c.blue, 0xFFFF) << l.depth;
    }
}

TEST(GWorlds, RefusesBadDepthsAndBounds)
{
    struct Bad {
        short depth;
        Rect bounds;
    };
    // Two unsupported depths, an empty width, a right edge left of the left one, a row of 8001 * 4
    // = 32004 bytes, and a height of 8001 rows.
    const Bad cases[] = {
        { 3, MakeRect(0, 0, 10, 10) },
        { 64, MakeRect(0, 0, 10, 10) },
        { 8, MakeRect(0, 0, 0, 10) },
        { 8, MakeRect(10, 0, 0, 10) },
        { 32, MakeRect(0, 0, 8001, 1) },
        { 1, MakeRect(0, -4000, 1, 4001) },
    };
    for (const Bad& bad : cases) {
        GWorldPtr world = reinterpret_cast<GWorldPtr>(1);
        EXPECT_EQ(NewGWorld(&world, bad.depth, &bad.bounds, nullptr, nullptr, 0), paramErr) << bad.depth;
        EXPECT_EQ(QDError(), paramErr);
    }
    Rect r = MakeRect(0, 0, 1, 1);
    EXPECT_EQ(NewGWorld(nullptr, 8, &r, nullptr, nullptr, 0), paramErr);

    // The widest 32-bit row that is accepted: 8000 * 4 = 32000 bytes, one pixel less than the
    // refused case above.
    GWorldPtr widest = nullptr;
    Rect limit = MakeRect(0, 0, 8000, 1);
    EXPECT_EQ(NewGWorld(&widest, 32, &limit, nullptr, nullptr, 0), noErr);
    EXPECT_EQ(GetPixRowBytes(GetGWorldPixMap(widest)), 32000);
    DisposeGWorld(widest);
}

TEST(GWorlds, DepthZeroTakesTheMainDeviceAndTablesAreCopied)
{
    CTabHandle greys = GetCTable(40);
    {
        World deep(0, MakeRect(0, 0, 2, 2));
        EXPECT_EQ(GetPixDepth(deep.Map()), 32);
        World grey(8, MakeRect(0, 0, 2, 2), greys);
        // Disposed while the world still lives: the checks below read the world's table and hold
        // only if the world made its own copy.
        DisposeCTable(greys);
        EXPECT_EQ((**(**grey.Map()).pmTable).ctSeed, 40);
        EXPECT_EQ((**(**grey.Map()).pmTable).ctTable[255].rgb.red, 0);
        EXPECT_EQ(grey.Pixel(0, 0), 0u) << "white is index 0";
    }
}

TEST(GWorlds, NewGWorldFromPtrDrawsIntoTheCallersMemory)
{
    // Three rows of 16 bytes. The filler 0x55 is neither white's index 0 nor black's 255, so
    // clearing or stray drawing can be told from untouched memory.
    std::vector<UInt8> pixels(3 * 16, 0x55);
    GWorldPtr world = nullptr;
    Rect bounds = MakeRect(0, 0, 10, 3);
    EXPECT_EQ(
        NewGWorldFromPtr(&world, 8, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(pixels.data()), 8), paramErr)
        << "rows shorter than the width";
    // Rows may be longer than the picture: 16 bytes for 10 pixels leaves 6 unused at the end of
    // each row. The 8 bytes tried above cannot hold 10.
    ASSERT_EQ(
        NewGWorldFromPtr(&world, 8, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(pixels.data()), 16), noErr);
    PixMapHandle pm = GetGWorldPixMap(world);
    EXPECT_EQ(GetPixBaseAddr(pm), reinterpret_cast<Ptr>(pixels.data()));
    EXPECT_EQ(GetPixRowBytes(pm), 16);
    EXPECT_TRUE(LockPixels(pm));
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    RGBColor black = { 0, 0, 0 };
    SetCPixel(9, 2, &black);
    SetGWorld(savedPort, savedDevice);
    // Row 2 starts at byte 32, so pixel (9, 2) is byte 41; black is index 255 in the world's 8-bit
    // table.
    EXPECT_EQ(pixels[2 * 16 + 9], 255);
    EXPECT_EQ(pixels[0], 0x55) << "the caller's pixels are not cleared";
    UnlockPixels(pm);
    DisposeGWorld(world);
}

TEST(GWorlds, PixelStateFollowsLockingAndPurging)
{
    GWorldPtr world = nullptr;
    Rect bounds = MakeRect(0, 0, 64, 64);
    // pixPurge makes the pixels purgeable from the start, which the first state check below
    // expects.
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, pixPurge), noErr);
    PixMapHandle pm = GetGWorldPixMap(world);
    EXPECT_EQ(GetPixelsState(pm), GWorldFlags(pixelsPurgeable));
    EXPECT_TRUE(LockPixels(pm));
    EXPECT_EQ(GetPixelsState(pm), GWorldFlags(pixelsPurgeable | pixelsLocked));
    UnlockPixels(pm);
    NoPurgePixels(pm);
    EXPECT_EQ(GetPixelsState(pm), GWorldFlags(0));
    // Purgeable and unlocked again, which is what lets the purge below take the pixels.
    SetPixelsState(pm, pixelsPurgeable);
    EXPECT_EQ(GetPixelsState(pm), GWorldFlags(pixelsPurgeable));

    // Purged pixels: locking fails and copies into or out of the world are refused.
    PurgeMem(1L << 30);
    EXPECT_EQ(GetPixBaseAddr(pm), nullptr);
    EXPECT_FALSE(LockPixels(pm));
    // Same depth and size as the purged world, so its missing pixels are what makes the copy fail.
    World other(32, MakeRect(0, 0, 64, 64));
    Rect r = MakeRect(0, 0, 64, 64);
    CopyBits(other.Bits(), GetPortBitMapForCopyBits(world), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    DisposeGWorld(world);
}

TEST(GWorlds, UpdateGWorldReportsWhatItDid)
{
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    GWorldPtr world = nullptr;
    Rect bounds = MakeRect(0, 0, 2, 1);
    ASSERT_EQ(NewGWorld(&world, 8, &bounds, nullptr, nullptr, 0), noErr);
    // Reads one pixel in the world's own coordinates. The world is captured by reference, so the
    // same lambda serves after each update, and the previous port is back before it returns.
    auto pixel = [&](int h, int v) {
        SetGWorld(world, nullptr);
        RGBColor c;
        GetCPixel(short(h), short(v), &c);
        SetGWorld(savedPort, savedDevice);
        return c;
    };
    // Writes the index straight into the leftmost pixel; the right one stays white, which lets
    // later steps tell moving, stretching and clipping apart.
    reinterpret_cast<UInt8*>(GetPixBaseAddr(GetGWorldPixMap(world)))[0] = 35; // red

    EXPECT_EQ(UpdateGWorld(&world, 8, &bounds, nullptr, nullptr, 0), GWorldFlags(0));
    Rect moved = MakeRect(10, 10, 12, 11);
    // Same size at another place: nothing is reallocated and the red pixel is now found at (10,
    // 10). Depth 0 keeps the 8 bits here, since the next update to 32 still reports newDepth.
    EXPECT_EQ(UpdateGWorld(&world, 0, &moved, nullptr, nullptr, 0), GWorldFlags(0));
    EXPECT_EQ(pixel(10, 10).red, 0xFFFF);
    EXPECT_EQ(pixel(10, 10).green, 0);

    GWorldPtr before = world;
    EXPECT_EQ(UpdateGWorld(&world, 32, &moved, nullptr, nullptr, clipPix), GWorldFlags(reallocPix | newDepth));
    // The world keeps its address although its pixels were reallocated, so pointers held by
    // callers stay valid.
    EXPECT_EQ(world, before);
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(world)), 32);
    EXPECT_EQ(pixel(10, 10).red, 0xFFFF);
    EXPECT_EQ(pixel(10, 10).green, 0);

    Rect wider = MakeRect(10, 10, 14, 11);
    // Two columns become four: red from column 10 fills 10 and 11, white from column 11 fills 12
    // and 13.
    EXPECT_EQ(UpdateGWorld(&world, 32, &wider, nullptr, nullptr, stretchPix), GWorldFlags(reallocPix));
    EXPECT_EQ(pixel(11, 10).green, 0) << "stretched: the red pixel covers two columns";
    EXPECT_EQ(pixel(12, 10).green, 0xFFFF);

    Rect taller = MakeRect(10, 10, 14, 12);
    // clipPix adds the row without scaling, so row 10 keeps its two red pixels.
    EXPECT_EQ(UpdateGWorld(&world, 32, &taller, nullptr, nullptr, clipPix), GWorldFlags(reallocPix));
    EXPECT_EQ(pixel(11, 10).green, 0);
    EXPECT_EQ(pixel(11, 11).green, 0xFFFF) << "the new row is white";

    // Changing the colour table: remapped with clipPix, indices kept without.
    EXPECT_EQ(UpdateGWorld(&world, 8, &taller, nullptr, nullptr, clipPix), GWorldFlags(reallocPix | newDepth));
    CTabHandle greys = GetCTable(40);
    // Remapping looks up each colour in the new table. White is 0 and black 255 there, so red's
    // 170 lies two thirds of the way to black.
    EXPECT_EQ(UpdateGWorld(&world, 8, &taller, greys, nullptr, clipPix), GWorldFlags(reallocPix | mapPix));
    EXPECT_EQ(reinterpret_cast<UInt8*>(GetPixBaseAddr(GetGWorldPixMap(world)))[0], 170); // red's grey
    CTabHandle standard = GetCTable(8);
    // With neither clipPix nor stretchPix the table is replaced but the bytes are not: index 170
    // stays and now stands for whatever the standard table holds there.
    EXPECT_EQ(UpdateGWorld(&world, 8, &taller, standard, nullptr, 0), GWorldFlags(0));
    EXPECT_EQ((**(**GetGWorldPixMap(world)).pmTable).ctSeed, 8);
    EXPECT_EQ(reinterpret_cast<UInt8*>(GetPixBaseAddr(GetGWorldPixMap(world)))[0], 170);

    // A refused depth reports gwFlagErr and leaves the world usable at its former 8 bits.
    EXPECT_EQ(UpdateGWorld(&world, 7, &taller, nullptr, nullptr, 0), GWorldFlags(gwFlagErr));
    EXPECT_EQ(QDError(), paramErr);
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(world)), 8);
    DisposeCTable(greys);
    DisposeCTable(standard);
    DisposeGWorld(world);
}

TEST(Ports, WorldsBringTheirDeviceAndOriginMovesCoordinates)
{
    World world(8, MakeRect(0, 0, 20, 10));
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    EXPECT_EQ(port, world.Get());
    EXPECT_EQ(device, GetGWorldDevice(world.Get()));
    EXPECT_NE(device, GetMainDevice());
    EXPECT_TRUE(TestDeviceAttribute(device, noDriver));
    EXPECT_FALSE(TestDeviceAttribute(device, screenDevice));

    Rect clip = MakeRect(0, 0, 5, 5);
    // Set before the origin moves, so that the checks below can show the clip keeping its old
    // numbers.
    ClipRect(&clip);
    // Renumbers the top left corner as (100, 200): the 20 x 10 bounds become 100 to 120 and 200 to
    // 210, and the visible region follows them.
    SetOrigin(100, 200);
    Rect bounds;
    GetPortBounds(world.Get(), &bounds);
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.bottom, 210);
    RgnHandle rgn = NewRgn();
    GetPortVisibleRegion(world.Get(), rgn);
    Rect box;
    GetRegionBounds(rgn, &box);
    EXPECT_EQ(box.top, 200);
    GetClip(rgn);
    GetRegionBounds(rgn, &box);
    EXPECT_EQ(box.right, 5) << "the clip stays where it was";
    DisposeRgn(rgn);
    // A Point lists v before h. Less the origin, h is 103 - 100 = 3 and v is 205 - 200 = 5.
    Point pt = { 205, 103 };
    LocalToGlobal(&pt);
    EXPECT_EQ(pt.h, 3);
    EXPECT_EQ(pt.v, 5);
    GlobalToLocal(&pt);
    EXPECT_EQ(pt.h, 103);

    GWorldPtr shared = nullptr;
    Rect r = MakeRect(0, 0, 1, 1);
    // noNewDevice lets the world share the main device, yet it still counts as offscreen.
    ASSERT_EQ(NewGWorld(&shared, 8, &r, nullptr, nullptr, noNewDevice), noErr);
    EXPECT_EQ(GetGWorldDevice(shared), GetMainDevice());
    EXPECT_TRUE(IsPortOffscreen(shared));
    DisposeGWorld(shared);
}

TEST(Devices, TheMainDeviceIsADirectScreen)
{
    GDHandle main = GetMainDevice();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(GetDeviceList(), main);
    EXPECT_EQ(GetNextDevice(main), nullptr);
    EXPECT_EQ(GetPixDepth((**main).gdPMap), 32);
    EXPECT_EQ((**main).gdRect.right, kMainDeviceWidth);
    EXPECT_EQ((**main).gdRect.bottom, kMainDeviceHeight);
    for (short attribute : { mainScreen, screenDevice, screenActive })
        EXPECT_TRUE(TestDeviceAttribute(main, attribute)) << attribute;
    EXPECT_FALSE(TestDeviceAttribute(main, noDriver));
    (**main).gdRefCon = 1234;
    // Fetching the handle again shows the same record, not a copy. The value is set back
    // afterwards because the device outlives this test.
    EXPECT_EQ((**GetMainDevice()).gdRefCon, 1234);
    (**main).gdRefCon = 0;

    CGrafPtr port = CreateNewPort();
    Rect bounds;
    GetPortBounds(port, &bounds);
    EXPECT_EQ(bounds.right, kMainDeviceWidth);
    EXPECT_FALSE(IsPortOffscreen(port));
    DisposePort(port);
    // A current port must remain after the created one has been disposed of.
    GrafPtr current = nullptr;
    GetPort(&current);
    EXPECT_NE(current, nullptr);
}

} // namespace
