/*
 * Runs the PICT, PICS and JPEG filters through the file manager and checks pixels, layer counts,
 * names and error numbers. Inputs are computed patterns, either painted into layers of a document
 * or written as PPM and converted by netpbm, ImageMagick or cjpeg. Both sides of a comparison are
 * brought to the Rgb form: ParsePpm makes it from what a command prints, PixelsOf from a layer.
 * ErrorOf turns a failure into its number, 0 meaning that none was raised. Tests skip when a tool
 * they ask HaveTool for is missing.
 */
#include "CJPEGFileFilter.h"
#include "CPicsFileFilter.h"
#include "CPicsImageDataFile.h"
#include "CPictFormat.h"
#include "JpegPixels.h"
#include "PictFormatGlobals.h"

#include "files/tests/FormatPlugInTestSupport.h"

#include "documents/CBenchMainDocument.h"
#include "files/CFileFilterManager.h"
#include "foundation/AlertFunctions.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "support/ExternalTools.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Processes.h"
#include "toolbox/ui/Navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using files_test::ErrorOf;
using files_test::SpecOf;

// Equal to kPictResourceBase, which gRB starts with; SetUp hands both to SetUpFor.
constexpr short kBase = 23500;

// An RGB image as netpbm keeps it: width, height and 0x00RRGGBB pixels row after row.
struct Rgb {
    // Both stay 0 in the image ParsePpm gives for bad input, so a command that printed nothing
    // cannot match a real layer.
    long width = 0, height = 0;
    // Holds width x height entries; the pixel at (x, y) is entry y * width + x.
    std::vector<UInt32> pixels;
    bool operator==(const Rgb&) const = default;
};

// The size and the first pixels that differ from nothing in particular: enough to see what went wrong.
void PrintTo(const Rgb& image, std::ostream* out)
{
    *out << image.width << " x " << image.height << std::hex;
    // Six pixels at most, so that a failed comparison of a large image stays readable.
    for (size_t n = 0; n < image.pixels.size() && n < 6; ++n)
        *out << " " << image.pixels[n];
    *out << std::dec;
}

// A colour that depends on the place and the seed, each component wrapped to 8 bits. Pattern(1, 2,
// 1) has red 9 + 40 = 49, green 26 + 1 = 27 and blue 2 + 7 = 9; at x = 30 with seed 0, red is 270
// & 0xFF = 14. Green moves by one with each seed, so two seeds give the same image only when they
// are a multiple of 256 apart.
UInt32 Pattern(long x, long y, int seed)
{
    return toolbox::Pixel32(UInt32(x * 9 + seed * 40) & 0xFF, UInt32(y * 13 + seed) & 0xFF, UInt32(x * y + 7) & 0xFF);
}

// A binary PPM of 8-bit samples.
std::string PpmBytes(const Rgb& image)
{
    std::string bytes = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    // Three bytes a pixel with no padding between rows, the order in which ParsePpm reads them
    // back.
    for (UInt32 pixel : image.pixels)
        bytes += { char(toolbox::Red32(pixel)), char(toolbox::Green32(pixel)), char(toolbox::Blue32(pixel)) };
    return bytes;
}

// The image of a binary PPM (what ImageMagick and djpeg write); empty when it is not one.
Rgb ParsePpm(const std::string& bytes)
{
    std::istringstream in(bytes);
    std::string magic;
    int most = 0;
    Rgb image;
    in >> magic >> image.width >> image.height >> most;
    // Exactly one whitespace byte parts the header from the samples. Skipping more would swallow a
    // first sample whose value happens to be that of a space or a newline.
    in.get();
    if (magic != "P6" || most != 255 || image.width < 1 || image.height < 1)
        return {};
    // A read past the end leaves the stream failed, and the return below then gives an empty image
    // instead of one padded with black.
    for (long n = 0; n < image.width * image.height; ++n) {
        unsigned char rgb[3] = {};
        in.read(reinterpret_cast<char*>(rgb), 3);
        image.pixels.push_back(toolbox::Pixel32(rgb[0], rgb[1], rgb[2]));
    }
    return in ? image : Rgb();
}

