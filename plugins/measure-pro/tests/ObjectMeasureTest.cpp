// Measuring the objects and the field of binary layers, directly and through a mask, checked against scipy's
// labelling of the same pixels (4-connected objects, their boxes, pixel counts and mean values).

#include "CAdvMeasureDirector.h"
#include "CMeasureTable.h"
#include "CMeasurements.h"
#include "CROIMeasure.h"
#include "DirectorFixture.h"

#include "foundation/CFloatVariable.h"
#include "image/CCalibration.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "imageops/CBetterObjectFinder.h"
#include "imageops/ImagePixels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>

using namespace measure_test;
using quorvex_test::NumpyOutput;

namespace {

// Measures objects and whole fields of known pixels and compares the rows that appear in the area
// table. SetUp fills the grey layer and keeps the same values in a vector. BinaryLayer turns a
// byte mask into a one-bit layer, and Reference sends the same mask and grey values through scipy.
// Measured prints the table's rows in the reference's form, so both sides are compared as text.
// Which layer is current decides what gets measured, so the tests switch it before each call that
// depends on it.
class ObjectMeasureTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        advanced = dynamic_cast<CAdvMeasureDirector*>(director);
        ASSERT_NE(advanced, nullptr);
        TMeasurePrivatePrefs prefs;
        // Default prefs for each test, so options set by an earlier one cannot change which values
        // are measured.
        module->SetPrivatePrefs(&prefs);
        // The grey layer's values: random, so that each object's mean tells its pixels.
        std::mt19937 random(11);
        grey.resize(size_t(width * height));
        CGWLocker lock(layer->GetImage(), false);
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) {
                const UInt8 value = UInt8(random() % 256);
                // Kept row after row without padding, which is the form the numpy script reshapes.
                grey[size_t(y * width + x)] = value;
                imageops::RowOf<UInt8>(*layer->GetImage(), y)[x] = value;
            }
    }

    // A binary layer whose set pixels are the mask's non-zero bytes, on top and current.
    CLayer* BinaryLayer(const std::vector<UInt8>& mask, const char* name)
    {
        Str255 title;
        CopyCStringToPascal(name, title);
        CLayer* binary = Doc()->GetLayerManager()->AddNewLayer(kMarkerLayer, 1, title, true);
        CGWLocker lock(binary->GetImage(), false);
        // Packs eight pixels to a byte with the leftmost in the highest bit: x = 10 goes to byte 1
        // as 0x80 >> 2 = 0x20. Bits are only added, so the new layer has to start out clear.
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                if (mask[size_t(y * width + x)])
                    imageops::RowOf<UInt8>(*binary->GetImage(), y)[x / 8] |= UInt8(0x80 >> (x % 8));
        // The new layer becomes the current one. A test that measures the grey layer through it
        // has to make the grey layer current again.
        Doc()->GetLayerManager()->SelectLayer(binary);
        return binary;
    }
    // Random blobs, some touching the edges, some a single pixel, some joined only diagonally.
    std::vector<UInt8> Blobs(unsigned seed)
    {
        std::mt19937 random(seed);
        std::vector<UInt8> mask(size_t(width * height), 0);
        for (int n = 0; n < 40; ++n) {
            // Each blob is a diamond of radius 0 to 3: radius 0 is a single pixel, radius 3 has
            // 25. Centres may lie at the edge, where the bounds check cuts the blob off.
            const long cx = long(random() % width), cy = long(random() % height), r = long(random() % 4);
            for (long y = cy - r; y <= cy + r; ++y)
                for (long x = cx - r; x <= cx + r; ++x)
                    if (x >= 0 && y >= 0 && x < width && y < height && std::abs(x - cx) + std::abs(y - cy) <= r)
                        mask[size_t(y * width + x)] = 1;
        }
        // It touches both the top and the left edge, so there is at least one object for edge
        // skipping to drop.
        mask[0] = 1; // a corner pixel
        return mask;
    }
    // scipy's objects of the mask, one line each: top left bottom right count mean-of-the-grey-values.
    std::string Reference(const std::vector<UInt8>& mask, bool skipEdges)
    {
        // scipy's label joins only side neighbours by default. Its slices end one past the last
        // pixel, like a Rect's bottom and right, so the numbers need no adjusting and an object
        // touches the far edge when its stop equals the size. The mean is a whole-number division,
        // for example 21 // 2 = 10.
        const std::string script = std::string("import scipy.ndimage as nd\n") + "m = mask.reshape("
            + std::to_string(height) + ", " + std::to_string(width) + ")\n"
            + "g = grey.reshape(m.shape).astype(np.int64)\n" + "labels, n = nd.label(m)\n"
            + "for i, box in enumerate(nd.find_objects(labels)):\n"
            + "    t, b, l, r = box[0].start, box[0].stop, box[1].start, box[1].stop\n" + "    if "
            + (skipEdges ? "True" : "False") + " and (t == 0 or l == 0 or b == m.shape[0] or r == m.shape[1]):\n"
            + "        continue\n" + "    inside = labels == i + 1\n"
            + "    print(t, l, b, r, int(inside.sum()), int(g[inside].sum()) // int(inside.sum()))\n";
        return NumpyOutput(
            script, { quorvex_test::ArrayOf("mask", "uint8", mask), quorvex_test::ArrayOf("grey", "uint8", grey) });
    }
    // Our area measures from the first given, in the same form.
    std::string Measured(long first = 1)
    {
        std::ostringstream lines;
        // Table 2 holds the area measures, and its items are counted from 1.
        CMeasureList* list = director->GetListByTable(2);
        for (long n = first; n <= list->GetNumItems(); ++n) {
            const AreaMeasureRecord& r = MeasureAs<CROIMeasure>(list->NthItem(n))->GetAreaRec();
            // A whole-number area such as 16.0 prints as 16 in a default stream, so it matches the
            // integers that Python prints.
            lines << r.bounds.top << " " << r.bounds.left << " " << r.bounds.bottom << " " << r.bounds.right << " "
                  << r.area << " " << r.meanIntensity << "\n";
        }
        return lines.str();
    }
    CROIMeasure* Area(long n) { return MeasureAs<CROIMeasure>(director->GetListByTable(2)->NthItem(n)); }
    void SetOptions(UInt32 measureOptions)
    {
        // Changes only the measure options in a copy and sets it back, so the other prefs stay as
        // they were.
        TMeasurePrivatePrefs prefs = module->GetPrivatePrefs();
        prefs.measureOptions = measureOptions;
        module->SetPrivatePrefs(&prefs);
    }

    CAdvMeasureDirector* advanced = nullptr;
    std::vector<UInt8> grey;
};

