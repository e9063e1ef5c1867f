/*
 * Checks CGWorld images from creation to release: row layout, block reuse, copies, locking, cache
 * states, resizing, depth changes, colour tables and coordinates. A typical test builds an image
 * from a Rect and a depth request, changes it through the public calls, then compares sizes,
 * status values and pixels with worked-out figures. Raw bytes are reached through a CGWLocker,
 * because the base address exists only while the image is locked; single pixels go through the
 * index and colour accessors. Refusals run inside ErrorOf, whose result is compared with an error
 * code. The block reuse tests depend on the exact order in which images are released and made.
 */
#include "ImageTestSupport.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/GraphicsUtilities.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CHandleLocker.h"
#include "image/SpareImageBlock.h"
#include "support/NumpyScript.h"
#include "support/PureColours.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

using image_test::ErrorOf;
using image_test::MakeRect;
using image_test::SameRect;

// Fills every stored byte of an indexed image with value.
void FillBytes(CGWorld& image, UInt8 value)
{
    // GetBaseAddress fails on an unlocked image, so the locker must live until the memset is done.
    CGWLocker locker(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    // Row bytes times height takes in the padding at the row ends as well as the visible pixels.
    std::memset(image.GetBaseAddress(), value, size_t(image.GetRowBytes() * (bounds.bottom - bounds.top)));
}

TEST(GWorldCreation, DepthRequestsGiveTheirDepthTypeAndTable)
{
    struct Case {
        // Adding 0x80 to depth 4 or 8 selects the grey table, whose seed is 32 plus the depth (36,
        // 40); without it the seed equals the depth. At depth 32 the bit changes nothing, and a
        // request for 15 is stored as 16.
        short request;
        short depth;
        short type;
        long seed; // -1: no colour table
    };
    const Case cases[] = {
        { 1, 1, 1, 1 },
        { 2, 2, 2, 2 },
        { 4 | 0x80, 4, 3, 36 },
        { 4, 4, 4, 4 },
        { 8 | 0x80, 8, 5, 40 },
        { 8, 8, 6, 8 },
        { 15, 16, 7, -1 },
        { 16, 16, 7, -1 },
        { 32, 32, 8, -1 },
        { 32 | 0x80, 32, 8, -1 },
    };
    Rect bounds = MakeRect(0, 0, 100, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        CGWorld image(&bounds, c.request, nullptr, 0);
        EXPECT_EQ(image.GetDepth(), c.depth);
        EXPECT_EQ(image.GetQuorvexType(), c.type);
        EXPECT_EQ(image.GetColourInfo(), c.seed);
        EXPECT_EQ(image.GetColours() != nullptr, c.seed != -1);
        // Pixel bits are rounded up to whole 16-byte units, then one more unit is added. At depth
        // 8, (800 + 127) / 128 = 7 units, so 7 * 16 + 16 = 128 bytes.
        long rowBytes = ((c.depth * 100 + 127) / 128) * 16 + 16;
        EXPECT_EQ(image.GetRowBytes(), rowBytes);
        // ctSize holds the last index, not the number of entries. With 255 the table counts for 8
        // * 255 + 4096 = 6136 bytes, which makes the 8-bit image 50 * 128 + 6136 = 12536.
        long tableBytes = c.seed == -1 ? 0 : 8L * (**image.GetColours()).ctSize + 4096;
        EXPECT_EQ(image.GetImageMemSize(), 50 * rowBytes + tableBytes);
        EXPECT_EQ(image.GetStatus(), cleanNotCached);
        EXPECT_FALSE(image.IsLocked());
    }
}

TEST(GWorldCreation, RowBytesFollowTheSixteenBytePaddingRule)
{
    // An image without bounds or pixels is enough here, since CalcRowBytes works from the
    // rectangle and depth passed to it.
    CGWorld probe;
    Rect r100 = MakeRect(0, 0, 100, 50);
    Rect r128 = MakeRect(0, 0, 128, 1);
    Rect r1 = MakeRect(5, 0, 6, 1);
    EXPECT_EQ(probe.CalcRowBytes(&r100, 8), 128);
    // An exact fit still gets the extra unit: 128 pixels fill 8 units, 128 bytes, and the row
    // becomes 144.
    EXPECT_EQ(probe.CalcRowBytes(&r128, 8), 144);
    // The width counts, not the position: 5 to 6 is one pixel, which takes one unit plus the extra
    // one at either depth.
    EXPECT_EQ(probe.CalcRowBytes(&r1, 1), 32);
    EXPECT_EQ(probe.CalcRowBytes(&r1, 32), 32);

    CGWorld image(&r100, 8, nullptr, 0);
    EXPECT_EQ(GetHandleSize(image.GetPixels()), 6400);
}

// The padding at the end of each row is saved with the image: a new image must not carry whatever the memory
// held before (here a block of the same size, filled and freed just before).
TEST(GWorldCreation, ANewImageHoldsNoLeftoverBytes)
{
    Rect bounds = MakeRect(0, 0, 100, 50);
    for (short depth : { 8, 16, 32 }) {
        // The throwaway block has exactly the size of the image's pixels, so that the allocator is
        // likely to hand the same memory out again.
        const size_t bytes = size_t(CGWorld().CalcRowBytes(&bounds, depth)) * 50;
        Handle garbage = NewHandle(Size(bytes));
        ASSERT_NE(garbage, nullptr);
        std::memset(*garbage, 0xA5, bytes);
        DisposeHandle(garbage);

        CGWorld image(&bounds, depth, nullptr, 0);
        CGWLocker locker(image, false);
        const auto* stored = reinterpret_cast<const UInt8*>(image.GetBaseAddress());
        for (long row = 0; row < 50; ++row) {
            // Padding starts after the visible bytes: at depth 8 that is byte 100 of 128, at depth
            // 16 byte 200 of 224, at depth 32 byte 400 of 416.
            const UInt8* padding = stored + row * image.GetRowBytes() + 100 * depth / 8;
            const long count = image.GetRowBytes() - 100 * depth / 8;
            ASSERT_EQ(std::count(padding, padding + count, 0), count) << "depth " << depth << " row " << row;
        }
    }
}

// A large image let go leaves its block to the next image of its size, which finds it cleared; an image of
// another size gets fresh memory.
TEST(GWorldCreation, TheNextImageOfTheSizeTakesOverTheBlockOfTheLastLargeOneCleared)
{
    Rect bounds = MakeRect(0, 0, 1024, 512);
    // The locker is gone when the address is returned, so callers only compare the pointer and do
    // not read through it.
    auto block = [](CGWorld& image) {
        CGWLocker locker(image, false);
        return reinterpret_cast<UInt8*>(image.GetBaseAddress());
    };
    // Rows are 256 * 16 + 16 = 4112 bytes, so the block is 4112 * 512 = 2105344 bytes.
    const size_t bytes = size_t(CGWorld().CalcRowBytes(&bounds, 32)) * 512;
    auto first = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    UInt8* pixels = block(*first);
    {
        CGWLocker locker(*first, false);
        // Without this fill, finding zeros in the second image would not show that the block had
        // been cleared.
        std::memset(first->GetBaseAddress(), 0x5A, bytes);
    }
    // The first image has to go before the second is built, or there would be no block to take
    // over.
    first.reset();
    // Memory asked for in between does not get the block.
    Handle between = NewHandle(Size(bytes));
    ASSERT_NE(between, nullptr);
    CGWorld second(&bounds, 32, nullptr, 0);
    EXPECT_NE(reinterpret_cast<UInt8*>(*between), pixels);
    // The handle is kept until the second image exists, so the two addresses belong to live blocks
    // when they are compared.
    DisposeHandle(between);
    EXPECT_EQ(block(second), pixels) << "the same block";
    CGWLocker locker(second, false);
    const auto* stored = reinterpret_cast<const UInt8*>(second.GetBaseAddress());
    EXPECT_EQ(size_t(std::count(stored, stored + bytes, 0)), bytes);
    Rect other = MakeRect(0, 0, 1024, 256);
    CGWorld third(&other, 32, nullptr, 0);
    EXPECT_NE(block(third), pixels);
}

// An image whose maker sets every pixel takes the kept block without its pixels cleared, only the padding at
// the end of its rows; outside the maker's scope the next image finds the block cleared whole again.
TEST(GWorldCreation, AnImageWhoseMakerSetsEveryPixelFindsOnlyItsRowEndsCleared)
{
    const short width = 1000;
    const short height = 600;
    Rect bounds = MakeRect(0, 0, width, height);
    // 1000 pixels at 32 bits fill 250 units, giving 4016 bytes per row: 4000 used and 16 of
    // padding.
    const long rowBytes = CGWorld().CalcRowBytes(&bounds, 32);
    const long used = long(width) * 4;
    const size_t bytes = size_t(rowBytes) * height;
    // Leaves a block of the right size full of 0x5A. The locker is declared after the image, so it
    // unlocks before the image is destroyed.
    auto poisoned = [&] {
        auto image = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
        CGWLocker locker(*image, false);
        std::memset(image->GetBaseAddress(), 0x5A, bytes);
    };
    poisoned();
    std::unique_ptr<CGWorld> written;
    {
        // The object's lifetime is the scope of the promise, so it encloses this one construction
        // and nothing else.
        EveryPixelWritten everyPixel;
        written = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    }
    {
        CGWLocker locker(*written, false);
        const auto* stored = reinterpret_cast<const UInt8*>(written->GetBaseAddress());
        for (long v = 0; v < height; ++v) {
            const UInt8* row = stored + v * rowBytes;
            // The old 0x5A bytes must still be there, which shows that the pixels were not
            // cleared.
            ASSERT_EQ(std::count(row, row + used, 0x5A), used) << v;
            ASSERT_EQ(std::count(row + used, row + rowBytes, 0), rowBytes - used) << v;
        }
    }
    // The image is released first so that its block can be taken up and filled again before the
    // last check, made outside the promise.
    written.reset();
    poisoned();
    CGWorld cleared(&bounds, 32, nullptr, 0);
    CGWLocker locker(cleared, false);
    const auto* stored = reinterpret_cast<const UInt8*>(cleared.GetBaseAddress());
    EXPECT_EQ(size_t(std::count(stored, stored + bytes, 0)), bytes);
}

TEST(GWorldCreation, DepthZeroTakesTheScreenDepth)
{
    Rect bounds = MakeRect(0, 0, 10, 10);
    CGWorld image(&bounds, 0, nullptr, 0);
    // The expected depth is asked for with the same rectangle, so the test holds whatever the
    // screen's depth is.
    EXPECT_EQ(image.GetDepth(), GetScreenDepth(&bounds));
}

TEST(GWorldCreation, ACallersUnseededTableGetsASeedAndFlags)
{
    CTabHandle table = GetCTable(40);
    ASSERT_NE(table, nullptr);
    (**table).ctSeed = 0;
    (**table).ctFlags = 0;
    Rect bounds = MakeRect(0, 0, 4, 4);
    CGWorld image(&bounds, 8, table, 0);
    // The constructor writes the seed and flags into the caller's own table, which the test still
    // owns and disposes of itself.
    EXPECT_NE((**table).ctSeed, 0);
    // The flags are a signed 16-bit field, where 0x8000 would read as -32768; the cast makes the
    // comparison work.
    EXPECT_EQ(UInt16((**table).ctFlags), 0x8000);
    DisposeCTable(table);
}

TEST(GWorldCreation, BadRequestsFailCleanly)
{
    Rect bounds = MakeRect(0, 0, 10, 10);
    Rect empty = MakeRect(0, 0, 0, 10);
    Rect inverted = MakeRect(10, 10, 0, 0);
    // An indexed depth without a system table, and a direct depth the graphics world does not have.
    EXPECT_EQ(ErrorOf([&] { CGWorld image(&bounds, 3, nullptr, 0); }), memFullErr);
    EXPECT_EQ(ErrorOf([&] { CGWorld image(&bounds, 24, nullptr, 0); }), paramErr);
    // A width of zero is refused just as a right edge left of the left edge is.
    EXPECT_EQ(ErrorOf([&] { CGWorld image(&empty, 8, nullptr, 0); }), paramErr);
    EXPECT_EQ(ErrorOf([&] { CGWorld image(&inverted, 8, nullptr, 0); }), paramErr);
    // A null picture is reported as memFullErr, not as paramErr like a bad rectangle.
    EXPECT_EQ(ErrorOf([&] { CGWorld image(PicHandle(nullptr)); }), memFullErr);
}

TEST(GWorldCopies, CopyConstructorAndAreaCloneTakeThePixels)
{
    Rect bounds = MakeRect(10, 20, 30, 40);
    CGWorld source(&bounds, 8 | 0x80, nullptr, 0);
    source.Clear();
    // Pixels are addressed in the image's own coordinates: with its corner at (10, 20), this one
    // is two columns in and two rows down.
    source.SetIndexValueOfPixel(12, 22, 77);

    CGWorld whole(&source);
    Rect got;
    whole.GetSize(&got);
    EXPECT_TRUE(SameRect(got, bounds));
    EXPECT_EQ(whole.GetQuorvexType(), 5);
    EXPECT_EQ(whole.GetIndexValueOfPixel(12, 22), 77);

    Rect area = MakeRect(12, 22, 15, 25);
    // The caller owns the clone. Its bounds start at (0, 0), so source pixel (12, 22) becomes (0,
    // 0) and (13, 23) becomes (1, 1).
    std::unique_ptr<CGWorld> part(source.Clone(&area));
    part->GetSize(&got);
    EXPECT_TRUE(SameRect(got, MakeRect(0, 0, 3, 3)));
    EXPECT_EQ(part->GetIndexValueOfPixel(0, 0), 77);
    EXPECT_EQ(part->GetIndexValueOfPixel(1, 1), 0);
}

TEST(GWorldLocking, NestedLocksKeepTheAddressUntilTheLastUnlock)
{
    Rect bounds = MakeRect(0, 0, 8, 8);
    CGWorld image(&bounds, 8, nullptr, 0);
    // Asking for the address before any lock is an assertion failure, not a null result.
    EXPECT_EQ(ErrorOf([&] { image.GetBaseAddress(); }), kAssertionFailure);

    image.Lock();
    image.Lock();
    Ptr address = image.GetBaseAddress();
    EXPECT_NE(address, nullptr);
    image.Unlock();
    // One lock is still held, so the pixels may not move yet.
    EXPECT_EQ(image.GetBaseAddress(), address);
    image.Unlock();
    EXPECT_FALSE(image.IsLocked());
    EXPECT_EQ((**image.GetPixMap(false)).baseAddr, nullptr);
    // The last unlock marks the image dirty although nothing was written, because a holder of the
    // address could have changed the pixels.
    EXPECT_EQ(image.GetStatus(), dirtyNotCached);

    // An unlock without a matching lock must fail instead of taking the count below zero.
    EXPECT_EQ(ErrorOf([&] { image.Unlock(); }), kErrLockCount);
    // A refused unlock leaves the count usable.
    image.Lock();
    EXPECT_EQ(image.GetLockCount(), 1);
    image.Unlock();
}

TEST(GWorldLocking, LockersNestAndRestoreThePort)
{
    Rect bounds = MakeRect(0, 0, 8, 8);
    CGWorld image(&bounds, 8, nullptr, 0);
    CGrafPtr before;
    GDHandle beforeDevice;
    GetGWorld(&before, &beforeDevice);
    {
        // Passing true also makes the image the current port; the inner locker passes false and
        // only adds to the lock count.
        CGWLocker outer(image, true);
        CGrafPtr current;
        GDHandle device;
        GetGWorld(&current, &device);
        EXPECT_EQ(current, image.GetGWorldPort());
        // The device that comes with the port leads back to the image it belongs to.
        EXPECT_EQ(CGWorld::ImageOfDevice(device), &image);
        {
            CGWLocker inner(&image, false);
            EXPECT_EQ(image.GetLockCount(), 2);
        }
        EXPECT_TRUE(image.IsLocked());
        // An early unlock gives back the port and the lock at once.
        outer.Unlock();
        GetGWorld(&current, &device);
        EXPECT_EQ(current, before);
        EXPECT_FALSE(image.IsLocked());
        // Locking again selects the image once more, so the destructor at the end of the block has
        // both to undo.
        outer.Lock();
        GetGWorld(&current, &device);
        EXPECT_EQ(current, image.GetGWorldPort());
    }
    CGrafPtr after;
    GDHandle afterDevice;
    GetGWorld(&after, &afterDevice);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(image.IsLocked());
}

TEST(GWorldLocking, HandleLockerLeavesAnAlreadyLockedHandleLocked)
{
    Handle h = NewHandle(16);
    {
        CHandleLocker locker(h);
        EXPECT_TRUE(HGetState(h) & 0x80);
    }
    // Bit 0x80 of the handle state is the lock bit. The locker puts back the state it found, so it
    // clears the bit only if it set it.
    EXPECT_FALSE(HGetState(h) & 0x80);
    HLock(h);
    {
        CHandleLocker locker(h);
    }
    EXPECT_TRUE(HGetState(h) & 0x80);
    DisposeHandle(h);
}

// Records that the cache hook was called through its slot.
class CCachingWorld : public CGWorld {
public:
    CCachingWorld(const Rect* bounds, short depth)
        : CGWorld(bounds, depth, nullptr, 0)
    {
    }
    void CacheData() override
    {
        cached++;
        // The base version must still run, since the override only adds the count.
        CGWorld::CacheData();
    }
    int cached = 0;
};

TEST(GWorldCache, ThrowOutAndReloadFollowTheCacheStates)
{
    Rect bounds = MakeRect(0, 0, 8, 8);

    // Clean: thrown out, it stays clean and comes back white on the next lock.
    CCachingWorld clean(&bounds, 8);
    clean.Lock();
    std::memset(clean.GetBaseAddress(), 0xAB, 8);
    // Throwing out a locked image has no effect, because someone holds its address.
    clean.ThrowOut();
    EXPECT_TRUE(clean.InMemory());
    clean.Unlock();
    // The unlock left the image dirty, so it is set back to clean to reach the path that skips the
    // cache hook.
    clean.SetStatus(cleanNotCached);
    clean.ThrowOut();
    EXPECT_FALSE(clean.InMemory());
    // A purged image counts for nothing, its colour table included.
    EXPECT_EQ(clean.GetImageMemSize(), 0);
    EXPECT_EQ(clean.GetStatus(), cleanNotCached);
    EXPECT_EQ(clean.cached, 0);
    clean.Lock();
    EXPECT_EQ(clean.GetStatus(), cleanNotCached);
    // Zero instead of 0xAB shows that the old pixels were dropped and a blank image made.
    EXPECT_EQ(UInt8(clean.GetBaseAddress()[0]), 0);
    clean.Unlock();

    // Dirty: the owner is asked to store the pixels first, so the reload does not fail.
    CCachingWorld dirty(&bounds, 8);
    dirty.SetStatus(dirtyNotCached);
    dirty.ThrowOut();
    EXPECT_EQ(dirty.cached, 1);
    EXPECT_EQ(dirty.GetStatus(), cachedPurged);
    dirty.Lock();
    EXPECT_EQ(dirty.GetStatus(), cachedInMemory);
    dirty.Unlock();
    // After the unlock the stored copy no longer counts as current, so the image is dirty again.
    EXPECT_EQ(dirty.GetStatus(), dirtyNotCached);

    // Dirty pixels whose block went anyway cannot come back.
    EmptyHandle(dirty.GetPixels());
    EXPECT_EQ(ErrorOf([&] { dirty.Lock(); }), kErrReloadDirty);
    // A failed lock must not leave the count raised.
    EXPECT_FALSE(dirty.IsLocked());
    EXPECT_EQ(ErrorOf([&] { dirty.SetPurgeable(true); }), kAssertionFailure);
}

TEST(GWorldResize, SameBoundsChangeNothing)
{
    Rect bounds = MakeRect(0, 0, 10, 10);
    CGWorld image(&bounds, 8, nullptr, 0);
    GWorldPtr port = image.GetGWorldPort();
    image.SetSize(&bounds, false);
    EXPECT_EQ(image.GetGWorldPort(), port);
    // Still clean: even a lock and unlock on the way would have left the image dirty.
    EXPECT_EQ(image.GetStatus(), cleanNotCached);
}

TEST(GWorldResize, GrowingCentresOrScalesTheOldPicture)
{
    Rect small = MakeRect(0, 0, 100, 100);
    Rect large = MakeRect(0, 0, 200, 200);
    struct Case {
        unsigned char scale;
        short x;
        short y;
        UInt16 index;
    };
    // Unscaled, the old picture moves in by (200 - 100) / 2 = 50, so it covers 50 to 149 and the
    // surroundings become 0. Scaled, it reaches both corners.
    const Case cases[] = {
        { false, 0, 0, 0 },
        { false, 49, 120, 0 },
        { false, 50, 50, 255 },
        { false, 149, 149, 255 },
        { false, 150, 100, 0 },
        { true, 0, 0, 255 },
        { true, 199, 199, 255 },
    };
    for (unsigned char scale : { false, true }) {
        CGWorld image(&small, 8 | 0x80, nullptr, 0);
        // Index 255 stands apart from the 0 that fills the new area.
        FillBytes(image, 255);
        image.SetSize(&large, scale);
        Rect got;
        image.GetSize(&got);
        EXPECT_TRUE(SameRect(got, large));
        EXPECT_EQ(image.GetQuorvexType(), 5);
        EXPECT_EQ(image.GetStatus(), dirtyNotCached);
        for (const Case& c : cases) {
            // The table holds both modes; rows for the other one are passed over.
            if (c.scale != scale)
                continue;
            SCOPED_TRACE(testing::Message() << int(scale) << " at " << c.x << "," << c.y);
            EXPECT_EQ(image.GetIndexValueOfPixel(c.x, c.y), c.index);
        }
    }
}

TEST(GWorldResize, ShrinkingKeepsTheTopLeftPart)
{
    Rect large = MakeRect(0, 0, 100, 100);
    Rect small = MakeRect(0, 0, 50, 50);
    CGWorld image(&large, 8 | 0x80, nullptr, 0);
    image.SetIndexValueOfPixel(10, 10, 7);
    image.SetIndexValueOfPixel(49, 49, 9);
    // Shrinking does not centre: a shift of 25 would have lost pixel (10, 10). Pixel (49, 49) is
    // the last one kept.
    image.SetSize(&small, false);
    EXPECT_EQ(image.GetIndexValueOfPixel(10, 10), 7);
    EXPECT_EQ(image.GetIndexValueOfPixel(49, 49), 9);
}

TEST(GWorldResize, FailedChangesLeaveTheImageAsItWas)
{
    Rect bounds = MakeRect(0, 0, 10, 10);
    Rect empty = MakeRect(0, 0, 0, 0);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    image.SetIndexValueOfPixel(3, 4, 99);

    EXPECT_EQ(ErrorOf([&] { image.SetSize(&empty, false); }), paramErr);
    // Both calls must fail before the image gives up its old pixels, bounds or table, which the
    // checks below confirm.
    EXPECT_EQ(ErrorOf([&] { image.SetDepth(24, nullptr, false); }), paramErr);

    Rect got;
    image.GetSize(&got);
    EXPECT_TRUE(SameRect(got, bounds));
    EXPECT_EQ(image.GetDepth(), 8);
    EXPECT_EQ(image.GetQuorvexType(), 5);
    EXPECT_EQ(image.GetIndexValueOfPixel(3, 4), 99);
}

TEST(GWorldDepth, ChangingDepthConvertsThePixels)
{
    Rect bounds = MakeRect(0, 0, 4, 4);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    image.Clear();
    image.SetIndexValueOfPixel(1, 1, 255);
    image.SetDepth(8 | 0x80, nullptr, false); // same depth as passed: the 0x80 bit counts, so this converts
    EXPECT_EQ(image.GetQuorvexType(), 5);
    image.SetDepth(32, nullptr, true);
    EXPECT_EQ(image.GetQuorvexType(), 8);
    // Index 0 is white and index 255 black in the grey table, so the intensities come out as 255
    // and 0.
    EXPECT_EQ(image.GetIntensityValueOfPixel(0, 0), 255);
    EXPECT_EQ(image.GetIntensityValueOfPixel(1, 1), 0);
    image.SetDepth(4 | 0x80, nullptr, false);
    EXPECT_EQ(image.GetQuorvexType(), 3);
}

// Pure red, green and blue pixels at every level through 32 -> 16 -> 32 bits: each component is cut to its top
// five bits and widened back by repeating them, in its own place, as numpy does it.
TEST(GWorldDepth, ColourDepthsKeepEachComponentInItsPlaceLikeNumpy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    constexpr short kWidth = 16, kHeight = 3;
    Rect bounds = MakeRect(0, 0, kWidth, kHeight);
    CGWorld image(&bounds, 32, nullptr, 0);
    // Writes the pixels as text in the layout the numpy script prints, one line per row with
    // single spaces, so the two can be compared as strings.
    auto raw = [&](int depth) {
        CGWLocker lock(image, false);
        std::string values;
        for (long y = 0; y < kHeight; ++y)
            for (long x = 0; x < kWidth; ++x) {
                // Rows are stepped by the row bytes, since the padding makes them longer than the
                // visible pixels.
                const UInt8* at = reinterpret_cast<const UInt8*>(image.GetBaseAddress()) + y * image.GetRowBytes();
                values
                    += std::to_string(depth == 16 ? toolbox::LoadPixel16(at + 2 * x) : toolbox::LoadPixel32(at + 4 * x))
                    + (x + 1 < kWidth ? " " : "\n");
            }
        return values;
    };
    std::vector<UInt32> words;
    {
        CGWLocker lock(image, false);
        quorvex_test::LayPureColours(image.GetBaseAddress(), image.GetRowBytes(), 32, kWidth, 0, kHeight, 2);
    }
    // The input for numpy is read back from the image, so both sides start from the values
    // actually stored.
    std::istringstream before(raw(32));
    for (UInt32 word; before >> word;)
        words.push_back(word);
    image.SetDepth(16, nullptr, false);
    // The 16-bit values must be taken now, before the next depth change replaces them.
    const std::string sixteen = raw(16);
    image.SetDepth(32, nullptr, false);
    const std::string back = raw(32);
    // For a component of 200, 200 >> 3 = 25 is stored, and widening gives (25 << 3) | (25 >> 2) =
    // 206. Full scale survives: 255 becomes 31 and then 255 again.
    EXPECT_EQ(sixteen + back,
        quorvex_test::NumpyOutput("w = words.reshape(" + std::to_string(kHeight) + ", " + std::to_string(kWidth)
                + ")\n"
                  R"(r, g, b = red(w) >> 3, green(w) >> 3, blue(w) >> 3
for plane in ((r << 10) | (g << 5) | b, (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2))):
    for row in plane:
        print(' '.join(map(str, row)))
)",
            { quorvex_test::ArrayOf("words", "uint32", words) }));
}

