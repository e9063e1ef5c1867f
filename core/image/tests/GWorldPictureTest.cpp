/*
 * Checks the pictures that CGWorld makes and reads. An image is turned into a picture, which is
 * then read by ImageMagick, by a new CGWorld or by CopyPicture, and pixels, frame and type code
 * are compared. Other tests fit frames into a given rectangle and feed in pictures that are cut
 * short or have impossible frames. PictureOwner frees the picture handles, including after a fatal
 * assertion returns early.
 */
#include "ImageTestSupport.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/PicParams.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using image_test::ErrorOf;
using image_test::MakeRect;

// Holds a picture and kills it at the end of the scope. A handle may have only one owner, since a
// second one would kill it again.
struct PictureOwner {
    explicit PictureOwner(PicHandle p)
        : picture(p)
    {
    }
    ~PictureOwner()
    {
        if (picture)
            KillPicture(picture);
    }
    PicHandle picture;
};

// A PICT file: a 512-byte header of zeros, then the picture's bytes.
std::string WritePictFile(PicHandle picture, const std::string& name)
{
    std::string path = quorvex_test::TestHome().MakeFolder(name) + "/image.pict";
    std::ofstream out(path, std::ios::binary);
    std::string header(512, '\0');
    out.write(header.data(), std::streamsize(header.size()));
    // The length comes from the handle, not from the size field in the picture, so the file gets
    // the complete block.
    out.write(reinterpret_cast<const char*>(*picture), GetHandleSize(reinterpret_cast<Handle>(picture)));
    return path;
}

// A width and height of 0 stand for a file that could not be read.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes; // r, g, b per pixel
};

// Reads the picture file with ImageMagick and gives its pixels as 8-bit RGB.
RgbImage ReadWithImageMagick(const std::string& pict)
{
    std::string ppm = pict + ".ppm";
    std::string command = "convert '" + pict + "' -depth 8 'ppm:" + ppm + "' 2>/dev/null";
    RgbImage image;
    // If the program is absent or rejects the file, the image stays empty and the caller's size
    // check fails.
    if (std::system(command.c_str()) != 0)
        return image;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    // Exactly one whitespace character separates the header from the pixels. Formatted reading
    // would skip more, and would lose pixel bytes that look like spaces.
    in.get();
    if (magic != "P6" || maxValue != 255)
        return RgbImage {};
    image.bytes.resize(size_t(image.width) * size_t(image.height) * 3);
    in.read(reinterpret_cast<char*>(image.bytes.data()), std::streamsize(image.bytes.size()));
    return image;
}