TEST_F(ObjectMeasureTest, MaskObjectsOnAGreyLayerMatchScipyInCountBoxesAreasAndMeans)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "no numpy";
    const std::vector<UInt8> mask = Blobs(5);
    CLayer* binary = BinaryLayer(mask, "Mask");
    // The mask became current when it was made; with the grey layer current again, the mask gives
    // the shapes and the grey layer the values.
    Doc()->GetLayerManager()->SelectLayer(layer);
    const short found = advanced->MeasureMaskObjects(binary, false, 0, 0);
    const std::string expected = Reference(mask, false);
    // Comparing whole texts also checks the order: objects must be recorded in the order in which
    // scipy labels them.
    EXPECT_EQ(Measured(), expected);
    // With a smallest area of 0 nothing is left out, so the number found equals the number of
    // rows.
    EXPECT_EQ(found, director->CountMeasures(2));
    // Keeps the comparison from passing on two empty or nearly empty texts.
    EXPECT_GT(found, 10);
    for (long n = 1; n <= director->CountMeasures(2); ++n) {
        EXPECT_EQ(Area(n)->GetCreationNumber(), UInt32(n));
        EXPECT_EQ(Area(n)->GetName(), CBetterString(("Mask object " + std::to_string(n) + " (mask Mask)").c_str()));
        // A row records the layer whose values were measured, not the mask.
        EXPECT_EQ(Area(n)->GetLayer(), layer->GetLayerID());
    }
}

