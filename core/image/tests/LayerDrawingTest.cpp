/*
 * Draws, copies, crops, inverts and pictures image layers, then compares pixels, error codes and
 * notices with values worked out beside the calls. Many of the tests fill a layer with a pattern
 * that depends on position, let the layer draw into an offscreen window or another layer, and read
 * back a pixel whose colour tells where it came from. Lockers sit in inner blocks, so an image is
 * held while it is drawn into and released before the results are checked. Failures raised inside
 * a call come back from ErrorOf as numbers, with 0 for none. The blending test passes its raw
 * pixels to a numpy script and compares the printed result with what was drawn.
 */
#include "LayerTestSupport.h"

#include "foundation/CTask.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayerLocker.h"
#include "support/NumpyScript.h"
#include "support/PureColours.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CDirectorOwner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace layer_test;

namespace {

using Codes = std::vector<std::string>;

// The colour depends on both coordinates, so a shifted, mirrored or wrongly scaled copy shows up
// in a single pixel. Components stay in 0 to 255 for x up to 8 and y up to 6, which covers the 8
// by 6 document; a larger image would run out of range. Pixel (5, 4) is { 160, 165, 155 }, and no
// pixel is pure white, because red is 255 for no whole x.
RGB8 Pattern(short x, short y)
{
    return { 30 * x + 10, 40 * y + 5, 255 - 20 * x };
}

// Adds a layer to the document and fills its image with Pattern. The loops use bottom and right as
// height and width, which relies on the image's frame starting at 0, 0. Exact comparisons with
// Pattern need the default depth of 32, since 16-bit pixels keep just five bits of each component.
CLayer* ColourLayer(Document& doc, short depth = 32)
{
    CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, depth));
    CGWLocker locker(layer->GetImage(), false);
    Rect bounds;
    layer->GetImage()->GetSize(&bounds);
    for (short y = 0; y < bounds.bottom; ++y) {
        for (short x = 0; x < bounds.right; ++x)
            layer->GetImage()->SetColourValueOfPixel((unsigned long)x, (unsigned long)y, ToColour(Pattern(x, y)));
    }
    return layer;
}

// A 32-bit window of the document's size, made the current port while the scope lasts.
struct Window {
    // A Rect lists top, left, bottom, right, so height comes before width in the frame, although
    // the arguments are given the other way round.
    Window(short width = 8, short height = 6)
        : frame { 0, 0, height, width }
        , image(&frame, 32, nullptr, 0)
    {
    }
    // Must stay declared before image: members are built in the order of declaration, and the
    // image's constructor is given the address of this frame.
    Rect frame;
    CGWorld image;
};

// Two renders of one layer into one window, first opaque and then at 40 per cent, with the port's
// blend weight read after each. The first must leave the weight as it was and the second must set
// it.
TEST(LayerRender, AnOpaqueLayerCopiesAndLeavesTheBlendWeightAlone)
{
    Document doc;
    CLayer* layer = ColourLayer(doc);
    Window window;
    // An odd weight that differs in each component, so that any write by the opaque render would
    // be noticed.
    RGBColor before = { 1, 2, 3 };
    RGBColor after;
    {
        CGWLocker locker(&window.image, true);
        // OpColor acts on the current port, so it has to come after the locker has made the window
        // current.
        OpColor(&before);
        Rect from = window.frame, to = window.frame;
        layer->Render(&from, &to);
        GetPortOpColor(window.image.GetGWorldPort(), &after);
    }
    EXPECT_EQ(layer->GetTransferMode(), 0);
    EXPECT_EQ(after.red, 1);
    EXPECT_EQ(after.blue, 3);
    EXPECT_TRUE(PixelOf(&window.image, 5, 4) == Pattern(5, 4));

    // The weight is the opacity as a share of 65535: 40 * 65535 / 100 = 26214, the same in each
    // component.
    layer->SetLayerOpacity(40);
    {
        CGWLocker locker(&window.image, true);
        Rect from = window.frame, to = window.frame;
        layer->Render(&from, &to);
        GetPortOpColor(window.image.GetGWorldPort(), &after);
    }
    EXPECT_EQ(after.red, 26214);
    EXPECT_EQ(after.green, 26214);
}

