// The publication TIFF: one page of 8-bit RGB a layer, holding the layer as the document shows it.

#include "TiffTestSupport.h"

#include "MTIFFPubFileFilter.h"
#include "MTIFFPubImageDataFile.h"

namespace {

using namespace tiff_test;

TEST(TiffPublication, EachLayerIsOneRgbPageAsShown)
{
    const std::string folder = files_test::TestFolder();
    liff_test::Document document(nullptr, 21, 9);
    CLayer* grey = AddLayer(document, 0x88, "grey", 1);
    CLayer* colour = AddLayer(document, 32, "colour", 2);
    AddLayer(document, 12, "deep", 3);
    MTIFFPubFileFilter filter;
    SaveTiff<MTIFFPubImageDataFile>(document, folder, "publication.tif", &filter);

    EXPECT_EQ(TiffInfo(folder + "/publication.tif").find("Warning"), std::string::npos);
    TiffCheck check = CheckWithTifffile(folder, "publication.tif");
    ASSERT_EQ(check.pages.size(), 3u) << check.output;
    for (auto& page : check.pages) {
        EXPECT_EQ(page["shape"], "9x21x3");
        EXPECT_EQ(page["photometric"], "2");
        EXPECT_EQ(page["bits"], "8,8,8");
    }
    // Grey 0 is white: each value v shows as 255 - v in all three samples.
    std::vector<UInt16> shown;
    for (UInt16 value : LayerValues(grey))
        shown.insert(shown.end(), 3, UInt16(255 - value));
    EXPECT_EQ(check.Pixels(folder, 0), shown);
    EXPECT_EQ(check.Pixels(folder, 1), LayerValues(colour));
}

} // namespace