void ExpectImageMagickSees(const CGWorld& image, const std::string& name)
{
    // With no rectangle given, the picture keeps the size of the image.
    PictureOwner picture(image.MakePicture(nullptr));
    ASSERT_NE(picture.picture, nullptr);
    RgbImage seen = ReadWithImageMagick(WritePictFile(picture.picture, name));
    Rect bounds;
    image.GetSize(&bounds);
    ASSERT_EQ(seen.width, bounds.right - bounds.left);
    ASSERT_EQ(seen.height, bounds.bottom - bounds.top);
    int mismatches = 0;
    for (int y = 0; y < seen.height; y++) {
        for (int x = 0; x < seen.width; x++) {
            // Pixels read from the file count from 0, so the image's own left and top are added.
            RGBColor expected = image.GetColourValueOfPixel(bounds.left + x, bounds.top + y);
            // Up to 8 bits deep, the colour comes as 16-bit components, of which the high byte is
            // compared: 0xFFFF becomes 0xFF. Deeper images already answer components that compare
            // directly with bytes.
            if (image.GetDepth() <= 8) {
                expected.red >>= 8;
                expected.green >>= 8;
                expected.blue >>= 8;
            }
            const unsigned char* got = &seen.bytes[(size_t(y) * size_t(seen.width) + size_t(x)) * 3];
            if (got[0] != expected.red || got[1] != expected.green || got[2] != expected.blue) {
                // Details are printed for the first five wrong pixels only, but the count goes on
                // to the end.
                if (mismatches++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(got[0]) << "," << int(got[1]) << ","
                                  << int(got[2]) << " not " << expected.red << "," << expected.green << ","
                                  << expected.blue;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(GWorldPictures, ImageMagickReadsOurPicturesWithTheSamePixels)
{
    // At the origin: ImageMagick places pixel data of pictures with other frames wrongly.
    Rect bounds = MakeRect(0, 0, 37, 17);
    CGWorld grey(&bounds, 8 | 0x80, nullptr, 0);
    CGWorld colour(&bounds, 8, nullptr, 0);
    CGWorld direct(&bounds, 32, nullptr, 0);
    for (short y = bounds.top; y < bounds.bottom; y++) {
        for (short x = bounds.left; x < bounds.right; x++) {
            // Neighbouring pixels differ both along and down, so a shifted row or column shows up.
            // The colour components stay below 65536: 36 * 1500 = 54000 is the largest.
            grey.SetIndexValueOfPixel(x, y, UInt16((x * 7 + y * 13) & 0xFF));
            colour.SetIndexValueOfPixel(x, y, UInt16((x * 11 + y * 5) & 0xFF));
            direct.SetColourValueOfPixel(x, y, RGBColor { UInt16(x * 1500), UInt16(y * 3000), UInt16((x + y) * 900) });
        }
    }
    {
        SCOPED_TRACE("grey");
        ExpectImageMagickSees(grey, "pict-grey");
    }
    {
        SCOPED_TRACE("colour");
        ExpectImageMagickSees(colour, "pict-colour");
    }
    {
        SCOPED_TRACE("direct");
        ExpectImageMagickSees(direct, "pict-direct");
    }
}

TEST(GWorldPictures, PicturesComeBackAsTheSameImage)
{
    Rect bounds = MakeRect(10, 10, 30, 25);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    for (short y = bounds.top; y < bounds.bottom; y++)
        for (short x = bounds.left; x < bounds.right; x++)
            image.SetIndexValueOfPixel(x, y, UInt16(x * y & 0xFF));
    PictureOwner picture(image.MakePicture(nullptr));
    EXPECT_EQ(image.GetStatus(), dirtyNotCached);
    EXPECT_FALSE(image.IsLocked());

    // The image was at (10, 10), but the one made from its picture starts at (0, 0) and keeps the
    // size of 20 by 15. Pixels are therefore compared with an offset of 10.
    CGWorld back(picture.picture);
    Rect got;
    back.GetSize(&got);
    EXPECT_EQ(got.left, 0);
    EXPECT_EQ(got.top, 0);
    EXPECT_EQ(got.right, 20);
    EXPECT_EQ(got.bottom, 15);
    // 5 is the type of 8-bit grey, as in the table of the next test.
    EXPECT_EQ(back.GetQuorvexType(), 5);
    for (short y = 0; y < 15; y++)
        for (short x = 0; x < 20; x++)
            ASSERT_EQ(back.GetIndexValueOfPixel(x, y), image.GetIndexValueOfPixel(x + 10, y + 10)) << x << "," << y;

    // Drawn into part of another image.
    CGWorld target(&bounds, 8 | 0x80, nullptr, 0);
    target.Clear();
    // Marked clean first, so that the dirty status below can only come from CopyPicture.
    target.SetStatus(cleanNotCached);
    Rect where = MakeRect(10, 10, 20, 25);
    target.CopyPicture(picture.picture, &where);
    EXPECT_EQ(target.GetStatus(), dirtyNotCached);
    // The picture goes into the left half, columns 10 to 19. This pixel lies outside and must
    // still hold what Clear left there.
    EXPECT_EQ(target.GetIndexValueOfPixel(29, 24), 0);
}

TEST(GWorldPictures, PictureTypesFollowTheDeepestPixelsDrawn)
{
    struct Case {
        short depth;
        short type;
    };
    // Adding 0x80 to the depth asks for grey, which has a type of its own: 4 bits give 3 as grey
    // and 4 as colour.
    const Case cases[] = {
        { 1, 1 },
        { 4 | 0x80, 3 },
        { 4, 4 },
        { 8 | 0x80, 5 },
        { 8, 6 },
        { 16, 7 },
        { 32, 8 },
    };
    Rect bounds = MakeRect(0, 0, 6, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        CGWorld image(&bounds, c.depth, nullptr, 0);
        image.Clear();
        PictureOwner picture(image.MakePicture(nullptr));
        EXPECT_EQ(GetPicParams(picture.picture), c.type);
    }

    // Only lines: nothing deeper than 1 bit was drawn.
    CGWorld canvas(&bounds, 8, nullptr, 0);
    PicHandle lines;
    {
        // The drawing calls name no image and go to the current port, so they have to run while
        // this locker is in scope.
        CGWLocker locker(canvas, true);
        lines = OpenPicture(&bounds);
        MoveTo(0, 0);
        LineTo(5, 3);
        ClosePicture();
    }
    PictureOwner owner(lines);
    Rect frame;
    short depth;
    CTabHandle colours;
    GetPicParams(lines, &frame, &depth, &colours);
    EXPECT_EQ(depth, 1);
    // Without pixel data there is no colour table to hand out, although the canvas itself has 8
    // bits.
    EXPECT_EQ(colours, nullptr);
    EXPECT_EQ(GetPicParams(lines), 1);
}

TEST(GWorldPictures, DeepDepthsGiveTheirTypeCodes)
{
    struct Case {
        short depth;
        Boolean deep;
        short type;
    };
    // A deep depth is given as 128 plus its bits and answers the bits. The flag matters: deep 16
    // gives 16, plain 16 gives 7. A depth with no type, such as 3, gives 0.
    const Case cases[] = {
        { 128 + 12, true, 12 },
        { 128 + 16, true, 16 },
        { 16, false, 7 },
        { 15, false, 7 },
        { 3, false, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureTypeCode(c.depth, c.deep, nullptr), c.type) << c.depth;
}

TEST(GWorldPictures, FittingFramesAndRefusals)
{
    Rect wide = MakeRect(0, 0, 400, 200);
    CGWorld image(&wide, 8, nullptr, 0);
    image.Clear();
    Rect fit = MakeRect(0, 0, 100, 100);
    // The image is scaled to fit without changing its proportions and is then centred: 400 by 200
    // becomes 100 by 50, leaving 25 above and below.
    PictureOwner fitted(image.MakePicture(&fit));
    Rect frame;
    QDGetPictureBounds(fitted.picture, &frame);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 25);
    EXPECT_EQ(frame.right, 100);
    EXPECT_EQ(frame.bottom, 75);

    Rect tallBounds = MakeRect(0, 0, 50, 200);
    CGWorld tall(&tallBounds, 8, nullptr, 0);
    tall.Clear();
    PictureOwner tallFitted(tall.MakePicture(&fit));
    QDGetPictureBounds(tallFitted.picture, &frame);
    // 50 by 200 becomes 25 by 100. The margin of 37.5 is cut to 37, so the right edge is 62.
    EXPECT_EQ(frame.left, 37);
    EXPECT_EQ(frame.right, 62);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.bottom, 100);

    Rect huge = MakeRect(0, 0, 5000, 2);
    CGWorld tooWide(&huge, 8, nullptr, 0);
    EXPECT_EQ(ErrorOf([&] { tooWide.MakePicture(nullptr); }), kErrPictureTooWide);
    // The refusal must also give back the lock on the image.
    EXPECT_FALSE(tooWide.IsLocked());

    // The cast to short chooses the constructor that loads a picture resource by number, and there
    // is none with this one.
    EXPECT_EQ(ErrorOf([&] { CGWorld missing(short(31999)); }), resNotFound);
}

// A picture handle holding the given bytes.
PicHandle PictureOf(const std::vector<UInt8>& bytes)
{
    // The bytes are taken unchecked, which lets tests build broken pictures. The caller owns the
    // handle and passes it to a PictureOwner.
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return reinterpret_cast<PicHandle>(h);
}

TEST(GWorldPictures, DamagedPicturesFailWithoutHarm)
{
    Rect bounds = MakeRect(0, 0, 30, 20);
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    image.Clear();
    PictureOwner good(image.MakePicture(nullptr));
    Size size = GetHandleSize(reinterpret_cast<Handle>(good.picture));
    std::vector<UInt8> bytes(static_cast<size_t>(size));
    std::memcpy(bytes.data(), *good.picture, bytes.size());

    // Cut short at several points: an image or a clear failure, never a read past the end.
    for (size_t keep : { size_t(2), size_t(10), size_t(40), bytes.size() / 2, bytes.size() - 1 }) {
        SCOPED_TRACE(keep);
        PictureOwner cut(PictureOf(std::vector<UInt8>(bytes.begin(), bytes.begin() + long(keep))));
        // The result is ignored on purpose, since both an image and an error are acceptable here.
        ErrorOf([&] { CGWorld made(cut.picture); });
        ErrorOf([&] { image.CopyPicture(cut.picture, nullptr); });
    }

    // A frame far larger than any image.
    std::vector<UInt8> huge = bytes;
    // The frame is stored as top, left, bottom, right, high byte first. This turns the bottom from
    // 20 (0x0014) into 0x7F14, which is 32532, and the next line does the same to the right edge.
    huge[6] = 0x7F; // bottom
    huge[8] = 0x7F; // right
    PictureOwner big(PictureOf(huge));
    EXPECT_EQ(ErrorOf([&] { CGWorld made(big.picture); }), paramErr);

    // An inverted frame.
    std::vector<UInt8> inverted = bytes;
    // The top becomes 0x1000, which is 4096, while the bottom stays at 20, so the height would be
    // negative.
    inverted[2] = 0x10; // top below bottom
    PictureOwner upside(PictureOf(inverted));
    EXPECT_EQ(ErrorOf([&] { CGWorld made(upside.picture); }), paramErr);
    // Covers the CopyPicture calls in the loop above: whether they drew or failed, the image must
    // end up unlocked.
    EXPECT_FALSE(image.IsLocked());
}

} // namespace
