/*
 * Tests the video helpers for rectangles, menus, bit shifts, time texts, scales, look-up tables
 * and 48-bit copies. Small cases compare with figures worked out by hand, while tables and copies
 * are also compared with numpy, which applies the same rule independently; those parts are skipped
 * where numpy is not installed. The copy tests come in two kinds: one checks colours against
 * numpy, the other takes the tables from GetLUTs and checks that each sample lands at the right
 * pixel.
 */
#include "plugin-host/VideoUtilities.h"
#include "foundation/CBetterString.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, so callers assert the size before they index
// or compare.
std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A table computed by numpy from the rule: sample times gain, shifted (bits shifted out count as white), black and
// white stretched over 0..65535 in 64 bits, gamma, the top byte.
std::vector<unsigned char> NumpyLUT(int shift, double gain, int black, int white, double gamma)
{
    const std::string dir = quorvex_test::TestHome().MakeFolder("numpy-lut");
    std::ofstream script(dir + "/lut.py");
    // The settings are printed as text into the script. In its rule a shift of 20 with black 0 and
    // white 65535 turns sample 1 into 1048576, so 255; sample 2048 reaches the sign bit, turns
    // negative and gives 0; sample 4096 loses its only bit and counts as white.
    script << "import numpy as np\nshift, gain, black, white, gamma = " << shift << ", " << gain << ", " << black
           << ", " << white << ", " << gamma << R"(
i = np.arange(65536, dtype=np.int64)
v = np.trunc(i * gain).astype(np.int64)
white_out = np.zeros(65536, dtype=bool)
if shift >= 0:
    shifted = ((v << shift) & 0xFFFFFFFF).astype(np.uint32).view(np.int32).astype(np.int64) if shift < 32 else np.zeros_like(v)
    white_out = (v != 0) & (shifted == 0)
    v = np.where(v != 0, shifted, v)
else:
    v = v >> -shift
span = max(white - black, 1)
t = (v - black) * 65535 // span
if gamma != 1:
    t = np.trunc((np.clip(t, 0, None) / 65535.0) ** gamma * 65535).astype(np.int64)
out = np.clip(t >> 8, 0, 255)
out = np.where(v <= black, 0, np.where(v >= white, 255, out))
out = np.where(white_out, 255, out)
open(")" << dir
           << R"(/lut.bin", "wb").write(out.astype(np.uint8).tobytes())
)";
    // Closing flushes the script to disk; without it python could read an empty or cut file.
    script.close();
    quorvex_test::CommandOutput("/usr/bin/python3 " + dir + "/lut.py");
    return ReadBytes(dir + "/lut.bin");
}

bool HaveNumpy()
{
    // The 1 is printed only when the import before it succeeded.
    return quorvex_test::CommandOutput("/usr/bin/python3 -c 'import numpy; print(1)'").find('1') != std::string::npos;
}

TEST(VideoUtilitiesTest, CentringCropsTheLargerRectangleAboutItsCentre)
{
    // Rect lists top, left, bottom, right, so a is 480 high and 640 wide. Its centre is at 240
    // down and 320 across; half of b's 240 by 320 on either side gives 120..360 and 160..480.
    Rect a = { 0, 0, 480, 640 };
    Rect b = { 0, 0, 240, 320 };
    CentreVideoRects(&a, &b);
    EXPECT_EQ((std::vector<short> { a.top, a.left, a.bottom, a.right }), (std::vector<short> { 120, 160, 360, 480 }));
    EXPECT_EQ((std::vector<short> { b.top, b.left, b.bottom, b.right }), (std::vector<short> { 0, 0, 240, 320 }));

    // Per axis: a is wider, b is taller.
    Rect wide = { 10, 0, 20, 100 };
    // Each rectangle is larger on one axis, so both are cropped: wide keeps 10 of its 100 columns,
    // 45..55, and tall keeps 10 of its 50 rows, 20..30.
    Rect tall = { 0, 0, 50, 10 };
    CentreVideoRects(&wide, &tall);
    EXPECT_EQ(
        (std::vector<short> { wide.top, wide.left, wide.bottom, wide.right }), (std::vector<short> { 10, 45, 20, 55 }));
    EXPECT_EQ(
        (std::vector<short> { tall.top, tall.left, tall.bottom, tall.right }), (std::vector<short> { 20, 0, 30, 10 }));

    EXPECT_TRUE(RectInRect(&a, &a));
    // After the crop tall lies inside b but b does not lie inside tall, so the two calls cannot
    // both be true, whichever argument is the container.
    EXPECT_FALSE(RectInRect(&tall, &b) && RectInRect(&b, &tall));
}