// Pure red, green and blue layers drawn over pure pixels of other components, opaque and blended, 32- and 16-bit:
// each component mixes with its own, as numpy mixes them.
TEST(LayerRender, PureColoursBlendComponentByComponentLikeNumpy)
{
    // Numpy supplies the expected values, so without it the test is skipped rather than failed.
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    constexpr short kWidth = 8, kHeight = 6;
    // Two depths by three opacities give six rounds, each with a new document and window. At 100
    // the layer is copied and at 75 and 40 it is blended.
    for (short depth : { 32, 16 }) {
        for (short opacity : { 100, 40, 75 }) {
            Document doc;
            CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, depth));
            const Rect frame = { 0, 0, kHeight, kWidth };
            // The window has the layer's own depth, so drawing needs no conversion between pixel
            // formats and the raw values can be compared bit for bit.
            CGWorld window(&frame, depth, nullptr, 0);
            std::vector<UInt32> source, under;
            // Writes raw pixels straight into an image and records the same values, row by row,
            // for the script. The offset of 1 and the other seed given for the window put a
            // different run of colours under the layer than in it, so that mixing has something to
            // mix.
            auto lay = [&](CGWorld& image, std::vector<UInt32>& values, size_t offset, unsigned seed) {
                CGWLocker locker(&image, false);
                for (long y = 0; y < kHeight; ++y)
                    for (long x = 0; x < kWidth; ++x) {
                        const UInt32 pixel
                            = quorvex_test::PureColourPixel(depth, size_t(y * kWidth + x) + offset, seed);
                        // Rows are stepped by the image's own row bytes, as a row in memory may be
                        // longer than width times pixel size. The cast to UInt8 makes the sums
                        // count bytes: 4 to a pixel at 32 bits, 2 at 16.
                        auto* at = reinterpret_cast<UInt8*>(image.GetBaseAddress()) + y * image.GetRowBytes()
                            + x * (depth / 8);
                        if (depth == 16)
                            toolbox::StorePixel16(at, UInt16(pixel));
                        else
                            toolbox::StorePixel32(at, pixel);
                        values.push_back(pixel);
                    }
            };
            lay(*layer->GetImage(), source, 0, 3);
            lay(window, under, 1, 8);
            layer->SetLayerOpacity(opacity);
            RGBColor weight;
            std::vector<UInt32> drawn;
            {
                // The weight and the drawn pixels are both read before this block ends, while the
                // window is still locked and its base address can be used.
                CGWLocker locker(&window, true);
                Rect from = { 0, 0, kHeight, kWidth }, to = from;
                layer->Render(&from, &to);
                GetPortOpColor(window.GetGWorldPort(), &weight);
                for (long y = 0; y < kHeight; ++y)
                    for (long x = 0; x < kWidth; ++x) {
                        const auto* at = reinterpret_cast<const UInt8*>(window.GetBaseAddress())
                            + y * window.GetRowBytes() + x * (depth / 8);
                        // Pixels are collected in the same row order as the source and under
                        // arrays, since the script pairs the three by position.
                        drawn.push_back(depth == 16 ? toolbox::LoadPixel16(at) : toolbox::LoadPixel32(at));
                    }
            }
            const std::string what = std::to_string(depth) + "-bit at " + std::to_string(opacity) + "%";
            // The script takes a single weight for the three components, so they have to be equal
            // before red can stand for them.
            ASSERT_TRUE(weight.red == weight.green && weight.green == weight.blue) << what;
            // The script takes a pixel apart by shifts of 16, 8 and 0 at 32 bits, or 10, 5 and 0
            // at 16, and mixes each component alone. At 40 per cent, a = 255 over b = 0 gives 255
            // * 26214 // 65535 = 102, and a = 0 over b = 255 gives 153. For an opaque layer the
            // weight is ignored, because the copy leaves whatever the port held. Bits above the
            // three components come out as 0, so the drawn pixels must have them clear too.
            const std::string script = "bits, w, blend = " + std::string(depth == 16 ? "5" : "8") + ", "
                + std::to_string(weight.red) + ", " + (opacity < 100 ? "True" : "False") + R"(
out = np.zeros_like(s)
for shift in (2 * bits, bits, 0):
    a, b = (s.astype(np.int64) >> shift) & ((1 << bits) - 1), (d.astype(np.int64) >> shift) & ((1 << bits) - 1)
    out |= (((a * w + b * (65535 - w)) // 65535) if blend else a).astype(np.uint32) << shift
print(' '.join(map(str, out)))
)";
            // Joined with single spaces and no leading one, to match the script's join; the
            // newline added in the comparison is the one print puts at the end.
            std::string ours;
            for (UInt32 pixel : drawn)
                ours += (ours.empty() ? "" : " ") + std::to_string(pixel);
            EXPECT_EQ(ours + "\n",
                quorvex_test::NumpyOutput(script,
                    { quorvex_test::ArrayOf("s", "uint32", source), quorvex_test::ArrayOf("d", "uint32", under) }))
                << what;
        }
    }
}

