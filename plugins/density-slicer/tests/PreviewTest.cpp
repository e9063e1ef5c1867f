// The density slicing preview as the screen shows it: the pixels inside the ranges tinted about half and half
// over the image, or opaque once the check box is off, the others as the layer shows them; the picture is kept as
// a PNG file beside the test's home for a look.

#include "CDSPreview.h"
#include "CDensitySliceDlg.h"
#include "SliceModuleFixture.h"
#include "shared/analysis/CGWorldSlicer.h"

#include "support/ScreenPictures.h"
#include "views/CWindow.h"
#include "views/RedrawPane.h"

#include <gtest/gtest.h>
#include <png.h>

using slice_test::kBase;
using slice_test::SliceModuleFixture;

namespace {

struct Shown {
    int r, g, b;
};

class PreviewTest : public SliceModuleFixture {
protected:
    void TearDown() override
    {
        dialog.reset();
        SliceModuleFixture::TearDown();
    }
    // The preview drawn on the screen, written to name.png in the test's home.
    quorvex_test::Picture Draw(const char* name)
    {
        CDSPreview* preview = dialog->GetPreview();
        ::RedrawPane(preview);
        const LongRect frame { 0, 0, 256, 256 };
        Rect global;
        preview->FrameToGlobalR(&frame, &global);
        quorvex_test::Picture picture = quorvex_test::ScreenPicture(global);
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(picture.width);
        image.height = png_uint_32(picture.height);
        image.format = PNG_FORMAT_RGB;
        const std::string path = quorvex_test::TestHome().MakeFolder("previews") + "/" + name + ".png";
        EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr)) << path;
        return picture;
    }
    static Shown At(const quorvex_test::Picture& picture, int h, int v)
    {
        const size_t at = (size_t(v) * size_t(picture.width) + size_t(h)) * 3;
        return { picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2] };
    }

    std::unique_ptr<CDensitySliceDlg> dialog;
};

TEST_F(PreviewTest, InsideTheRangesTheTintBlendsOrCovers)
{
    // Left half level 55, right half level 235 (stored 255 - level).
    std::vector<UInt8> values;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            values.push_back(UInt8(x < width / 2 ? 200 : 20));
    AddLayer<UInt8>("halves", 8, values);
    dialog = std::make_unique<CDensitySliceDlg>(kBase, document->document.get(), document->document.get());
    dialog->GetWindow()->Select();
    dialog->GetSlicer()->SetGreyRange(128 * 257, 255 * 257);
    const RGBColor yellow { 0xFFFF, 0xFFFF, 0 };
    dialog->GetSlicer()->SetTint(&yellow);

    const quorvex_test::Picture blended = Draw("blended");
    ASSERT_EQ(blended.width, 256);
    const Shown dark = At(blended, 64, 128), tinted = At(blended, 192, 128);
    EXPECT_EQ(dark.r, 55);
    EXPECT_EQ(dark.b, 55);
    EXPECT_NEAR(tinted.r, (235 + 255) / 2, 2);
    EXPECT_NEAR(tinted.b, 235 / 2, 2);

    dialog->SetControlValue(kOverlayItem, 0);
    dialog->DoCommand(kBase + kOverlayCommand);
    const quorvex_test::Picture opaque = Draw("opaque");
    const Shown covered = At(opaque, 192, 128);
    EXPECT_EQ(covered.r, 255);
    EXPECT_EQ(covered.g, 255);
    EXPECT_EQ(covered.b, 0);
    EXPECT_EQ(At(opaque, 64, 128).r, 55);
    // Above and below the fitted image the pane is erased.
    EXPECT_EQ(At(opaque, 128, 2).r, 255);
    EXPECT_EQ(At(opaque, 128, 2).b, 255);
}

// A deep image's scaled copy keeps its values: the preview slices them, not the 8-bit display.
TEST_F(PreviewTest, ADeepLayersPreviewSlicesItsValues)
{
    std::vector<UInt16> values;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            values.push_back(UInt16(x < width / 2 ? 1000 : 3000));
    AddLayer<UInt16>("deep halves", 128 + 12, values);
    dialog = std::make_unique<CDensitySliceDlg>(kBase, document->document.get(), document->document.get());
    dialog->GetWindow()->Select();
    dialog->SetControlValue(kOverlayItem, 0);
    dialog->DoCommand(kBase + kOverlayCommand);
    const RGBColor red { 0xFFFF, 0, 0 };
    dialog->GetSlicer()->SetTint(&red);
    dialog->GetSlicer()->SetRedRange(900, 1100);
    const quorvex_test::Picture shown = Draw("deep");
    const Shown left = At(shown, 64, 128), right = At(shown, 192, 128);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.g, 0);
    EXPECT_EQ(right.r, right.g) << "a grey, not tinted";
}

} // namespace