// Calls visit(image, x, y) for every pixel of the layer's image, row after row; gives the image's width and height.
template <typename Visit> std::pair<long, long> VisitPixels(CLayer* layer, Visit visit)
{
    // The layer is locked before its image is asked for, and both locks last until the final
    // visit, so a visitor may use the image's base address. They are released in reverse order,
    // the image first.
    CLayerLocker pass(layer, false);
    CGWorld* image = layer->GetImage();
    CGWLocker lock(image, false);
    Rect bounds;
    image->GetSize(&bounds);
    for (long y = 0; y < bounds.bottom - bounds.top; ++y)
        for (long x = 0; x < bounds.right - bounds.left; ++x)
            visit(image, x, y);
    return { bounds.right - bounds.left, bounds.bottom - bounds.top };
}

// Works at any depth GetColourValueOfPixel answers for, and takes only the three colour
// components; what a 32-bit pixel holds above them is left to PixelsWithTopBits.
Rgb PixelsOf(CLayer* layer)
{
    Rgb rgb;
    std::tie(rgb.width, rgb.height) = VisitPixels(layer, [&](CGWorld* image, long x, long y) {
        // 32-bit pixels give their 8-bit components, colour tables 16-bit ones.
        const RGBColor colour = image->GetColourValueOfPixel(x, y);
        // A component of 0x7878 from a colour table becomes 0x78, while 0x78 from a 32-bit pixel
        // is kept as it is.
        const int shift = image->GetDepth() == 32 ? 0 : 8;
        rgb.pixels.push_back(toolbox::Pixel32(colour.red >> shift, colour.green >> shift, colour.blue >> shift));
    });
    return rgb;
}

// How many 32-bit pixels of the layer have bits set above their components.
long PixelsWithTopBits(CLayer* layer)
{
    long count = 0;
    VisitPixels(layer, [&](CGWorld* image, long x, long y) {
        const auto* row = reinterpret_cast<const UInt8*>(image->GetBaseAddress()) + y * image->GetRowBytes();
        // The raw word is looked at, since PixelsOf would not show a filler byte left by the
        // decoder. Four bytes a pixel are assumed, so this is for 32-bit layers only.
        count += (toolbox::LoadPixel32(row + 4 * x) & ~toolbox::ComponentsMask(32)) != 0;
    });
    return count;
}