// An 8 by 6 layer is drawn into a 16 by 12 window. Pixel (11, 9) lies in the block of source pixel
// (11 / 2, 9 / 2) = (5, 4).
TEST(LayerRender, ShrinkingAndScalingDrawTheWholeSourceIntoTheDestination)
{
    Document doc;
    CLayer* layer = ColourLayer(doc);
    Window window(16, 12);
    {
        CGWLocker locker(&window.image, true);
        Rect from = { 0, 0, 6, 8 }, to = window.frame;
        layer->Render(&from, &to);
    }
    // Twice the size: each source pixel covers a 2-by-2 block.
    EXPECT_TRUE(PixelOf(&window.image, 11, 9) == Pattern(5, 4));
    // The draw count must read 0 again once a draw has returned, whether or not it scaled.
    EXPECT_EQ(layer->GetDrawCount(), 0);
}

// Types 4, 5 and 6 keep the red, green and blue component and draw the other two as 0. Pattern(3,
// 5) is { 100, 205, 195 }, so type 5 must draw { 0, 205, 0 } there.
TEST(LayerRender, SeparationLayersDrawOneChannelAndKeepTheirSettings)
{
    struct Case {
        short type;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        RGB8 (*expected)(RGB8);
    } cases[] = {
        { 4,
            [](RGB8 c) {
                return RGB8 { c.r, 0, 0 };
            } },
        { 5,
            [](RGB8 c) {
                return RGB8 { 0, c.g, 0 };
            } },
        { 6,
            [](RGB8 c) {
                return RGB8 { 0, 0, c.b };
            } },
    };
    for (const Case& c : cases) {
        Document doc;
        CLayer* layer = ColourLayer(doc);
        layer->SetLayerType(c.type);
        // Read after the type is set and before the render, so the later comparison is about what
        // Render does to the mode and not about SetLayerType.
        short mode = layer->GetTransferMode();
        Window window;
        Rect from = window.frame, to = { 0, 0, 6, 8 };
        {
            CGWLocker locker(&window.image, true);
            layer->Render(&from, &to);
        }
        EXPECT_EQ(layer->GetTransferMode(), mode);
        // The rectangles are passed by address and could be written to; the destination's edges
        // must come back unchanged.
        EXPECT_EQ(to.right, 8);
        EXPECT_EQ(to.bottom, 6);
        // Rows 0 and 5 and columns 0, 3 and 6 are sampled, which makes six pixels for each type.
        for (short y = 0; y < 6; y += 5) {
            for (short x = 0; x < 8; x += 3) {
                RGB8 got = PixelOf(&window.image, x, y), want = c.expected(Pattern(x, y));
                EXPECT_TRUE(got == want) << "type " << c.type << " (" << x << ", " << y << ") got " << got.r << " "
                                         << got.g << " " << got.b;
            }
        }
    }
}

// The target is cleared first, so a pattern pixel found in it can only have come from RenderFrom.
// The source is set transparent, yet its pixels arrive whole, as none of them is white.
TEST(LayerCopies, RenderFromDrawsTheSourceWithItsSettingsIntoThisLayer)
{
    Document doc;
    CLayer* source = ColourLayer(doc);
    CLayer* target = doc.Add(new CLayer(doc.Manager(), kImageLayer, 32));
    {
        CGWLocker locker(target->GetImage(), false);
        target->GetImage()->Clear();
    }
    source->SetLayerTransparency(true);
    target->RenderFrom(source);
    EXPECT_TRUE(PixelOf(target->GetImage(), 2, 3) == Pattern(2, 3));
    // Drawing to no layer and drawing a layer from itself have to return without raising a
    // failure; their effect on the pixels is not checked.
    source->RenderTo(nullptr);
    target->RenderFrom(target);
    // The lock matters for the layer that is written to, here the target.
    target->Lock();
    EXPECT_EQ(ErrorOf([&] { target->RenderFrom(source); }), kErrLayerLocked);
}