TEST_F(ObjectMeasureTest, MaskObjectsOnADeepLayerHaveTheCentresOfTheirRegions)
{
    // Rect takes top, left, bottom, right, so the height comes before the width.
    const Rect bounds { 0, 0, short(height), short(width) };
    auto* deep = new CDeepGrayGWorld(&bounds, 16, nullptr, 0);
    {
        CGWLocker lock(deep, false);
        std::mt19937 random(3);
        // Fills the image as one run of width times height 16-bit values.
        std::generate_n(imageops::DeepValuesOf(*deep), width * height, [&] { return UInt16(random()); });
    }
    CLayer* measured = AddLayer(deep, "deep");
    CLayer* binary = BinaryLayer(Blobs(7), "Mask");
    // Statistics alone are asked for, and the centres must be valid all the same.
    SetOptions(kMeasureStatistics);
    Doc()->GetLayerManager()->SelectLayer(measured);
    const short found = advanced->MeasureMaskObjects(binary, false, 0, 0);
    ASSERT_GT(found, 10);
    for (long n = 1; n <= found; ++n) {
        Point expected {};
        // The expected centre comes from the object's region alone, so the random grey values must
        // not pull it to one side.
        FindCentreOfGravity(Area(n)->GetAreaRec().region, &expected);
        EXPECT_TRUE(Area(n)->GetFlags() & kCentreOfGravityValid);
        EXPECT_EQ(Area(n)->GetCentreOfGravity().h, expected.h) << n;
        EXPECT_EQ(Area(n)->GetCentreOfGravity().v, expected.v) << n;
    }
}

TEST_F(ObjectMeasureTest, ObjectsOfTheBinaryLayerItselfWithAndWithoutThoseAtTheEdges)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "no numpy";
    const std::vector<UInt8> mask = Blobs(9);
    // The layer stays current, so its own objects are measured without a mask.
    BinaryLayer(mask, "Binary");
    // The reference's boxes and areas; on a binary layer itself every object pixel is black.
    auto boxesAndAreas = [](const std::string& lines) {
        std::istringstream in(lines);
        std::string out, line;
        // Cuts each line at its last space, which removes the mean: "0 0 1 1 1 37" becomes "0 0 1
        // 1 1".
        while (std::getline(in, line))
            out += line.substr(0, line.rfind(' ')) + "\n";
        return out;
    };
    const short all = advanced->MeasureObjects(false, 0, 0);
    EXPECT_EQ(boxesAndAreas(Measured()), boxesAndAreas(Reference(mask, false)));
    EXPECT_EQ(all, director->CountMeasures(2));
    EXPECT_EQ(Area(1)->GetName(), CBetterString("Object 1"));
    EXPECT_EQ(Area(1)->GetCreationNumber(), 1u);
    EXPECT_EQ(Area(1)->GetAreaRec().bounds.top, 0) << "the corner pixel is measured, not read outside the layer";

    const short inside = advanced->MeasureObjects(false, kSkipEdgeObjects, 0);
    // Rows of the second run are added after those of the first, so reading starts at all + 1.
    EXPECT_EQ(boxesAndAreas(Measured(all + 1)), boxesAndAreas(Reference(mask, true)));
    // The corner pixel's object at least must be gone.
    EXPECT_LT(inside, all);
}

// The limit of 4 lies between the single pixel and the squares of 9 and 16 pixels, so exactly the
// middle object is left out.
TEST_F(ObjectMeasureTest, TheSmallestAreaSkipsObjectsAndMaskNumbersRunOverTheKeptOnes)
{
    std::vector<UInt8> mask(size_t(width * height), 0);
    auto square = [&](long top, long left, long side) {
        for (long y = top; y < top + side; ++y)
            for (long x = left; x < left + side; ++x)
                mask[size_t(y * width + x)] = 1;
    };
    square(2, 2, 3); // 9 pixels
    square(2, 20, 1); // 1 pixel: too small
    square(2, 40, 4); // 16 pixels
    CLayer* binary = BinaryLayer(mask, "Mask");
    Doc()->GetLayerManager()->SelectLayer(layer);
    EXPECT_EQ(advanced->MeasureMaskObjects(binary, false, 0, 4), 3) << "objects found, kept or not";
    ASSERT_EQ(director->CountMeasures(2), 2);
    EXPECT_EQ(Area(1)->GetCreationNumber(), 1u);
    // The 16-pixel square is the third object found but the second kept, and it gets number 2.
    EXPECT_EQ(Area(2)->GetCreationNumber(), 2u);
    EXPECT_EQ(Area(2)->GetAreaRec().area, 16.0f);
    EXPECT_EQ(Area(2)->GetName(), CBetterString("Mask object 2 (mask Mask)"));

    Doc()->GetLayerManager()->SelectLayer(binary);
    // Measuring directly returns the rows made, here 2, where the mask call returned the 3 objects
    // found.
    EXPECT_EQ(advanced->MeasureObjects(false, 0, 4), 2);
    // Rows 1 and 2 are from the mask call, so row 4 is the second object of this one, and
    // numbering began again at 1.
    EXPECT_EQ(Area(4)->GetCreationNumber(), 2u) << "object numbers count the measures made";
}