std::string NameOf(const CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so a command started next finds
    // the whole file. Binary mode keeps sample bytes that look like line ends.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path)
{
    // A file that is not there reads as an empty string, which the size checks in the tests catch.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Registers new filters for each test and keeps plain pointers to them, which it does not delete.
// The document is made by the first AddLayer, so tests that only open files have none.
class PictFormatTest : public files_test::FormatPlugInTest {
protected:
    static void SetUpTestSuite() { OpenResources("../PictFormat.r", "../../../core/resources"); }

    void SetUp() override
    {
        SetUpFor(gRB, kBase);
        pict = new CPictFormat;
        pict->RegisterFileFilter();
        pics = new CPicsFileFilter;
        pics->RegisterFileFilter();
        jpeg = new CJPEGFileFilter;
        jpeg->RegisterFileFilter();
    }
    void TearDown() override
    {
        // The manager is told to let go of the document while both still exist; only then is the
        // document destroyed, and the base class torn down last.
        if (document)
            manager->DetachFile(document.get());
        document.reset();
        FormatPlugInTest::TearDown();
    }

    // A 32-bit layer filled with the pattern of the seed, below the layers there are.
    CLayer* AddLayer(short width, short height, int seed)
    {
        // The first layer's size becomes the document's size.
        if (!document)
            document = std::make_unique<CBenchMainDocument>(nullptr, width, height, nullptr);
        CLayerManager* layers = document->GetLayerManager();
        auto* layer = new CLayer(layers, kImageLayer, 32);
        layers->AddLayer(layer);
        // The index equal to the layer count is the bottom place, so the layer added first stays
        // on top: adding seeds 1, 2 and 3 leaves seed 1 as the top layer.
        layers->GetLayerList()->MoveItemToIndex(layers->GetLayerPosition(layer), layers->CountLayers());
        CLayerLocker pass(layer, true);
        CGWorld* image = layer->GetImage();
        CGWLocker lock(image, false);
        // Rows are stepped by GetRowBytes and not by 4 * width, as a row may be longer than its
        // pixels.
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                toolbox::StorePixel32(image->GetBaseAddress() + y * image->GetRowBytes() + 4 * x, Pattern(x, y, seed));
        return layer;
    }

    long SaveAs(CFileFilter* filter, const std::string& name) { return SaveAs(document.get(), filter, name); }
    long SaveAs(CBenchMainDocument* saved, CFileFilter* filter, const std::string& name)
    {
        // The filter reaches DoSaveAs only through this selection, so it has to be made first.
        manager->SelectAFileType(filter->GetFileType());
        return ErrorOf([&] { manager->DoSaveAs(saved, SpecOf(folder, name)); });
    }

    static Rgb Patterned(long width, long height, int seed)
    {
        Rgb image { width, height, {} };
        // The same function and row order as AddLayer, so the result equals PixelsOf of a layer
        // with that size and seed.
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                image.pixels.push_back(Pattern(x, y, seed));
        return image;
    }

    CPictFormat* pict = nullptr;
    CPicsFileFilter* pics = nullptr;
    CJPEGFileFilter* jpeg = nullptr;
    std::unique_ptr<CBenchMainDocument> document;
};

TEST_F(PictFormatTest, APictOfNetpbmOpensAsOneLayerOfItsPixels)
{
    if (!quorvex_test::HaveTool("ppmtopict"))
        GTEST_SKIP() << "netpbm is missing";
    // ppmtopict writes pictures of at most 256 colours.
    Rgb image { 37, 21, {} };
    // The remainders by 3, 5 and 7 repeat together after 105 pixels, so the 777 pixels hold 105
    // colours, within the limit, and the picture can be compared exactly.
    for (long n = 0; n < 37 * 21; ++n)
        image.pixels.push_back(toolbox::Pixel32(UInt32(n % 3) * 120, UInt32(n % 5) * 60, UInt32(n % 7) * 40));
    WriteFile(Path("in.ppm"), PpmBytes(image));
    quorvex_test::CommandOutput("ppmtopict '" + Path("in.ppm") + "' > '" + Path("netpbm.pict") + "' 2>/dev/null");
    CLayerManager* read = Open("netpbm.pict");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 1);
    EXPECT_EQ(PixelsOf(read->GetTopLayer()), image);
    EXPECT_EQ(NameOf(read->GetTopLayer()), "netpbm.pict");
}

TEST_F(PictFormatTest, OnlyTheTopLayerIsSavedAndImageMagickReadsIt)
{
    if (!quorvex_test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick is missing";
    AddLayer(40, 30, 1);
    AddLayer(40, 30, 2);
    AddLayer(40, 30, 3);
    // Far longer than the picture to come, whose 40 x 30 pixels take 4800 bytes even at four bytes
    // each, so leftovers of the old file would show in the length.
    WriteFile(Path("saved.pict"), std::string(200000, 'x'));
    ASSERT_EQ(SaveAs(pict, "saved.pict"), 0);
    const std::string bytes = ReadFile(Path("saved.pict"));
    // 522 bytes are the 512-byte header, a two-byte size and the eight bytes of the frame; there
    // must be picture data after them.
    ASSERT_GT(bytes.size(), 522u);
    EXPECT_LT(bytes.size(), 200000u) << "the older, longer file is cut off";
    EXPECT_EQ(bytes.substr(0, 512), std::string(512, '\0'));
    const Rgb magick
        = ParsePpm(quorvex_test::CommandOutput("convert 'pict:" + Path("saved.pict") + "' ppm:- 2>/dev/null"));
    EXPECT_EQ(magick, PixelsOf(document->GetLayerManager()->GetTopLayer()));
    // Seed 1 was added first and is the top layer. Comparing with the computed pattern as well
    // shows that saving did not alter the layer itself.
    EXPECT_EQ(magick, Patterned(40, 30, 1));

    CLayerManager* read = Open("saved.pict");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 1);
    EXPECT_EQ(PixelsOf(read->GetTopLayer()), Patterned(40, 30, 1));
}

TEST_F(PictFormatTest, PictFramesOutsideOneTo4095AndDamagedPicturesDoNotOpen)
{
    struct Case {
        const char* name;
        short bottom, right; // the frame from (0, 0)
        size_t bytes; // the file's length
        long error; // what opening it fails with
    };
    // The first four are turned away before a filter takes them: an empty frame, a side above 4095
    // in either direction, and a file that ends inside its frame. The last has an acceptable
    // frame, so it is taken and then fails as damaged.
    const std::vector<Case> cases = {
        { "empty.pict", 0, 0, 600, kErrNoFilterCanOpen }, { "wide.pict", 10, 5000, 600, kErrNoFilterCanOpen },
        { "tall.pict", 4096, 10, 600, kErrNoFilterCanOpen }, { "short.pict", 10, 10, 515, kErrNoFilterCanOpen },
        { "frame-only.pict", 10, 10, 522, kErrBadImageBlock }, // a frame and no picture data
    };
    for (const Case& c : cases) {
        std::string bytes(c.bytes, '\x7f');
        std::fill(bytes.begin(), bytes.begin() + 512, '\0');
        // The 515-byte file must be left alone: replacing ten bytes at 512 would lengthen it to
        // 522 and spoil the case.
        if (c.bytes >= 522) {
            // A zero size word, then top, left, bottom and right, high byte first: a right edge of
            // 5000 is 0x1388, stored as 0x13 0x88.
            const unsigned char frame[10]
                = { 0, 0, 0, 0, 0, 0, UInt8(c.bottom >> 8), UInt8(c.bottom), UInt8(c.right >> 8), UInt8(c.right) };
            bytes.replace(512, 10, reinterpret_cast<const char*>(frame), 10);
        }
        WriteFile(Path(c.name), bytes);
        // The count of documents made must be the same afterwards, as a failed open may not leave
        // a half-read document behind.
        const size_t before = manager->made.size();
        const long error = ErrorOf([&] { manager->DoOpen(Spec(c.name)); });
        EXPECT_EQ(manager->made.size(), before) << c.name << " opened";
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// Pictures that other programs wrote, cut inside their pixel data or just before their end opcode: the
// picture stops before its end and the file fails as damaged, not as a blank layer.
TEST_F(PictFormatTest, APictCutBeforeItsEndDoesNotOpen)
{
    if (!quorvex_test::HaveTool("convert") || !quorvex_test::HaveTool("ppmtopict"))
        GTEST_SKIP() << "ImageMagick or netpbm is missing";
    WriteFile(Path("in.ppm"), PpmBytes(Patterned(64, 40, 3)));
    quorvex_test::CommandOutput("convert '" + Path("in.ppm") + "' 'pict:" + Path("magick.pict") + "' 2>/dev/null");
    // The pattern has more colours than ppmtopict takes, so it is reduced to 200 first.
    quorvex_test::CommandOutput("ppmquant 200 '" + Path("in.ppm") + "' 2>/dev/null | ppmtopict > '"
        + Path("netpbm.pict") + "' 2>/dev/null");
    for (const char* maker : { "magick.pict", "netpbm.pict" }) {
        const std::string whole = ReadFile(Path(maker));
        // With more than 2000 bytes, the cut at half lies past 1000, so it differs from the cut at
        // 600 and both fall beyond the 522 bytes that end with the frame.
        ASSERT_GT(whole.size(), 2000u) << maker;
        // The whole file must open first, or the failures below would say nothing about the cuts.
        CLayerManager* read = Open(maker);
        ASSERT_NE(read, nullptr) << maker << " whole";
        for (const size_t cut : { size_t(600), whole.size() / 2, whole.size() - 2 }) {
            const std::string name = "cut-" + std::to_string(cut) + "-" + maker;
            WriteFile(Path(name), whole.substr(0, cut));
            const size_t before = manager->made.size();
            EXPECT_EQ(ErrorOf([&] { manager->DoOpen(Spec(name)); }), kErrBadImageBlock) << name;
            EXPECT_EQ(manager->made.size(), before) << name << " opened";
        }
    }
}

TEST_F(PictFormatTest, PicsOf499And500PicturesRoundTripAndOneMoreIsRefused)
{
    // 500 is kMostPicsPictures, the last count allowed, and 499 the one below it.
    for (int count : { 499, 500 }) {
        // Without a new document the second round would add its 500 layers to the 499 already
        // there.
        if (document)
            manager->DetachFile(document.get());
        document.reset();
        for (int n = 0; n < count; ++n)
            AddLayer(6, 4, n);
        const std::string name = "stack" + std::to_string(count) + ".pics";
        ASSERT_EQ(SaveAs(pics, name), 0) << count;
        CLayerManager* read = Open(name);
        ASSERT_NE(read, nullptr) << count;
        ASSERT_EQ(read->CountLayers(), count);
        CLayerManager* saved = document->GetLayerManager();
        // The first two layers and the last have seeds 0, 1 and count - 1, whose patterns all
        // differ, so a reversed or shifted order shows.
        for (long n : { 1L, 2L, long(count) })
            EXPECT_EQ(PixelsOf(read->GetNthLayer(n)), PixelsOf(saved->GetNthLayer(n))) << count << " layer " << n;
    }
    // The document still holds the 500 layers of the last round, so one more goes just past the
    // limit.
    AddLayer(6, 4, 1);
    ASSERT_EQ(document->GetLayerManager()->CountLayers(), 501);
    EXPECT_EQ(SaveAs(pics, "toomany.pics"), kErrNoImagesInFile);
}

TEST_F(PictFormatTest, APictureNumberOutsideThePicsFileIsRefused)
{
    AddLayer(6, 4, 1);
    ASSERT_EQ(SaveAs(pics, "one.pics"), 0);
    // The file object is used directly, without the manager, in the order a load takes: open,
    // header, validity, start of reading.
    CPicsImageDataFile file(pics);
    file.OpenDataLoad(Spec("one.pics"));
    file.ReadFileHeader();
    ASSERT_TRUE(file.ValidFile());
    file.StartRead(nullptr);
    // Pictures are numbered from 0, so with one in the file these are the nearest numbers on
    // either side. KillPicture runs only if a picture is returned after all, which it then
    // disposes of.
    for (int index : { -1, 1 })
        EXPECT_EQ(ErrorOf([&] { KillPicture(file.GetPICTResource(index)); }), kErrNoImagesInFile) << index;
}

TEST_F(PictFormatTest, ACjpegFileOpensAsOne32BitLayerOfDjpegsPixels)
{
    if (!quorvex_test::HaveTool("cjpeg") || !quorvex_test::HaveTool("djpeg"))
        GTEST_SKIP() << "libjpeg-turbo-progs is missing";
    // Neither side is a round number for the decoder: 123 pixels are 30 groups of four and 3 left
    // over in ClearTopBytes, and 45 rows are no multiple of kRowsAtOnce.
    WriteFile(Path("in.ppm"), PpmBytes(Patterned(123, 45, 5)));
    for (const char* options : { "-quality 85", "-quality 60 -progressive", "-grayscale" }) {
        SCOPED_TRACE(options);
        quorvex_test::CommandOutput(
            std::string("cjpeg ") + options + " '" + Path("in.ppm") + "' > '" + Path("photo.jpg") + "'");
        // djpeg writes a greyscale image as PGM; convert makes it the PPM that ParsePpm takes.
        const Rgb decoded
            = ParsePpm(quorvex_test::CommandOutput("djpeg -pnm '" + Path("photo.jpg") + "' | convert - ppm:-"));
        CLayerManager* read = Open("photo.jpg");
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->CountLayers(), 1);
        EXPECT_EQ(read->GetTopLayer()->GetImage()->GetDepth(), 32);
        EXPECT_EQ(NameOf(read->GetTopLayer()), "photo.jpg");
        EXPECT_EQ(PixelsOf(read->GetTopLayer()), decoded);
        EXPECT_EQ(PixelsWithTopBits(read->GetTopLayer()), 0);
    }
}

// The largest difference of one component between two images of the same size; -1 when their sizes differ.
int LargestDifference(const Rgb& a, const Rgb& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return -1;
    int largest = 0;
    // The components are made int before subtracting, since an unsigned 3 - 5 would wrap to a huge
    // number.
    for (size_t n = 0; n < a.pixels.size(); ++n)
        for (auto component : { toolbox::Red32, toolbox::Green32, toolbox::Blue32 })
            largest = std::max(largest, std::abs(int(component(a.pixels[n])) - int(component(b.pixels[n]))));
    return largest;
}

// A JPEG's bytes without its Adobe marker segment (APP14).
std::string WithoutAdobeMarker(const std::string& bytes)
{
    const size_t at = bytes.find("\xFF\xEE");
    // Without a marker, or without room for its length, the bytes come back unchanged.
    if (at == std::string::npos || at + 4 > bytes.size())
        return bytes;
    // The length is stored high byte first and counts its own two bytes but not the two of the
    // marker: a length of 14 means 16 bytes are taken out. The casts keep bytes above 0x7F from
    // turning negative.
    const size_t length = size_t(UInt8(bytes[at + 2])) << 8 | UInt8(bytes[at + 3]);
    return bytes.substr(0, at) + bytes.substr(at + 2 + length);
}

TEST_F(PictFormatTest, CmykJpegsOpenAsTheColourImageMagickMakesOfThem)
{
    if (!quorvex_test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick is missing";
    WriteFile(Path("in.ppm"), PpmBytes(Patterned(61, 37, 4)));
    // ImageMagick writes CMYK inverted, with an Adobe marker that says so. A file of plain CMYK has no marker:
    // the inks negated are written inverted, then the marker is taken out. ImageMagick reads every CMYK JPEG as
    // inverted, so that file's colour is what it makes of the negated inks.
    quorvex_test::CommandOutput(
        "convert '" + Path("in.ppm") + "' -colorspace CMYK -quality 95 '" + Path("adobe.jpg") + "' 2>/dev/null");
    quorvex_test::CommandOutput("convert '" + Path("in.ppm") + "' -colorspace CMYK -negate -quality 95 '"
        + Path("negated.jpg") + "' 2>/dev/null");
    const std::string negated = ReadFile(Path("negated.jpg"));
    ASSERT_NE(negated.find("Adobe"), std::string::npos);
    // With the marker gone, the decoder takes the samples as plain inks and uses 255 - sample,
    // where for adobe.jpg it uses the sample itself.
    WriteFile(Path("plain.jpg"), WithoutAdobeMarker(negated));
    ASSERT_EQ(ReadFile(Path("plain.jpg")).find("Adobe"), std::string::npos);
    const std::pair<const char*, const char*> cases[] = { { "adobe.jpg", "" }, { "plain.jpg", "-negate" } };
    for (const auto& [name, negate] : cases) {
        SCOPED_TRACE(name);
        const Rgb magick = ParsePpm(quorvex_test::CommandOutput("convert '" + Path(name) + "' " + negate
            + " -colorspace sRGB -depth 8 ppm:- 2>/dev/null"));
        ASSERT_EQ(magick.width, 61);
        CLayerManager* read = Open(name);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->CountLayers(), 1);
        EXPECT_EQ(read->GetTopLayer()->GetImage()->GetDepth(), 32);
        const Rgb pixels = PixelsOf(read->GetTopLayer());
        // Turning inks into colour involves rounding, so a difference of two steps is allowed.
        EXPECT_LE(LargestDifference(pixels, magick), 2);
        // Some component must be brighter than 200. A layer of another size gives -1 and fails
        // here, though it would pass the limit above.
        EXPECT_GT(LargestDifference(pixels, Rgb { 61, 37, std::vector<UInt32>(61 * 37, 0) }), 200) << "not black";
        // The fourth byte of each pixel held the black ink before the conversion in place, so this
        // shows that it was overwritten.
        EXPECT_EQ(PixelsWithTopBits(read->GetTopLayer()), 0);
    }
}

TEST_F(PictFormatTest, AJpegCutShortOrDamagedDoesNotOpen)
{
    if (!quorvex_test::HaveTool("cjpeg"))
        GTEST_SKIP() << "libjpeg-turbo-progs is missing";
    WriteFile(Path("in.ppm"), PpmBytes(Patterned(64, 64, 2)));
    quorvex_test::CommandOutput("cjpeg '" + Path("in.ppm") + "' > '" + Path("whole.jpg") + "'");
    const std::string whole = ReadFile(Path("whole.jpg"));
    ASSERT_GT(whole.size(), 400u);
    // From here the files lose more or less: half the data, all but the first 20 bytes, only the
    // two bytes of the end-of-image marker, everything, and lastly a file that never was a JPEG.
    WriteFile(Path("cut.jpg"), whole.substr(0, whole.size() / 2));
    WriteFile(Path("header.jpg"), whole.substr(0, 20));
    WriteFile(Path("noend.jpg"), whole.substr(0, whole.size() - 2));
    WriteFile(Path("empty.jpg"), "");
    WriteFile(Path("text.jpg"), "not a JPEG at all");
    for (const char* name : { "cut.jpg", "header.jpg", "noend.jpg", "empty.jpg", "text.jpg" }) {
        const size_t before = manager->made.size();
        EXPECT_EQ(ErrorOf([&] { manager->DoOpen(Spec(name)); }), kErrBadImageBlock) << name;
        EXPECT_EQ(manager->made.size(), before) << name << " opened";
    }
    // Handed to the decoder without the check of the scans made when the file is opened, data cut short fail too.
    for (const size_t cut : { whole.size() / 2, whole.size() - 2 }) {
        // DecodeJpeg reads the size without walking the scans, so the failure has to come from
        // libjpeg's warning of an early end, kept in cutShort. Decode looks at it again after
        // jpeg_finish_decompress, for data that ends only after the last row.
        const std::vector<UInt8> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        std::vector<UInt32> pixels(64 * 64);
        EXPECT_EQ(ErrorOf([&] { DecodeJpeg(bytes, reinterpret_cast<UInt8*>(pixels.data()), 4 * 64, 64, 64); }),
            kErrBadImageBlock)
            << cut;
    }
}

// A PICT is an export: a document opened from a JPEG keeps its own file after a PICT export. This program does
// not write JPEG files, so Save cannot write the document into its file: unattended it fails telling why, with
// nothing written anywhere; with a user it asks for a new name and saves the document there, never another
// format's bytes under the JPEG's name.
TEST_F(PictFormatTest, SaveOfADocumentOpenedFromAJpegAsksForANewNameAndNeverRewritesTheJpeg)
{
    if (!quorvex_test::HaveTool("cjpeg"))
        GTEST_SKIP() << "libjpeg-turbo-progs is missing";
    WriteFile(Path("in.ppm"), PpmBytes(Patterned(32, 24, 6)));
    quorvex_test::CommandOutput("cjpeg '" + Path("in.ppm") + "' > '" + Path("photo.jpg") + "'");
    const std::string jpeg = ReadFile(Path("photo.jpg"));
    ASSERT_NE(Open("photo.jpg"), nullptr);
    // The document just opened is the last one the manager made.
    CBenchMainDocument* opened = manager->made.back().get();
    ASSERT_EQ(SaveAs(opened, pict, "frame.pict"), 0);
    ASSERT_NE(opened->GetFile(), nullptr);
    EXPECT_EQ(opened->GetFile()->GetName().View(), "photo.jpg");
    const std::string exported = ReadFile(Path("frame.pict"));
    // Marked as changed, so that the flag tells the two saves apart: it must survive the one that
    // fails and be cleared by the one that succeeds.
    opened->SetChanged(true);
    // In sorted order, to match what names returns.
    const std::vector<std::string> before = { "frame.pict", "in.ppm", "photo.jpg" };
    auto names = [&] {
        std::vector<std::string> listed;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("._", 0) != 0)
                listed.push_back(entry.path().filename().string());
        // A directory is listed in no particular order.
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    {
        toolbox::SetUnattended(true);
        // Ends unattended mode when the block is left, in whatever way, since the second save
        // needs a user.
        ScopeGuard attended([] { toolbox::SetUnattended(false); });
        EXPECT_EQ(ErrorOf([&] { manager->DoSave(opened, MFileSpec()); }), kErrNoFilterCanSave);
        Str255 text;
        GetErrorMsgText(short(gLastError), gLastMessage, text);
        // A Str255 keeps its length in the first byte and its characters after it.
        EXPECT_NE(std::string(reinterpret_cast<const char*>(text + 1), text[0]).find("Save As"), std::string::npos)
            << "the alert tells why and what to do";
    }
    EXPECT_TRUE(opened->GetChanged());
    EXPECT_EQ(opened->GetFile()->GetName().View(), "photo.jpg");
    EXPECT_EQ(ReadFile(Path("photo.jpg")), jpeg);
    EXPECT_EQ(names(), before);

    toolbox::SetNavDefaultLocation(folder);
    // The name and the Return that accepts it are posted beforehand, because DoSave does not come
    // back until its dialog is answered.
    toolbox::PostText("photo copy\r");
    ASSERT_EQ(ErrorOf([&] { manager->DoSave(opened, MFileSpec()); }), 0);
    EXPECT_FALSE(opened->GetChanged());
    // The typed name gets the extension of the program's own format, and the document now belongs
    // to that file.
    EXPECT_EQ(opened->GetFile()->GetName().View(), "photo copy.liff");
    EXPECT_EQ(ReadFile(Path("photo.jpg")), jpeg);
    EXPECT_EQ(ReadFile(Path("frame.pict")), exported);
    // Reopened from disk, to show that the new file really holds the pixels and not only the new
    // name.
    CLayerManager* read = Open("photo copy.liff");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(PixelsOf(read->GetTopLayer()), PixelsOf(opened->GetLayerManager()->GetTopLayer()));
}

TEST_F(PictFormatTest, TheFiltersTellWhatTheyOpenAndSave)
{
    // Never handed to the manager, so it needs no detaching and goes with the scope.
    CBenchMainDocument image(nullptr, 4, 4, nullptr);
    EXPECT_TRUE(pict->CanSave() && pics->CanSave());
    EXPECT_FALSE(jpeg->CanSave());
    EXPECT_TRUE(pict->CanWriteDocument(&image));
    EXPECT_FALSE(jpeg->CanWriteDocument(&image));
    EXPECT_EQ(pict->GetSavedFileType(nullptr), OSType('PICT'));
    EXPECT_EQ(pics->GetSavedFileType(nullptr), OSType('PICS'));
    EXPECT_EQ(jpeg->GetSavedFileType(nullptr), OSType('JPEG'));
    // A filter that cannot save makes no output file.
    EXPECT_EQ(jpeg->MakeOutputFile(nullptr), nullptr);
}

} // namespace