TEST(VideoUtilitiesTest, MenusFollowTheirFlagBits)
{
    MenuRef menu = NewMenu(300, reinterpret_cast<ConstStr255Param>("\x04Test"));
    // Both strings are Pascal strings whose first byte is the length, here 13 for the text with
    // its separators. Each semicolon starts a new item, which makes three.
    AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x0dOne;Two;Three"));
    // Bit 0 stands for item 1, so 0b101 enables items 1 and 3 and disables item 2.
    EnableMenuFromFlags(menu, 0b101);
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    EXPECT_TRUE(IsMenuItemEnabled(menu, 3));
    // A null menu must be passed over without a crash.
    EnableMenuFromFlags(nullptr, 1);
    DisposeMenu(menu);
}

TEST(VideoUtilitiesTest, ShiftingDeepValuesHoldsThemToTheBitsDepth)
{
    const Rect bounds = { 0, 0, 2, 3 };
    // Twelve bits hold at most 4095. 300 shifted left by 4 is 4800 and is held to 4095; shifted
    // right by 4 it is 18.75, cut to 18. Shifts by 40 exceed a 32-bit word and must still give
    // full or zero.
    for (auto [n, expected] : { std::pair { 4L, 4095 }, { -4L, 18 }, { 0L, 300 }, { 40L, 4095 }, { -40L, 0 } }) {
        // A fresh image for each shift keeps one result from feeding the next.
        CDeepGrayGWorld image(&bounds, 12, nullptr, 0);
        CGWLocker lock(image, false);
        image.SetIndexValueOfPixel(1, 1, 300);
        ShiftBits(&image, n);
        EXPECT_EQ(image.GetIndexValueOfPixel(1, 1), expected) << "by " << n;
        EXPECT_EQ(image.GetIndexValueOfPixel(0, 0), 0) << "zero stays zero";
    }
}

TEST(VideoUtilitiesTest, TimeTextsAndAlignment)
{
    // The whole flag drops the fraction of a second. 3723456 ms is 1 h, 2 min and 3.456 s;
    // trailing zeros go, so 1500 gives 1.5 s. The last case is 360000000 ms, 100 hours, and shows
    // that the hours may take more than two digits.
    const struct {
        unsigned long ms;
        bool whole;
        const char* text;
    } cases[] = { { 0, false, "0 ms" }, { 999, false, "999 ms" }, { 1000, false, "1 s" }, { 1500, false, "1.5 s" },
        { 59999, false, "59.999 s" }, { 60000, false, "00:01:00" }, { 3723456, false, "01:02:03.456" },
        { 3723456, true, "01:02:03" }, { 36000000 * 10UL, false, "100:00:00" } };
    for (const auto& c : cases) {
        CBetterString text;
        MakeMilliSecText(c.ms, text, c.whole);
        EXPECT_EQ(text, c.text) << c.ms;
    }

    Rect r = { 3, 5, 20, 30 };
    // The rectangle is 25 wide and 17 high. Both are cut to multiples of 4, 24 and 16, by moving
    // the right and bottom edges only; the result 6 is the new width divided by 4.
    EXPECT_EQ(AlignRectSize(&r, 4), 6);
    EXPECT_EQ((std::vector<short> { r.top, r.left, r.bottom, r.right }), (std::vector<short> { 3, 5, 19, 29 }));
}

TEST(VideoUtilitiesTest, TheSquareLawScaleAndItsInverseMeet)
{
    // The ranges cover one from zero, one above it, one below it and one that spans it, because
    // the sign of the limits must not break the round trip.
    for (auto [minimum, maximum] : { std::pair { 0.0, 100.0 }, { 10.0, 20.0 }, { -20.0, -10.0 }, { -255.0, 255.0 } }) {
        EXPECT_DOUBLE_EQ(LogToLin(minimum, minimum, maximum), minimum);
        EXPECT_DOUBLE_EQ(LogToLin(maximum, minimum, maximum), maximum);
        for (int step = 0; step <= 10; ++step) {
            const double v = minimum + (maximum - minimum) * step / 10;
            // Eleven evenly spaced points, both ends included, must return to their start. The
            // tolerance leaves room for rounding in the two conversions.
            EXPECT_NEAR(LinToLog(LogToLin(v, minimum, maximum), minimum, maximum), v, 1e-9)
                << minimum << ".." << maximum;
        }
    }
    EXPECT_EQ(LogToLin(0, -255, 255), 0);
    EXPECT_LT(LinToLog(25.5, -255, 255), 25.5) << "finer steps near zero";
}

