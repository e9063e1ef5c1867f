// The reader against files tifffile and struct wrote (tiff_fixtures.py): every layout it takes, in both byte
// orders, gives the values numpy holds; what it refuses gives its error before any layer is made.

#include "TiffTestSupport.h"

#include "TiffFormatGlobals.h"

#include "foundation/CTimeStamp.h"
#include "image/CCalibration.h"

#include <fstream>
#include <sstream>

namespace {

using namespace tiff_test;

const std::string& Fixtures()
{
    static const std::string folder = [] {
        std::string made = quorvex_test::TestHome().MakeFolder("tiff-fixtures");
        std::string output = files_test::RunPython(quorvex_test::TestDataPath("tiff_fixtures.py"), "'" + made + "'");
        EXPECT_EQ(output, "");
        return made;
    }();
    return folder;
}

struct Page {
    int width = 0, height = 0, depth = 0;
    std::string name;
    std::vector<UInt16> values;
};

struct Expected {
    long error = 0;
    std::vector<Page> pages;
};

Expected ExpectedOf(const std::string& name)
{
    Expected expected;
    std::ifstream in(Fixtures() + "/" + name + ".expect");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "error") {
            words >> expected.error;
        } else if (kind == "page") {
            Page page;
            int index;
            words >> index >> page.width >> page.height >> page.depth;
            std::getline(words >> std::ws, page.name);
            auto bytes = files_test::ReadBytes(Fixtures() + "/" + name + "." + std::to_string(index) + ".raw");
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                page.values.push_back(UInt16(bytes[i] | (bytes[i + 1] << 8)));
            expected.pages.push_back(page);
        }
    }
    return expected;
}

TEST(TiffRead, EveryLayoutGivesTheValuesNumpyHolds)
{
    for (const char* name : { "grey8_mm", "grey8_white", "grey16_ii", "grey16_mm", "grey12_max", "palette8",
             "rgb_chunky", "rgb_planar", "bits1_mm", "bits4_ii", "packed12_odd", "rgb15_ii", "loop", "name4",
             "strips_apart", "high_offsets", "deep_short_strip", "rgb_short_strip", "unsigned16_said" }) {
        SCOPED_TRACE(name);
        Expected expected = ExpectedOf(name);
        ASSERT_FALSE(expected.pages.empty());
        OpenedTiff opened;
        ASSERT_EQ(image_test::ErrorOf([&] { opened = OpenTiff(Fixtures(), std::string(name) + ".tif"); }), 0);
        std::vector<CLayer*> layers = opened.Layers();
        ASSERT_EQ(layers.size(), expected.pages.size());
        for (size_t n = 0; n < layers.size(); ++n) {
            SCOPED_TRACE(n);
            const Page& page = expected.pages[n];
            CFileImageInfo info;
            opened.file->GetImageInfo(&info, int(n));
            EXPECT_EQ(info.depth, page.depth);
            EXPECT_EQ(LayerName(layers[n]), page.name);
            EXPECT_EQ(LayerValues(layers[n]), page.values);
        }
    }
}

// A layer read when first needed takes the block of the layer let go before it: every value is its page's.
TEST(TiffRead, APageReadIntoTheBlockOfTheLayerBeforeHoldsOnlyItsOwnValues)
{
    Expected expected = ExpectedOf("rgb_large");
    ASSERT_EQ(expected.pages.size(), 2u);
    CTiffFormat filter;
    OpenedTiff opened;
    ASSERT_EQ(image_test::ErrorOf([&] { opened = OpenTiff(Fixtures(), "rgb_large.tif", &filter, false); }), 0);
    std::vector<CLayer*> layers = opened.Layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1]->GetImage(), nullptr) << "not read yet";
    EXPECT_EQ(LayerValues(layers[0]), expected.pages[0].values);
    opened.document->Manager()->DeleteLayer(layers[0]);
    EXPECT_EQ(LayerValues(layers[1]), expected.pages[1].values);
}

// Refused when the file is opened, also when the pixels are left to be read when first needed: a damaged strip
// table is found from the directory, not by a read that would leave a blank layer.
TEST(TiffRead, RefusedFilesGiveTheirErrorAndNoLayer)
{
    CTiffFormat filter;
    for (const char* name :
        { "rgba", "grey8_alpha", "grey16_alpha", "signed16", "float16", "second_deflated", "samples4_onebits", "lzw",
            "rgb16", "rows0", "strip_beyond", "count_beyond", "values_beyond", "too_few_strips", "offsets_at_zero" }) {
        SCOPED_TRACE(name);
        Expected expected = ExpectedOf(name);
        ASSERT_NE(expected.error, 0);
        for (bool loadNow : { true, false }) {
            OpenedTiff opened;
            EXPECT_EQ(image_test::ErrorOf(
                          [&] { opened = OpenTiff(Fixtures(), std::string(name) + ".tif", &filter, loadNow); }),
                expected.error)
                << (loadNow ? "read at once" : "deferred");
            EXPECT_FALSE(opened.document);
        }
    }
}

// The document's calibration: square pixels of size in unit code unit.
void ExpectCalibration(const OpenedTiff& opened, double size, short unit)
{
    CCalibration* calibration = opened.document->calibration.get();
    ASSERT_TRUE(calibration->IsCalibrated());
    double x = 0, y = 0;
    calibration->GetCalibration(&x, &y);
    EXPECT_DOUBLE_EQ(x, size);
    EXPECT_DOUBLE_EQ(y, size);
    EXPECT_EQ(calibration->GetUnits(), unit);
}