// A missing pixel map is reported through the returned value, -50, in both directions. A locked
// target is different: it raises kErrLayerLocked, so callers have to be ready for both ways of
// failing.
TEST(LayerCopies, PixelMapCopiesReportTheirOutcome)
{
    Document doc;
    CLayer* layer = ColourLayer(doc);
    Window window;
    Rect frame = window.frame;
    EXPECT_EQ(layer->CopyToPixMap(nullptr, &frame, &frame, 0, nullptr), -50);
    // The draw count must be 0 after the refused copy as well as after the one that succeeds.
    EXPECT_EQ(layer->GetDrawCount(), 0);
    // The map is used until the end of the test, so the window is not put under a locker here; the
    // Unlock in the last line ends that use.
    PixMapHandle map = window.image.GetPixMap(true);
    EXPECT_EQ(layer->CopyToPixMap(map, &frame, &frame, 0x80, nullptr), 0);
    EXPECT_TRUE(PixelOf(&window.image, 7, 5) == Pattern(7, 5));
    EXPECT_EQ(layer->GetDrawCount(), 0);

    // The window now holds the layer's pattern, so it serves as the source for the copy into a
    // second layer. Pattern(6, 1) is { 190, 45, 135 }.
    CLayer* target = doc.Add(new CLayer(doc.Manager(), kImageLayer, 32));
    EXPECT_EQ(target->CopyFromPixMap(map, &frame, &frame, 0, nullptr), 0);
    EXPECT_TRUE(PixelOf(target->GetImage(), 6, 1) == Pattern(6, 1));
    EXPECT_EQ(target->CopyFromPixMap(nullptr, &frame, &frame, 0, nullptr), -50);
    target->Lock();
    EXPECT_EQ(ErrorOf([&] { target->CopyFromPixMap(map, &frame, &frame, 0, nullptr); }), kErrLayerLocked);
    window.image.Unlock();
}

// A picture is made from a 32-bit layer and installed in two 8-bit ones. With a depth of 32 asked
// for and with 0, both end up storing 32 bits, so the colours survive exactly.
TEST(LayerCopies, PicturesOfALayerHoldItsImage)
{
    Document doc;
    CLayer* layer = ColourLayer(doc);
    PicHandle picture = nullptr;
    // The picture belongs to the caller: it is installed twice, outlives both installations and is
    // killed at the end.
    layer->MakePicture(&picture);
    ASSERT_NE(picture, nullptr);

    CLayer* other = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    other->InstallPicture(picture, nullptr, 32, nullptr, false, true);
    EXPECT_EQ(other->GetStoredDepth(), 32);
    EXPECT_TRUE(PixelOf(other->GetImage(), 4, 2) == Pattern(4, 2));

    CLayer* replaced = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    replaced->InstallPicture(picture, nullptr, 0, nullptr, true, false);
    EXPECT_EQ(replaced->GetStoredDepth(), 32);
    EXPECT_TRUE(replaced->IsThumbnailStale());
    EXPECT_TRUE(PixelOf(replaced->GetImage(), 3, 3) == Pattern(3, 3));
    // Installing no picture has to pass without a failure.
    other->InstallPicture(nullptr, nullptr, 0, nullptr, true, true);
    KillPicture(picture);
}

// A failed installation must leave the old image in place, not an equal copy: the test compares
// the CGWorld pointer as well as the depth, the type code and a pixel.
TEST(LayerCopies, APictureThatCannotBecomeAnImageLeavesTheLayerAsItWas)
{
    Document doc;
    CLayer* layer = ColourLayer(doc);
    CGWorld* before = layer->GetImage();
    // A picture with an empty frame and nothing in it.
    PicHandle empty = reinterpret_cast<PicHandle>(NewHandleClear(sizeof(Picture)));
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(ErrorOf([&] { layer->InstallPicture(empty, nullptr, 0, nullptr, true, false); }), 0);
    // Disposed of as the plain handle it was made as; the failed installation has not taken it
    // over.
    DisposeHandle(reinterpret_cast<Handle>(empty));
    EXPECT_EQ(layer->GetImage(), before);
    EXPECT_EQ(layer->GetStoredDepth(), 32);
    EXPECT_EQ(layer->GetImageTypeCode(), 8u);
    EXPECT_TRUE(PixelOf(layer->GetImage(), 3, 3) == Pattern(3, 3));
}

