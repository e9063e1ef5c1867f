/*
 * Checks layer averaging and background subtraction on layers of one flat colour, so that a single
 * pixel stands for the whole result. The fixture supplies 32-bit layers, a test fills them, runs
 * the operation and compares the first pixel with a colour worked out by hand. Layers that are
 * only read are compared again afterwards. Missing arguments are reported in two ways: averaging
 * fails, subtraction returns the code.
 */
#include "ImageDialogFixture.h"
#include "app/CAppLayerOperations.h"
#include "imageops/CImageSubtractor.h"
#include "imageops/ImagePixels.h"
#include "support/FailureOf.h"

#include <memory>

namespace {

// Each part must be 0 to 255; a larger one spills into the part above it.
UInt32 Rgb(UInt32 r, UInt32 g, UInt32 b)
{
    return (r << 16) | (g << 8) | b;
}

// The layer palette's average and background subtraction, through the operations the application installs.
class LayerOperationsTest : public image_dialog_test::ImageDialogFixture {
protected:
    LayerOperationsTest()
        : ImageDialogFixture("ImageDepth.r")
    {
    }
    CLayer* ColourLayer(UInt32 value)
    {
        CLayer* added = AddLayer(32);
        CGWorld& image = *added->GetImage();
        CGWLocker locker(&image, false);
        const auto size = imageops::SizeOf(image);
        for (long y = 0; y < size.height; ++y)
            std::fill_n(imageops::RowOf<UInt32>(image, y), size.width, value);
        return added;
    }
    // The mask drops the top byte, so the result compares directly with Rgb whatever that byte
    // holds.
    static UInt32 First(CLayer* target)
    {
        CGWLocker locker(target->GetImage(), false);
        return imageops::RowOf<UInt32>(*target->GetImage(), 0)[0] & 0xFFFFFF;
    }

    CAppLayerOperations operations;
};

TEST_F(LayerOperationsTest, AveragingMakesANewLayerOfTheMean)
{
    CLayer* a = ColourLayer(Rgb(10, 100, 200));
    CLayer* b = ColourLayer(Rgb(30, 101, 0));
    // The new layer belongs to the caller.
    std::unique_ptr<CLayer> average(operations.Average({ a, b }));
    ASSERT_NE(average, nullptr);
    // Green is (100 + 101) / 2 = 100.5, cut to 100.
    EXPECT_EQ(First(average.get()), Rgb(20, 100, 100));
    EXPECT_EQ(First(a), Rgb(10, 100, 200)) << "the sources stay";
    EXPECT_EQ(quorvex_test::FailureOf([&] { delete operations.Average({}); }), paramErr);
}

TEST_F(LayerOperationsTest, SubtractionTakesTheBackgroundFromEachLayerInPlace)
{
    CLayer* image = ColourLayer(Rgb(100, 150, 200));
    CLayer* background = ColourLayer(Rgb(10, 20, 250));
    background->SetLayerType(kSubtractBackgroundLayer);
    EXPECT_EQ(operations.Subtract(Manager(), { image }, background, true, true), noErr);
    // Blue would be 200 - 250, and stops at 0 instead of wrapping round.
    EXPECT_EQ(First(image), Rgb(90, 130, 0));
    EXPECT_EQ(First(background), Rgb(10, 20, 250));

    EXPECT_EQ(operations.Subtract(Manager(), { image }, nullptr, true, true), paramErr);
    EXPECT_EQ(operations.Subtract(nullptr, { image }, background, true, true), paramErr);
    EXPECT_EQ(operations.Subtract(Manager(), {}, background, true, true), paramErr);
    // Had a refused call still subtracted, this would be 80, 110, 0.
    EXPECT_EQ(First(image), Rgb(90, 130, 0));
}

} // namespace