TEST_F(ObjectMeasureTest, WithoutStatisticsAreasAreNoneAndNothingIsFilteredOrShownAsData)
{
    std::vector<UInt8> mask(size_t(width * height), 0);
    mask[size_t(5 * width + 5)] = 1;
    mask[size_t(20 * width + 30)] = 1;
    CLayer* binary = BinaryLayer(mask, "Mask");
    // Only the perimeter is asked for, so neither area nor intensity is worked out.
    SetOptions(kMeasurePerimeter);
    // Both objects are a single pixel, far below the limit of 100, but without an area to compare
    // neither is dropped.
    EXPECT_EQ(advanced->MeasureObjects(false, 0, 100), 2);
    Doc()->GetLayerManager()->SelectLayer(layer);
    EXPECT_EQ(advanced->MeasureMaskObjects(binary, false, 0, 100), 2);
    EXPECT_EQ(advanced->MeasureFieldUsingMask(binary, false), 1);
    // Two objects, the same two through the mask and one field make five rows.
    ASSERT_EQ(director->CountMeasures(2), 5);
    for (long n = 1; n <= 5; ++n) {
        // NaN is unequal to itself, so this needs isnan and not an equality check.
        EXPECT_TRUE(std::isnan(Area(n)->GetAreaRec().area)) << n;
        EXPECT_TRUE(Area(n)->GetFlags() & kNoIntensityStats) << n;
        CFloatVariable mean;
        director->ExtractMeasure(2, CBetterString("Mean"), n, &mean);
        EXPECT_TRUE(std::isnan(mean.GetAsDouble())) << "the table shows no mean in row " << n;
    }
}

TEST_F(ObjectMeasureTest, TheFieldIsOneMeasurePerLayerAndAnEmptyMaskMeasuresNothing)
{
    std::vector<UInt8> mask(size_t(width * height), 0);
    // Five set pixels spread over the layer: the field adds them up in one row of area 5, however
    // many objects they form.
    for (long n : { 3L, 70L, 71L, 500L, 2000L })
        mask[size_t(n)] = 1;
    CLayer* binary = BinaryLayer(mask, "Binary");
    EXPECT_EQ(advanced->MeasureField(false), 1);
    ASSERT_EQ(director->CountMeasures(2), 1);
    EXPECT_EQ(Area(1)->GetAreaRec().area, 5.0f);
    EXPECT_EQ(Area(1)->GetName(), CBetterString("Field"));
    EXPECT_EQ(Area(1)->GetCreationNumber(), 1u);

    Doc()->GetLayerManager()->SelectLayer(layer);
    EXPECT_EQ(advanced->MeasureFieldUsingMask(binary, false), 1);
    EXPECT_EQ(Area(2)->GetName(), CBetterString("Field (mask Binary)"));
    EXPECT_EQ(Area(2)->GetLayer(), layer->GetLayerID());

    // Making the empty layer also makes it current, so the direct measurement two lines down looks
    // at it and not at the grey layer.
    CLayer* empty = BinaryLayer(std::vector<UInt8>(size_t(width * height), 0), "Empty");
    EXPECT_EQ(advanced->MeasureFieldUsingMask(empty, false), 0);
    EXPECT_EQ(advanced->MeasureObjects(false, 0, 0), 0) << "a binary layer without objects adds no rows";
    // Still the two rows from before, so an empty mask leaves no blank row behind.
    EXPECT_EQ(director->CountMeasures(2), 2);
}

// The first argument asks for measuring through a mask and the last gives the mask layer's ID,
// which does not matter when measuring directly.
TEST_F(ObjectMeasureTest, MeasuringIsPossibleOnlyWithTheBinaryLayersItNeeds)
{
    EXPECT_FALSE(advanced->IsMeasurePossible(false, false, 0)) << "the grey top layer";
    CLayer* binary = BinaryLayer(std::vector<UInt8>(size_t(width * height), 1), "Binary");
    // The answer changes because the new binary layer is now the current one.
    EXPECT_TRUE(advanced->IsMeasurePossible(false, false, 0));
    EXPECT_TRUE(advanced->IsMeasurePossible(true, false, binary->GetLayerID()));
    EXPECT_FALSE(advanced->IsMeasurePossible(true, false, layer->GetLayerID())) << "a grey mask";
    EXPECT_FALSE(advanced->IsMeasurePossible(true, false, 999)) << "no such layer";
}