// The layer is added without an image, and asking for its thumbnail makes the file deliver one.
// The first call costs one read and one notice of loading; the second must return the same handle
// and send nothing.
TEST(LayerThumbnails, TheFirstThumbnailOfADeferredLayerLoadsItAndTheSecondIsKept)
{
    Document doc(new StandInImageFile(8));
    CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, 0, 0, 0));
    // Attached after the layer was added, so the codes of the adding are not among those recorded.
    CodeRecorder recorder;
    recorder.DependUpon(doc.Manager());
    PicHandle first = layer->GetThumbnail();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(doc.itsFile->reads, 1);
    EXPECT_FALSE(layer->IsThumbnailStale());
    EXPECT_EQ(std::count(recorder.codes.begin(), recorder.codes.end(), CodeText(kLayerImageLoaded)), 1);
    Rect frame;
    QDGetPictureBounds(first, &frame);
    // The thumbnail's frame is the full 32 by 32 area, although the 8 by 6 image does not have
    // that shape.
    EXPECT_EQ(frame.right - frame.left, 32);
    EXPECT_EQ(frame.bottom - frame.top, 32);

    // Cleared so that the check for silence covers the second request alone.
    recorder.Clear();
    EXPECT_EQ(layer->GetThumbnail(), first);
    EXPECT_TRUE(recorder.codes.empty());
}

// The smaller of 32 / 8 = 4 and 32 / 6 = 5.33 is used as the scale, and the spare 8 rows are split
// into margins of 4 above and below.
TEST(LayerThumbnails, AThumbnailShowsTheImageFittedAndCentred)
{
    Document doc;
    CLayer* layer = ColourLayer(doc);
    Rect area = { 0, 0, 32, 32 };
    layer->MakeThumbnail(&area);
    PicHandle thumbnail = layer->GetThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    Rect frame = { 0, 0, 32, 32 };
    CGWorld sketch(&frame, 32, nullptr, 0);
    {
        CGWLocker locker(&sketch, true);
        DrawPicture(thumbnail, &frame);
    }
    // 8 by 6 fitted into 32 by 32 is 32 by 24, from row 4 to row 28.
    EXPECT_TRUE(PixelOf(&sketch, 16, 1) == (RGB8 { 255, 255, 255 }));
    // Row 5 is the second row of the fitted image, so this point falls on source pixel (0, 0). It
    // is merely required not to be white, which leaves room for a thumbnail that holds the colours
    // less exactly.
    RGB8 inside = PixelOf(&sketch, 1, 5);
    EXPECT_FALSE(inside == (RGB8 { 255, 255, 255 }));
}

// A black 100 by 50 image is fitted into 200 by 200. The scale is 2, so it becomes 200 by 100 and
// is placed from row 50 up to but not including row 150. The four pixels read at the end lie on
// either side of those two edges: 0 is the cleared ground and 255 the black.
TEST(LayerFitting, FittingKeepsProportionsOnAClearedImage)
{
    Document doc(nullptr, 100, 50);
    CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    {
        CLayerLocker writing(layer, true);
        Rect all = { 0, 0, 50, 100 };
        PaintRect(&all);
    }
    Rect frame = { 0, 0, 200, 200 };
    layer->CropLayer(kCropFit, &frame);
    const CGWorld* image = layer->GetImage();
    Rect bounds;
    image->GetSize(&bounds);
    EXPECT_EQ(bounds.right, 200);
    EXPECT_EQ(bounds.bottom, 200);
    CGWLocker locker(image, false);
    EXPECT_EQ(image->GetIndexValueOfPixel(100, 49), 0);
    EXPECT_EQ(image->GetIndexValueOfPixel(100, 50), 255);
    EXPECT_EQ(image->GetIndexValueOfPixel(0, 149), 255);
    EXPECT_EQ(image->GetIndexValueOfPixel(199, 150), 0);
}

