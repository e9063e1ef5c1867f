/*
 * Records a picture from an offscreen image in two CopyBits calls and checks what GetPictureInfo
 * reports through gPicInfo: depth, number of bands, image size and a frame moved to the origin. A
 * null picture must give paramErr.
 */
#include "files/PictureInfo.h"

#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

namespace {

// A picture of an 8-bit image 40 wide drawn as two bands, 10 and 15 rows high, in a frame at (5, 7).
PicHandle BandedPicture()
{
    GWorldPtr world = nullptr;
    Rect bounds = { 0, 0, 25, 40 };
    EXPECT_EQ(NewGWorld(&world, 8, &bounds, nullptr, nullptr, 0), noErr);
    CGrafPtr saved = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&saved, &device);
    SetGWorld(world, nullptr);
    LockPixels(GetGWorldPixMap(world));
    // Rect takes top, left, bottom, right, so this is 32 - 7 = 25 high and 45 - 5 = 40 wide.
    Rect frame = { 7, 5, 32, 45 };
    PicHandle picture = OpenPicture(&frame);
    const BitMap* bits = GetPortBitMapForCopyBits(world);
    Rect top = { 0, 0, 10, 40 };
    Rect bottom = { 10, 0, 25, 40 };
    CopyBits(bits, bits, &top, &top, srcCopy, nullptr);
    CopyBits(bits, bits, &bottom, &bottom, srcCopy, nullptr);
    ClosePicture();
    // The earlier port comes back before the offscreen world is disposed of, so that the current
    // port is never a freed one. The picture outlives the world and is the caller's to kill.
    SetGWorld(saved, device);
    DisposeGWorld(world);
    return picture;
}

TEST(PictureInfoTest, CountsTheBandsOfThePixelMapsAPictureDraws)
{
    PicHandle picture = BandedPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(GetPictureInfo(picture, &gPicInfo), noErr);
    EXPECT_TRUE(gPicInfo.hasPixels);
    EXPECT_EQ(gPicInfo.pixelSize, 8);
    EXPECT_EQ(gPicInfo.bands, 2);
    EXPECT_EQ(gPicInfo.imageRect.bottom, 25);
    EXPECT_EQ(gPicInfo.imageRect.right, 40);
    EXPECT_EQ(gPicInfo.frame.top, 0);
    EXPECT_EQ(gPicInfo.frame.left, 0);
    EXPECT_EQ(gPicInfo.frame.bottom, 25);
    EXPECT_EQ(gPicInfo.frame.right, 40);
    EXPECT_NE(gPicInfo.colours, nullptr);
    KillPicture(picture);
    EXPECT_EQ(GetPictureInfo(nullptr, &gPicInfo), paramErr);
}

} // namespace