TEST(GWorldColours, ReplacingOrRemappingTheTable)
{
    Rect bounds = MakeRect(0, 0, 4, 4);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    image.SetIndexValueOfPixel(0, 0, 0); // white in the grey table

    // The image's own table: nothing happens.
    long seed = image.GetColourInfo();
    image.SetColours(image.GetColours(), false);
    EXPECT_EQ(image.GetColourInfo(), seed);
    EXPECT_EQ(ErrorOf([&] { image.SetColours(CTabHandle(nullptr), false); }), memFullErr);

    // A reversed grey table, index 0 black.
    CTabHandle reversed = image.GetRemappedColoursCopy();
    for (int i = 0; i <= 255; i++)
        (**reversed).ctTable[i].rgb = (**image.GetColours()).ctTable[255 - i].rgb;
    (**reversed).ctSeed = 0;
    (**reversed).ctFlags = 0;

    // Each variant works on its own copy, so both start from the same pixel and grey table.
    CGWorld replaced(&image);
    // With false the indices stay and the colours change: the pixel keeps index 0, which is now
    // black.
    replaced.SetColours(reversed, false);
    EXPECT_EQ(replaced.GetIndexValueOfPixel(0, 0), 0);
    EXPECT_EQ(replaced.GetColourValueOfPixel(0, 0).red, 0);
    // The new table came in with seed 0, so the image must not go on reporting the seed of the old
    // one.
    EXPECT_NE(replaced.GetColourInfo(), 40);

    CGWorld remapped(&image);
    // With true the colours stay and the indices change: white sits at 255 in the reversed table,
    // so the pixel moves there.
    remapped.SetColours(reversed, true);
    EXPECT_EQ(remapped.GetIndexValueOfPixel(0, 0), 255);
    EXPECT_EQ(remapped.GetColourValueOfPixel(0, 0).red, 65535);
    DisposeCTable(reversed);

    CGWorld direct(&bounds, 32, nullptr, 0);
    // A 32-bit image has no colour table to copy.
    EXPECT_EQ(ErrorOf([&] { direct.GetRemappedColoursCopy(); }), memFullErr);
}

TEST(GWorldPort, BoundsOriginMovesCoordinatesNotPixels)
{
    Rect bounds = MakeRect(0, 0, 10, 10);
    CGWorld image(&bounds, 8, nullptr, 0);
    image.SetIndexValueOfPixel(0, 0, 42);
    // The size stays 10 by 10; the pixel that was at (0, 0) is now addressed as (100, 200).
    image.SetBoundsOrigin(100, 200);
    Rect got;
    image.GetSize(&got);
    EXPECT_TRUE(SameRect(got, MakeRect(100, 200, 110, 210)));
    EXPECT_EQ(image.GetIndexValueOfPixel(100, 200), 42);
    // Clearing has to follow the moved bounds too, or the pixel would keep its 42.
    image.Clear();
    EXPECT_EQ(image.GetIndexValueOfPixel(100, 200), 0);
}

} // namespace