// Cropping works on a locked layer by taking the lock off and putting it back, as the order of the
// codes shows: unlocked, cropped, locked. The area { 1, 2, 5, 6 } has its left at 2 and its right
// at 6, so the new width is 4.
TEST(LayerFitting, CroppingALockedLayerKeepsItLocked)
{
    Document doc;
    CLayer* layer = ColourLayer(doc);
    layer->Lock();
    // Listens from after the first Lock, whose own code would otherwise stand in front of the
    // three expected.
    CodeRecorder recorder;
    recorder.DependUpon(doc.Manager());
    Rect area = { 1, 2, 5, 6 };
    layer->CropToRect(&area);
    EXPECT_TRUE(layer->IsLocked());
    EXPECT_EQ(recorder.codes, (Codes { "La)(", "LayX", "La()" }));
    Rect bounds;
    layer->GetImage()->GetSize(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, 4);
    // An empty area and a missing one are both refused with -50, and the layer must still be
    // locked after those failures.
    Rect empty = { 0, 0, 0, 0 };
    EXPECT_EQ(ErrorOf([&] { layer->CropToRect(&empty); }), -50);
    EXPECT_EQ(ErrorOf([&] { layer->CropToRect(nullptr); }), -50);
    EXPECT_TRUE(layer->IsLocked());
}

// A marker layer's table has white as entry 0 and the marker colour as entry 1. A 32-bit layer has
// no table, and null is returned for it.
TEST(LayerColourTables, MarkerTablesShowTheMarkerColour)
{
    Document doc;
    CLayer* marker = doc.Add(new CLayer(doc.Manager(), kMarkerLayer, 1));
    RGBColor red = { 0xFFFF, 0, 0 };
    marker->SetMarkerColour(&red);
    // The caller owns the table and has to dispose of it.
    CTabHandle table = marker->GetLayerColourTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((**table).ctSeed, 1);
    EXPECT_EQ((**table).ctTable[0].rgb.green, 0xFFFF);
    EXPECT_EQ((**table).ctTable[1].rgb.red, 0xFFFF);
    EXPECT_EQ((**table).ctTable[1].rgb.green, 0);
    DisposeCTable(table);
    EXPECT_EQ(ColourLayer(doc)->GetLayerColourTable(), nullptr);
}

// No table is made for an 8-bit layer asked for 8 or 9 bits. For 32- and 16-bit layers the table
// has white first, black last and the image's colours between them in falling order of use.
TEST(LayerColourTables, OptimumTablesPickTheCommonestColoursBetweenWhiteAndBlack)
{
    Document doc;
    CLayer* grey = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    EXPECT_EQ(grey->GetOptimumCTable(8), nullptr);
    EXPECT_EQ(grey->GetOptimumCTable(9), nullptr);

    // Full and zero components come through 16-bit pixels unchanged, so both depths can expect the
    // same exact table entries.
    const RGBColor red = { 0xFFFF, 0, 0 }, blue = { 0, 0, 0xFFFF };
    for (short depth : { 32, 16 }) {
        SCOPED_TRACE(depth);
        CLayer* colour = doc.Add(new CLayer(doc.Manager(), kImageLayer, depth));
        {
            CGWLocker locker(colour->GetImage(), true);
            toolbox::PixelAccess pixels(colour->GetImage()->GetPortBits());
            // Columns 0 to 5 are red and 6 and 7 blue, giving 36 red pixels against 12 blue. Red
            // must therefore be entry 1 and blue entry 2.
            for (short y = 0; y < 6; ++y) {
                for (short x = 0; x < 8; ++x)
                    pixels.Set(x, y, pixels.DirectValueOf(x < 6 ? red : blue));
            }
        }
        CTabHandle table = colour->GetOptimumCTable(8);
        ASSERT_NE(table, nullptr);
        // ctSize is the number of entries less one, so 255 means a table of 256.
        EXPECT_EQ((**table).ctSize, 255);
        // With this flag set an entry is known by its place in the table, which is why the value
        // fields of entries 0 and 255 are both 0.
        EXPECT_EQ((**table).ctFlags, SInt16(0x8000));
        EXPECT_EQ((**table).ctTable[0].rgb.blue, 0xFFFF);
        EXPECT_EQ((**table).ctTable[0].value, 0);
        EXPECT_EQ((**table).ctTable[255].rgb.red, 0);
        EXPECT_EQ((**table).ctTable[255].value, 0);
        EXPECT_EQ((**table).ctTable[1].rgb.red, 0xFFFF);
        EXPECT_EQ((**table).ctTable[1].rgb.blue, 0);
        EXPECT_EQ((**table).ctTable[2].rgb.blue, 0xFFFF);
        EXPECT_EQ((**table).ctTable[2].rgb.red, 0);
        EXPECT_EQ(colour->GetDrawCount(), 0);
        DisposeCTable(table);
    }
}