TEST(VideoUtilitiesTest, LookUpTablesMatchNumpy)
{
    unsigned char table[kVideoLUTSize];
    GenerateLUT(0, 1.0, 100, 200, 1.0, table);
    // (150 - 100) * 65535 / 100 is 32767, whose top byte is 127. Samples at black or at white take
    // 0 and 255 directly.
    EXPECT_EQ(table[150], 127);
    EXPECT_EQ(table[100], 0);
    EXPECT_EQ(table[200], 255);
    GenerateLUT(0, 1.0, 0, 65535, 1.0, table);
    EXPECT_EQ(table[65534], 255);
    // Each nonzero sample loses all its bits here and counts as white, while sample 0 had none to
    // lose and stays black.
    GenerateLUT(32, 1.0, 0, 65535, 1.0, table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[5], 255) << "a shift past the word counts as white";
    // A right shift past the word leaves 0 for even the largest sample, which is not above black.
    GenerateLUT(-40, 1.0, 0, 10, 1.0, table);
    EXPECT_EQ(table[65535], 0);

    if (!HaveNumpy())
        GTEST_SKIP() << "python3-numpy is not installed";
    const struct {
        int shift;
        double gain;
        int black;
        int white;
        double gamma;
    } cases[] = { { 0, 1.0, 100, 200, 1.0 }, { 2, 1.5, 1000, 60000, 1.0 }, { -3, 0.75, 0, 4095, 0.5 },
        { 20, 1.0, 0, 65535, 1.0 }, { 0, 2.0, 500, 40000, 2.2 } };
    for (const auto& c : cases) {
        GenerateLUT(c.shift, c.gain, c.black, c.white, c.gamma, table);
        const std::vector<unsigned char> expected = NumpyLUT(c.shift, c.gain, c.black, c.white, c.gamma);
        ASSERT_EQ(expected.size(), size_t(kVideoLUTSize));
        // Differences are counted so that a wrong table gives one message and not thousands.
        long differences = 0;
        for (long i = 0; i < kVideoLUTSize; ++i)
            differences += table[i] != expected[size_t(i)];
        EXPECT_EQ(differences, 0) << "shift " << c.shift << " gain " << c.gain << " gamma " << c.gamma;
    }
}

TEST(VideoUtilitiesTest, TheThreeTablesAreKeptWhileTheSettingsStay)
{
    // These pointers lead into tables that GetLUTs keeps between calls, which is why a byte
    // written through one of them can be seen after a later call.
    unsigned char *red, *green, *blue;
    GetLUTs(0, 1.0, 2.0, 0.5, 100, 50, 1.0, red, green, blue);
    EXPECT_EQ(red[100], 0);
    EXPECT_EQ(red[101], 255) << "white below black is raised to black";
    GetLUTs(0, 1.0, 1.0, 1.0, 0, 1000, 1.0, red, green, blue);
    EXPECT_EQ(green[500], 127);
    // This marks the kept table: 500 * 65535 / 1000 gives 127 when built, so a 7 found later
    // proves that nothing was rebuilt.
    red[500] = 7;
    unsigned char* again;
    GetLUTs(0, 1.0, 1.0, 1.0, 0, 1000, 1.0, again, green, blue);
    EXPECT_EQ(again[500], 7) << "the same settings do not rebuild the tables";
    // Only the third gain differs, yet the mark in the first table must go: a change to one
    // setting rebuilds that table too.
    GetLUTs(0, 1.0, 1.0, 1.1, 0, 1000, 1.0, again, green, blue);
    EXPECT_EQ(again[500], 127);
    // Zero gains, a zero gamma and black equal to white must not stop the call; its tables are not
    // looked at.
    GetLUTs(0, 0, 0, 0, 0, 0, 0, red, green, blue);
}

// A 48-bit buffer of random samples; in its middle third of rows each pixel has one sample alone, the first,
// second and third in turn (pure red, green or blue whichever order the samples are read in).
std::vector<unsigned short> RandomBuffer(long width, long height)
{
    // The fixed seed gives the same samples on every run, so a failure can be repeated.
    std::mt19937 random(31);
    std::vector<unsigned short> buffer(size_t(width * height * 3));
    for (unsigned short& sample : buffer)
        sample = (unsigned short)(random() & 0xFFFF);
    // Integer division picks whole rows: with 23 rows, 23 / 3 is 7 and 46 / 3 is 15, so rows 7 to
    // 14 are changed.
    for (long pixel = height / 3 * width; pixel < 2 * height / 3 * width; ++pixel)
        for (long sample = 0; sample < 3; ++sample)
            if (sample != pixel % 3)
                buffer[size_t(3 * pixel + sample)] = 0;
    return buffer;
}

