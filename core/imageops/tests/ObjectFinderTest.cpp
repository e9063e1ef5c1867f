/*
 * Checks how separate objects are found in 1-bit images: which pixels belong together, in what
 * order objects come, and what happens at edges, on blank images and on bad arguments. Images are
 * drawn as rows of text and scanned into regions, which are then compared by their bounds or, for
 * random masks, pixel by pixel with a reference labelling. A finder remembers how far it has
 * scanned, so repeated calls on one finder walk through the image until nothing is left. The last
 * test takes the same path from a layer and gets region handles.
 */
#include "ImageOpsTestSupport.h"
#include "foundation/CRegion.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/CBetterObjectFinder.h"
#include "imageops/CObjectFinder.h"
#include "support/FailureOf.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

using namespace imageops_test;
using quorvex_test::FailureOf;

namespace {

// A 1-bit image whose set pixels are those of the rows' '#'.
std::unique_ptr<CGWorld> BitImage(const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and no later row may be
    // longer.
    Rect bounds = Bounds(short(rows[0].size()), short(rows.size()));
    auto image = std::make_unique<CGWorld>(&bounds, 1, nullptr, 0);
    // The loop only sets bits, so the image has to start out clear.
    image->Clear();
    CGWLocker lock(image.get(), false);
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#')
                imageops::RowOf<UInt8>(*image, long(y))[x / 8] |= UInt8(0x80 >> (x % 8));
    return image;
}

// Copies each region out before the list disposes of its own, so the result outlives both the list
// and the finder. The list counts from 1.
std::vector<CRegion> AllObjects(const CGWorld& image, long flags = 0)
{
    CBetterObjectFinder finder(&image);
    finder.SetFlags(flags);
    CPtrArray<CRegion> list;
    finder.FindAllObjects(&list);
    std::vector<CRegion> objects;
    for (long i = 1; i <= list.GetNumItems(); ++i)
        objects.push_back(*list.NthItem(i));
    list.DisposeItems();
    return objects;
}

Rect BoundsOf(const CRegion& region)
{
    Rect r;
    region.GetBounds(&r);
    return r;
}

TEST(ObjectFinder, ObjectsAreTheFourConnectedLabelsOfScipyInScanOrder)
{
    SKIP_WITHOUT_NUMPY();
    // Widths within a byte and a word of the working copy's end, and dense masks whose runs cross many bytes.
    const struct {
        short width, height;
        unsigned percent;
    } cases[] = { { 45, 19, 45 }, { 64, 23, 80 }, { 97, 17, 88 }, { 31, 40, 60 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.percent << "%");
        // The fixed seed gives the same masks on every run, so a mismatch can be reproduced.
        std::mt19937 random(5);
        std::vector<std::string> rows(size_t(c.height), std::string(size_t(c.width), '.'));
        std::vector<UInt8> plane;
        for (auto& row : rows)
            for (char& pixel : row) {
                pixel = random() % 100 < c.percent ? '#' : '.';
                plane.push_back(pixel == '#');
            }
        auto image = BitImage(rows);
        std::vector<CRegion> objects = AllObjects(*image);
        std::vector<SInt32> labels(plane.size(), 0);
        // Paints object k as k + 1 over a plane of zeros. One comparison with the reference then
        // covers shape, count and order together: a missed pixel stays 0, and two objects in the
        // wrong order swap their numbers.
        for (size_t k = 0; k < objects.size(); ++k)
            for (short y = 0; y < c.height; ++y)
                for (short x = 0; x < c.width; ++x)
                    if (objects[k].PtIn(Point { y, x })) {
                        // Checked before the write, since the later object would otherwise hide
                        // the overlap.
                        EXPECT_EQ(labels[size_t(y * c.width + x)], 0) << "objects overlap at " << x << "," << y;
                        labels[size_t(y * c.width + x)] = SInt32(k + 1);
                    }
        EXPECT_EQ(labels, (Reference<SInt32, UInt8>("label4", { plane }, "uint8", c.width, c.height)));
    }
}

TEST(ObjectFinder, ConnectionsEdgesAndTheLastRowAndColumn)
{
    // Drawn so that (2, 1) meets both (1, 0) and (3, 2) only at corners, while (4, 1) joins the
    // pair below it by a side.
    auto image = BitImage({
        "##......", //
        "..#.#...", //
        "...##..#", //
        "........", //
        "#......#", //
    });
    std::vector<CRegion> objects = AllObjects(*image);
    // Diagonal neighbours are separate objects; pixels in the last column and row are found.
    ASSERT_EQ(objects.size(), 6u);
    EXPECT_EQ(BoundsOf(objects[0]).right, 2);
    EXPECT_EQ(BoundsOf(objects[1]).left, 2);
    // This object is met first at (4, 1), which puts it third, although its left edge is one
    // column further left, in the row below.
    EXPECT_EQ(BoundsOf(objects[2]).left, 3);
    EXPECT_EQ(BoundsOf(objects[2]).bottom, 3);
    EXPECT_EQ(BoundsOf(objects[3]).left, 7);
    EXPECT_EQ(BoundsOf(objects[4]).top, 4);
    EXPECT_EQ(BoundsOf(objects[5]).left, 7);
    EXPECT_EQ(BoundsOf(objects[5]).top, 4);

    // Objects touching an edge are passed over.
    std::vector<CRegion> inner = AllObjects(*image, kSkipEdgeObjects);
    // The other four touch the top left corner, the right side or the bottom row.
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(BoundsOf(inner[0]).left, 2);
    EXPECT_EQ(BoundsOf(inner[1]).left, 3);

    auto blank = BitImage({ "....", "...." });
    EXPECT_TRUE(AllObjects(*blank).empty());
    CBetterObjectFinder finder(blank.get());
    EXPECT_EQ(FailureOf([&] { finder.FindAllObjects(nullptr); }), paramErr);
    // Starts out non-empty to show that a search without a find empties the caller's region.
    CRegion region(Rect { 0, 0, 5, 5 });
    EXPECT_FALSE(finder.FindObject(&region));
    EXPECT_TRUE(region.Empty());
}

TEST(ObjectFinder, ProgressIsTheShareOfRowsScanned)
{
    std::vector<std::string> rows(200, std::string(8, '.'));
    // Row 50 of 200 holds the only pixel, so the scan stops there at 25%; the search that finds
    // nothing more runs on to 100%.
    rows[50][3] = '#';
    auto image = BitImage(rows);
    CBetterObjectFinder finder(image.get());
    EXPECT_EQ(finder.PercentDone(), 0);
    CRegion object;
    ASSERT_TRUE(finder.FindObject(&object));
    EXPECT_EQ(finder.PercentDone(), 25);
    EXPECT_FALSE(finder.FindObject(&object));
    EXPECT_EQ(finder.PercentDone(), 100);
}

TEST(ObjectFinder, PointInRegionIsTheLeftmostOfTheTopRow)
{
    CRegion shape(Rect { 10, 20, 30, 24 });
    shape += CRegion(Rect { 26, 20, 30, 40 });
    // Cuts away the corner of the bounding box, so (10, 20) is no longer in the shape and row 10
    // begins at h = 22.
    shape -= CRegion(Rect { 10, 20, 11, 22 });
    Point point { 0, 0 };
    CBetterObjectFinder::FindPointInRegion(&point, &shape);
    EXPECT_EQ(point.v, 10);
    EXPECT_EQ(point.h, 22);
    CRegion empty;
    EXPECT_EQ(FailureOf([&] { CBetterObjectFinder::FindPointInRegion(&point, &empty); }), paramErr);
}

TEST(ObjectFinder, LayerObjectsComeAsHandles)
{
    layer_test::Document document(nullptr, 8, 3);
    const Str255 noName = { 0 };
    CLayer* layer = document.Manager()->AddNewLayer(kImageLayer, 1, noName, true);
    auto bits = BitImage({ "#.......", "....##..", "........" });
    layer->GetImage()->Copy(bits.get(), srcCopy);
    CObjectFinder finder(*layer);
    // Set before the first search, this passes over the pixel in the corner; the pair in the
    // middle row is then the first and only object.
    finder.flags = kSkipEdgeObjects;
    RgnHandle object = finder.FindObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ((**object).rgnBBox.left, 4);
    EXPECT_EQ((**object).rgnBBox.right, 6);
    // The caller disposes of each handle it is given.
    DisposeRgn(object);
    EXPECT_EQ(finder.FindObject(), nullptr);
}

} // namespace