// Index 0xA0 fills 36 pixels and 0x40 fills 12, so their colours become entries 1 and 2 of a
// 16-entry table. The count goes by the colour behind an index, not by the index itself.
TEST(LayerColourTables, OptimumTablesOfIndexedLayersCountTheColoursOfTheirIndices)
{
    Document doc;
    CLayer* grey = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    RGBColor common, rare;
    {
        CGWLocker locker(grey->GetImage(), true);
        toolbox::PixelAccess pixels(grey->GetImage()->GetPortBits());
        for (short y = 0; y < 6; ++y) {
            for (short x = 0; x < 8; ++x)
                pixels.Set(x, y, x < 2 ? 0x40 : 0xA0);
        }
        // Looked up while the image is still locked, because the pixel access works on its port
        // bits.
        common = pixels.ColorOf(0xA0);
        rare = pixels.ColorOf(0x40);
    }
    CTabHandle table = grey->GetOptimumCTable(4);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((**table).ctSize, 15);
    // The shift by 11 leaves the top five of 16 bits, so the table may hold a colour rounded to
    // five bits.
    EXPECT_EQ((**table).ctTable[1].rgb.green >> 11, common.green >> 11);
    EXPECT_EQ((**table).ctTable[2].rgb.green >> 11, rare.green >> 11);
    // Just two colours occur in the image, and the entry after them is black.
    EXPECT_EQ((**table).ctTable[3].rgb.green, 0);
    DisposeCTable(table);
}

// Takes the undo tasks that reach the top of the chain of command.
class TaskKeeper : public CDirectorOwner {
public:
    // Takes ownership of each task it is told of, with the newest at the back.
    void Notify(CTask* task) override { tasks.emplace_back(task); }
    std::vector<std::unique_ptr<CTask>> tasks;
};

// The keeper is the document's supervisor and receives one task for each inversion that goes
// through. A plain inversion changes the pixels, 10 becoming 255 - 10 = 245, while a refused one
// leaves no task behind.
TEST(LayerInvert, InversionIsUndoableAndTurnsTableImagesByTheirTable)
{
    TaskKeeper keeper;
    // The time stamps are set up before the document and its layer are made.
    CTimeStamp::InitTimeStamps();
    {
        CBenchMainDocument document(&keeper, 8, 6, nullptr);
        CLayerManager* manager = document.GetLayerManager();
        auto* layer = new CLayer(manager, kImageLayer, 8 | kGreyDepthFlag);
        manager->AddLayer(layer);
        {
            CGWLocker locker(layer->GetImage(), false);
            layer->GetImage()->SetIndexValueOfPixel(1, 1, 10);
        }
        layer->DoInvert(false);
        ASSERT_EQ(keeper.tasks.size(), 1u);
        EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(1, 1), 245);

        // By intensity an 8-bit image keeps its pixels and inverts its table.
        layer->DoInvert(true);
        EXPECT_EQ(keeper.tasks.size(), 2u);
        EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(1, 1), 245);

        // On a locked layer the inversion must fail before a task is sent, so the number of tasks
        // stays at 2.
        layer->Lock();
        EXPECT_EQ(ErrorOf([&] { layer->DoInvert(false); }), kErrLayerLocked);
        EXPECT_EQ(keeper.tasks.size(), 2u);
        // The keeper outlives the document, so its tasks are deleted here, while the document and
        // the layer they were made for still exist.
        keeper.tasks.clear();
    }
}

} // namespace