TEST_F(ObjectMeasureTest, AMaskOfAnotherSizeIsRefused)
{
    CLayer* binary = BinaryLayer(std::vector<UInt8>(size_t(width * height), 1), "Binary");
    const Rect smaller { 0, 0, 10, 10 };
    CGWorld* old = binary->GetImage();
    // The new image goes in before the old one is deleted, so the layer does not point at freed
    // memory in between. Replacing it does not free the old image, which the test does itself.
    binary->SetLayerImage(new CGWorld(&smaller, 1, nullptr, 0));
    delete old;
    Doc()->GetLayerManager()->SelectLayer(layer);
    EXPECT_EQ(ErrorOf([&] { advanced->MeasureMaskObjects(binary, false, 0, 0); }), paramErr);
    EXPECT_EQ(ErrorOf([&] { advanced->MeasureFieldUsingMask(binary, false); }), paramErr);
    // The size is refused before any row is added, so the table stays empty after both calls.
    EXPECT_EQ(director->CountMeasures(2), 0);
}

} // namespace

// The cases share one document and run in the order listed, and later ones build on earlier ones:
// sorting and deleting need the recorded points, and some cases rely on the current layer set
// before them. Moving a case can change what it tests.
TEST_F(ObjectMeasureTest, EveryChangeToTheMeasuresOrTheirOptionsMarksTheDocumentChanged)
{
    CLayer* binary = BinaryLayer(Blobs(3), "Binary");
    CMeasureTable* points = director->GetTable(3);
    ASSERT_NE(points, nullptr);
    const struct {
        const char* what;
        std::function<void()> run;
        bool changes;
    } cases[] = {
        { "objects measured", [&] { advanced->MeasureObjects(false, 0, 0); }, true },
        { "objects measured through a mask",
            [&] {
                // Left current for the next case too, which measures the field of the grey layer
                // through the same mask.
                Doc()->GetLayerManager()->SelectLayer(layer);
                advanced->MeasureMaskObjects(binary, false, 0, 0);
            },
            true },
        { "the field through a mask", [&] { advanced->MeasureFieldUsingMask(binary, false); }, true },
        { "the field",
            [&] {
                // The field is measured directly here, which needs a binary layer as the current
                // one.
                Doc()->GetLayerManager()->SelectLayer(binary);
                advanced->MeasureField(false);
            },
            true },
        { "a table cleared", [&] { director->ClearMeasures(2); }, true },
        { "a line taken and captured",
            [&] {
                Line(8);
                director->Capture1Measure();
            },
            true },
        { "points recorded",
            [&] {
                // These points fill table 3, whose rows the sorting and deleting cases work on.
                director->StartRecording();
                for (short h : { 4, 2, 9 })
                    PointClick(h);
                director->StopRecording();
            },
            true },
        { "rows sorted", [&] { points->DoSort(2, true); }, true },
        { "a row deleted",
            [&] {
                // One cell at the top left of the table, enough to mark the first row for
                // deletion.
                const Rect first { 0, 0, 1, 1 };
                points->SelectRect(&first, false, false);
                points->DelSelectedMeasures();
            },
            true },
        { "the overlays switched on", [&] { director->DoCommand(kBase + kShowOverlaysCommand); }, true },
        { "the options set as they are",
            [&] {
                // Setting options equal to the present ones is no change, so the document must
                // stay unmarked.
                TMeasureDocOptions options;
                director->GetDocOptions(&options);
                director->SetDocOptions(&options);
            },
            false },
        { "the options read with the document",
            [&] {
                // One bit of the saved block is flipped, so the restored options do differ. Even
                // so the document stays unmarked, because restoring is part of reading it. The
                // caller disposes of the handle.
                Handle options = director->SaveDocOptions();
                (*options)[0] ^= 1;
                director->RestoreDocOptions(options);
                DisposeHandle(options);
            },
            false },
    };
    for (const auto& c : cases) {
        // Cleared before each case, so a mark left by the one before cannot count for this one.
        Doc()->SetChanged(false);
        c.run();
        EXPECT_EQ(Doc()->GetChanged(), c.changes) << c.what;
    }
    // Reading the measures with the document leaves it unchanged.
    Handle block = Block();
    // Cleared after the block is made, so only the reading itself could set the mark.
    Doc()->SetChanged(false);
    Read(block);
    DisposeHandle(block);
    EXPECT_FALSE(Doc()->GetChanged());
    // Shows that there are point measures after the reading, so the unchanged mark does not come
    // from an empty table.
    EXPECT_GT(director->CountMeasures(3), 0);
}