TEST(TiffRead, ResolutionInCentimetresGivesMicrons)
{
    ExpectCalibration(OpenTiff(Fixtures(), "grey8_mm.tif"), 0.5, 1);
}

// A deep image is shown over the window its file stores; without one, from its lowest to its highest value that is
// neither 0 nor saturated (a camera's few thousands in 16-bit samples are not shown black); over its whole range
// when it has a single such value.
TEST(TiffRead, ADeepImageIsShownOverItsStoredWindowOrElseOverItsValues)
{
    const struct {
        const char* name;
        long low, high;
    } cases[] = {
        { "imagej_um", 100, 4000 },
        { "camera16", 200, 3000 },
        { "flat16", 0, 65535 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedTiff opened = OpenTiff(Fixtures(), std::string(c.name) + ".tif");
        ASSERT_FALSE(opened.Layers().empty());
        for (CLayer* layer : opened.Layers()) {
            CLayerLocker pass(layer, false);
            auto* deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
            ASSERT_NE(deep, nullptr);
            // Below the window black (index 255), above it white (0), and half way grey.
            EXPECT_EQ(deep->GetDeepLUTValue(c.low), 255);
            EXPECT_EQ(deep->GetDeepLUTValue(c.high), 0);
            if (c.low > 0) {
                EXPECT_EQ(deep->GetDeepLUTValue(c.low - 1), 255);
                EXPECT_EQ(deep->GetDeepLUTValue(c.high + 1), 0);
            }
            EXPECT_NEAR(deep->GetDeepLUTValue((c.low + c.high) / 2), 127, 1);
        }
    }
}

// ImageJ gives the unit of its stacks only in its description: the pixels take the size in that unit, and a TIFF
// saved from them gives tifffile the size in centimetres.
TEST(TiffRead, AnImageJStackTakesTheUnitOfItsDescription)
{
    const struct {
        const char* name;
        short unit;
    } cases[] = {
        { "imagej_um", 1 },
        { "imagej_micron", 1 },
        { "imagej_mu", 1 },
        { "imagej_nm", 3 },
        { "imagej_mm", 4 },
        { "imagej_cm", 5 },
        { "imagej_other", 15 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedTiff opened = OpenTiff(Fixtures(), std::string(c.name) + ".tif");
        ASSERT_EQ(opened.Layers().size(), 3u);
        ExpectCalibration(opened, 0.25, c.unit);
    }
    OpenedTiff opened = OpenTiff(Fixtures(), "imagej_um.tif");
    // Its frame interval: each layer's time a quarter of a second after the one before.
    std::vector<CLayer*> frames = opened.Layers();
    for (size_t n = 0; n < frames.size(); ++n) {
        SInt64 after = -1;
        frames[n]->GetTimeStamp()->GetRelativeMicroseconds(after, *frames[0]->GetTimeStamp());
        EXPECT_EQ(after, SInt64(n) * 250000) << n;
    }
    const std::string folder = files_test::TestFolder();
    SaveTiff(*opened.document, folder, "saved.tif");
    TiffCheck check = CheckWithTifffile(folder, "saved.tif");
    ASSERT_EQ(check.pages.size(), 3u) << check.output;
    for (const auto& page : check.pages) {
        EXPECT_EQ(page.at("unit"), "3") << check.output;
        const std::string xres = page.at("xres");
        const double perCentimetre
            = std::stod(xres.substr(0, xres.find('/'))) / std::stod(xres.substr(xres.find('/') + 1));
        EXPECT_NEAR(1e4 / perCentimetre, 0.25, 1e-9) << "microns a pixel, as tifffile reads them";
    }
}

TEST(TiffRead, PaletteSetsTheLayersColours)
{
    OpenedTiff opened = OpenTiff(Fixtures(), "palette8.tif");
    CLayer* layer = opened.Layers().at(0);
    auto map = files_test::ReadBytes(Fixtures() + "/palette8.colormap");
    CLayerLocker pass(layer, false);
    CTabHandle colours = layer->GetImage()->GetColours();
    ASSERT_TRUE(colours);
    ASSERT_EQ((**colours).ctSize, 255);
    auto entry = [&](int i) { return UInt16(map[2 * i] | (map[2 * i + 1] << 8)); };
    for (int i : { 0, 1, 77, 255 }) {
        EXPECT_EQ((**colours).ctTable[i].rgb.red, entry(i));
        EXPECT_EQ((**colours).ctTable[i].rgb.green, entry(256 + i));
        EXPECT_EQ((**colours).ctTable[i].rgb.blue, entry(512 + i));
    }
}

TEST(TiffRead, OtherFilesAreNotValidWithoutAnError)
{
    const std::string folder = files_test::TestFolder();
    for (const std::string& bytes :
        { std::string("IM\x2a\0\x08\0\0\0", 8), std::string("II\x2b\0\x08\0\0\0", 8), std::string("II") }) {
        files_test::WriteBytes(folder + "/other.tif", bytes.data(), bytes.size());
        CTiffImageDataFile file;
        file.OpenDataLoad(SpecOf(folder, "other.tif"));
        file.ReadFileHeader();
        EXPECT_FALSE(file.ValidFile());
    }
}

} // namespace