TEST(VideoUtilitiesTest, FortyEightBitCopiesMatchNumpy)
{
    if (!HaveNumpy())
        GTEST_SKIP() << "python3-numpy is not installed";
    // The script repeats these sizes in its reshape, and also the gains, black and white passed to
    // the copy below; change them together.
    const long width = 37, height = 23;
    std::vector<unsigned short> buffer = RandomBuffer(width, height);
    const std::string dir = quorvex_test::TestHome().MakeFolder("numpy-copy");
    // The unnamed stream is destroyed at the end of this statement, which flushes the samples
    // before the script reads them.
    std::ofstream(dir + "/buffer.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(buffer.data()), std::streamsize(buffer.size() * 2));
    std::ofstream script(dir + "/copy.py");
    script << "import numpy as np\nd = '" << dir << R"('
buf = np.fromfile(d + '/buffer.bin', dtype=np.uint16).reshape(23, 37, 3).astype(np.int64)
def lut(gain):
    v = np.trunc(np.arange(65536) * gain).astype(np.int64)
    t = np.clip((v - 256) * 65535 // (60000 - 256), 0, 65535) >> 8
    return np.where(v <= 256, 0, np.where(v >= 60000, 255, t))
r, g, b = lut(1.0), lut(0.5), lut(2.0)
for order, name in (((2, 1, 0), 'bgr'), ((0, 1, 2), 'rgb')):
    px = (r[buf[..., order[0]]] << 16) | (g[buf[..., order[1]]] << 8) | b[buf[..., order[2]]]
    px.astype(np.uint32).tofile(d + '/' + name + '.bin')
)";
    script.close();
    quorvex_test::CommandOutput("/usr/bin/python3 " + dir + "/copy.py");

    // The buffer's rectangle starts away from the origin, so a copy that took its coordinates as
    // offsets into the buffer would read the wrong samples.
    const CRect bounds(100, 50, short(100 + width), short(50 + height));
    const CRect whole(0, 0, short(width), short(height));
    for (const char* order : { "bgr", "rgb" }) {
        CGWorld image(&whole, 32, nullptr, 0);
        auto copy = std::string(order) == "bgr" ? CopyRawBits48BitBGR : CopyRawBits48BitRGB;
        copy(buffer.data(), bounds, bounds, whole, image, 0, 1.0, 0.5, 2.0, 256, 60000, 1.0);
        const std::vector<unsigned char> expected = ReadBytes(dir + "/" + order + ".bin");
        ASSERT_EQ(expected.size(), size_t(width * height * 4));
        CGWLocker lock(image, false);
        long differences = 0;
        // Rows are compared one at a time because the image's row bytes may exceed width * 4. All
        // four bytes of a pixel count, so the top one must be 0 as in the script.
        for (long row = 0; row < height; ++row)
            differences += std::memcmp(image.GetBaseAddress() + row * image.GetRowBytes(),
                               expected.data() + row * width * 4, size_t(width * 4))
                != 0;
        EXPECT_EQ(differences, 0) << order;
    }
}

// Random samples mixed with the first and last values and those around the middle.
std::vector<unsigned short> ExtremeBuffer(long width, long height)
{
    std::mt19937 random(7);
    std::vector<unsigned short> buffer(size_t(width * height * 3));
    const unsigned short extremes[] = { 0, 1, 255, 256, 32767, 32768, 65534, 65535 };
    // Every fifth sample is random. As 5 shares no factor with the 3 samples of a pixel, the
    // random ones fall on all three channels.
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = i % 5 == 0 ? (unsigned short)(random()) : extremes[random() % std::size(extremes)];
    return buffer;
}

// Copies source out of a buffer at bounds into destination of an image of imageBounds and counts the pixels
// that differ from the three tables' entries of their samples inside the destination, or from white outside it.
long FortyEightBitDifferences(const CRect& bounds, const CRect& source, const CRect& destination,
    const CRect& imageBounds, bool rgb)
{
    std::vector<unsigned short> buffer = ExtremeBuffer(bounds.Width(), bounds.Height());
    CGWorld image(&imageBounds, 32, nullptr, 0);
    (rgb ? CopyRawBits48BitRGB : CopyRawBits48BitBGR)(
        buffer.data(), bounds, source, destination, image, 1, 1.3, 0.9, 2.0, 300, 60000, 0.6);
    unsigned char *red, *green, *blue;
    // The same settings as in the copy give the tables it should have used, so this comparison
    // tests positions and sample order, not the tables' contents.
    GetLUTs(1, 1.3, 0.9, 2.0, 300, 60000, 0.6, red, green, blue);
    CGWLocker lock(image, false);
    long differences = 0;
    for (long y = 0; y < imageBounds.Height(); ++y) {
        for (long x = 0; x < imageBounds.Width(); ++x) {
            // A pixel outside the destination must keep the new image's white, all four bytes set.
            UInt32 expected = 0xFFFFFFFF;
            const long column = x - destination.left, row = y - destination.top;
            if (column >= 0 && column < destination.Width() && row >= 0 && row < destination.Height()) {
                // With bounds from (10, 20), source from (13, 21) and a 40-pixel-wide buffer, the
                // destination's first pixel is buffer column 3 of row 1, whose samples start at
                // (40 + 3) * 3 = 129.
                const long bufferX = source.left - bounds.left + column, bufferY = source.top - bounds.top + row;
                const unsigned short* in = &buffer[size_t((bufferY * bounds.Width() + bufferX) * 3)];
                expected = rgb ? toolbox::Pixel32(red[in[0]], green[in[1]], blue[in[2]])
                               : toolbox::Pixel32(red[in[2]], green[in[1]], blue[in[0]]);
            }
            differences += toolbox::LoadPixel32(image.GetBaseAddress() + y * image.GetRowBytes() + x * 4) != expected;
        }
    }
    return differences;
}

// Part of a wider buffer into part of a wider image, at every width from one pixel up, and a frame large
// enough to be shared among threads.
TEST(VideoUtilitiesTest, FortyEightBitCopiesLookUpEveryPixel)
{
    const CRect bounds(10, 20, 50, 23);
    const CRect imageBounds(0, 0, 45, 5);
    for (bool rgb : { false, true }) {
        for (short width = 1; width <= 35; ++width) {
            EXPECT_EQ(FortyEightBitDifferences(bounds, CRect(13, 21, short(13 + width), 23),
                          CRect(5, 2, short(5 + width), 4), imageBounds, rgb),
                0)
                << (rgb ? "rgb" : "bgr") << " width " << width;
        }
        // The destination is 1000 pixels wide against the source's 1001, so the last source column
        // is dropped and image columns 0, 1001 and 1002 must stay white.
        const CRect frame(0, 0, 1001, 777);
        EXPECT_EQ(FortyEightBitDifferences(frame, frame, CRect(1, 0, 1001, 777), CRect(0, 0, 1003, 777), rgb), 0)
            << (rgb ? "rgb" : "bgr") << " large frame";
    }
}

TEST(VideoUtilitiesTest, FortyEightBitCopiesKeepInsideBufferAndImage)
{
    const long width = 8, height = 6;
    // Zero samples are not above black and become 0, which sets copied pixels apart from the white
    // fill.
    std::vector<unsigned short> buffer(size_t(width * height * 3), 0);
    const CRect bounds(0, 0, short(width), short(height));
    const CRect imageBounds(0, 0, 20, 20);
    CGWorld image(&imageBounds, 32, nullptr, 0);
    // A destination and a source far larger than the buffer: only the buffer's 8 x 6 pixels arrive.
    const CRect large(0, 0, 200, 200);
    // From (2, 3) the 8 x 6 buffer reaches columns 2..9 and rows 3..8; the checks below probe both
    // corners and the pixels just past them.
    const CRect offset(2, 3, 200, 200);
    CopyRawBits48BitBGR(buffer.data(), bounds, large, offset, image, 0, 1, 1, 1, 0, 1000, 1.0);
    CGWLocker lock(image, false);
    auto pixel = [&](long x, long y) {
        UInt32 word;
        std::memcpy(&word, image.GetBaseAddress() + y * image.GetRowBytes() + x * 4, 4);
        // The top byte is masked off, so only the colour is compared.
        return word & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(2, 3), 0u);
    EXPECT_EQ(pixel(9, 8), 0u);
    EXPECT_EQ(pixel(10, 8), 0xFFFFFFu) << "past the buffer's width: the white fill";
    EXPECT_EQ(pixel(9, 9), 0xFFFFFFu) << "past the buffer's height";
    EXPECT_EQ(pixel(1, 3), 0xFFFFFFu);

    // The image is 8 bits deep, and the copy must fail with 1037 for it.
    const CRect grey(0, 0, 4, 4);
    CGWorld eight(&grey, 8, nullptr, 0);
    EXPECT_EQ(quorvex_test::FailureOf(
                  [&] { CopyRawBits48BitRGB(buffer.data(), bounds, bounds, grey, eight, 0, 1, 1, 1, 0, 1, 1); }),
        1037);
}

} // namespace
