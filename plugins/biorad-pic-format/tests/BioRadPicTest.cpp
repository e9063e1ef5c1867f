#include "BioRadTexts.h"
#include "CBioRadFileFilter.h"
#include "CBioRadFileFilterDataFile.h"

#include "files/tests/FormatPlugInTestSupport.h"

#include "documents/CBenchMainDocument.h"
#include "files/CFileFilterManager.h"
#include "foundation/CTimeStamp.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "support/NumpyScript.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using files_test::ErrorOf;
using files_test::SpecOf;
using quorvex_test::ArrayOf;

constexpr short kBase = 22800;

std::string NameOf(const CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

// The values of a layer's pixels, row after row (deep samples, or 8-bit indexes).
std::vector<UInt16> ValuesOf(CLayer* layer)
{
    CLayerLocker pass(layer, false);
    CGWorld* image = layer->GetImage();
    Rect bounds;
    image->GetSize(&bounds);
    std::vector<UInt16> values;
    for (long y = 0; y < bounds.bottom - bounds.top; ++y)
        for (long x = 0; x < bounds.right - bounds.left; ++x)
            values.push_back(image->GetIndexValueOfPixel(x, y));
    return values;
}

class BioRadPicTest : public files_test::FormatPlugInTest {
protected:
    static void SetUpTestSuite() { OpenResources("../BioRadPicFormat.r", "../../../core/resources"); }

    void SetUp() override
    {
        SetUpFor(gRB, kBase);
        filter = new CBioRadFileFilter;
        filter->RegisterFileFilter();
    }

    // Writes a PIC file with Python's struct: the header's fields, then the bytes of the expression pixels.
    void WritePic(const std::string& name, int width, int height, int images, const std::string& pixels,
        int byteFormat = 1, int identifier = 12345)
    {
        const std::string script = "import struct\n"
                                   "header = struct.pack('<hhhhhihh32shHHhhHhhf6s', "
            + std::to_string(width) + ", " + std::to_string(height) + ", " + std::to_string(images) + ", 0, 255, 0, "
            + std::to_string(byteFormat) + ", 0, b'confocal', 0, 0, " + std::to_string(identifier)
            + ", 0, 255, 0, 0, 40, 1.0, b'')\n"
              "assert len(header) == 76\n"
              "open('"
            + Path(name) + "', 'wb').write(header + " + pixels + ")\n";
        quorvex_test::NumpyOutput(script, {});
    }

    CBioRadFileFilter* filter = nullptr;
};

TEST_F(BioRadPicTest, AStackOfTwentyImagesOpensAsTwentyInvertedNamedLayers)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is missing";
    WritePic("stack.pic", 512, 512, 20,
        "b''.join(((np.add.outer(3 * np.arange(512), np.arange(512)) + 17 * k) % 256).astype(np.uint8).tobytes()"
        " for k in range(20))");
    CLayerManager* read = Open("stack.pic");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 20);
    std::vector<UInt16> all;
    for (long n = 1; n <= 20; ++n) {
        CLayer* layer = read->GetNthLayer(n);
        EXPECT_EQ(NameOf(layer), "stack.pic " + std::to_string(n));
        std::vector<UInt16> values = ValuesOf(layer);
        EXPECT_EQ(layer->GetImageTypeCode(), 5u) << n;
        all.insert(all.end(), values.begin(), values.end());
    }
    const std::string check = "data = open('" + Path("stack.pic")
        + "', 'rb').read()\n"
          "stored = np.frombuffer(data, np.uint8, 20 * 262144, 76)\n"
          "print(np.array_equal(255 - stored, layers))\n"
          "third = np.frombuffer(data, np.uint8, 262144, 76 + 2 * 262144)\n"
          "print(np.array_equal(255 - third, layers[2 * 262144:3 * 262144]), third[1], third[512])\n";
    EXPECT_EQ(quorvex_test::NumpyOutput(check, { ArrayOf("layers", "uint16", all) }), "True\nTrue 35 37\n");
}

TEST_F(BioRadPicTest, OneImageIsNamedAfterTheFileAndEveryValueIsInverted)
{
    WritePic("one.PIC", 4, 1, 1, "bytes([0, 255, 1, 128])");
    CLayerManager* read = Open("one.PIC");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 1);
    EXPECT_EQ(NameOf(read->GetNthLayer(1)), "one.PIC");
    EXPECT_EQ(ValuesOf(read->GetNthLayer(1)), (std::vector<UInt16> { 255, 0, 254, 127 }));
}

// Layers of a megabyte and more read one after another, each in the block of the one let go before it: every
// pixel is the file's.
TEST_F(BioRadPicTest, ALayerReadIntoTheBlockOfTheLayerBeforeHoldsOnlyItsOwnPixels)
{
    WritePic("large.pic", 1024, 1024, 2,
        "b''.join(bytes((3 * x + y + 101 * k) % 256 for y in range(1024) for x in range(1024)) for k in range(2))");
    CLayerManager* read = Open("large.pic");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 2);
    CLayer* first = read->GetNthLayer(1);
    CLayer* second = read->GetNthLayer(2);
    EXPECT_EQ(second->GetImage(), nullptr) << "not read yet";
    EXPECT_EQ(ValuesOf(first)[0], 255);
    read->DeleteLayer(first);
    const std::vector<UInt16> values = ValuesOf(second);
    long wrong = 0;
    for (long y = 0; y < 1024; ++y)
        for (long x = 0; x < 1024; ++x)
            wrong += values[size_t(y * 1024 + x)] != 255 - (3 * x + y + 101) % 256;
    EXPECT_EQ(wrong, 0);
}

TEST_F(BioRadPicTest, SixteenBitImagesOpenAsDeepGreyLayersOfTheirSamples)
{
    WritePic("deep.pic", 3, 2, 2, "struct.pack('<12H', 0, 1, 4095, 4096, 40000, 65535, 7, 8, 9, 10, 11, 12)", 0);
    CLayerManager* read = Open("deep.pic");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 2);
    EXPECT_EQ(ValuesOf(read->GetNthLayer(1)), (std::vector<UInt16> { 0, 1, 4095, 4096, 40000, 65535 }));
    EXPECT_EQ(read->GetNthLayer(1)->GetImageTypeCode(), 16u);
    EXPECT_EQ(ValuesOf(read->GetNthLayer(2)), (std::vector<UInt16> { 7, 8, 9, 10, 11, 12 }));
}

// Saved as LIFF, a stack opened from a PIC file lets go of the planes it read only to write them, and reads them
// from the LIFF file after, the PIC file gone.
TEST_F(BioRadPicTest, AStackSavedAsLiffReadsItsPlanesFromTheLiffFile)
{
    WritePic("deep.pic", 3, 2, 4, "struct.pack('<24H', *range(1000, 49000, 2000))", 0);
    CLayerManager* reference = Open("deep.pic");
    ASSERT_NE(reference, nullptr);
    CLayerManager* read = Open("deep.pic");
    ASSERT_NE(read, nullptr);
    manager->SelectAFileType(nullptr);
    ASSERT_TRUE(manager->DoSaveAs(manager->made.back().get(), Spec("deep.liff")));
    long unread = 0;
    for (long n = 1; n <= read->CountLayers(); ++n)
        unread += read->GetNthLayer(n)->GetImage() ? 0 : 1;
    EXPECT_EQ(unread, read->CountLayers() - 1) << "all but the top plane, which the file's preview draws";
    std::filesystem::remove(Path("deep.pic"));
    ASSERT_EQ(read->CountLayers(), 4);
    for (long n = 1; n <= 4; ++n)
        EXPECT_EQ(ValuesOf(read->GetNthLayer(n)), ValuesOf(reference->GetNthLayer(n))) << n;
}

TEST_F(BioRadPicTest, FilesAreKnownByTheirExtensionAlone)
{
    WritePic("named.Pic", 1, 1, 1, "b'a'");
    WritePic("bird", 1, 1, 1, "b'a'");
    EXPECT_TRUE(filter->CanOpen(0, SpecOf(folder, "named.Pic").GetResolved(false)));
    EXPECT_FALSE(filter->CanOpen(kBioRadFileType, SpecOf(folder, "bird").GetResolved(false)));
    EXPECT_TRUE(filter->CanLoad());
    EXPECT_FALSE(filter->CanSave());
    EXPECT_TRUE(filter->CanDefer());
    EXPECT_EQ(filter->MakeOutputFile(nullptr), nullptr);
    EXPECT_EQ(std::string(filter->GetName().View()), "Bio-Rad PIC");
}

TEST_F(BioRadPicTest, BadHeadersFailBeforeAnyLayerIsMade)
{
    struct Case {
        const char* what;
        int width, height, images;
        std::string pixels;
        int identifier;
        long error;
        short reason;
    } cases[] = {
        { "another identifier", 2, 2, 1, "bytes(4)", 12346, kErrNoFilterCanOpen, 0 },
        { "width 0", 0, 2, 1, "bytes(4)", 12345, kErrBadImageBlock, kPicSizeOutside },
        { "negative height", 2, -2, 1, "bytes(4)", 12345, kErrBadImageBlock, kPicSizeOutside },
        { "no images", 2, 2, 0, "bytes(4)", 12345, kErrBadImageBlock, kPicSizeOutside },
        { "more images than the file", 2, 2, 3, "bytes(11)", 12345, kErrBadImageBlock, kPicShorterThanImages },
        { "a huge count", 32767, 32767, 32767, "bytes(4)", 12345, kErrBadImageBlock, kPicShorterThanImages },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePic("bad.pic", c.width, c.height, c.images, c.pixels, 1, c.identifier);
        gLastMessage = 0;
        EXPECT_EQ(ErrorOf([&] { manager->DoOpen(SpecOf(folder, "bad.pic")); }), c.error);
        if (c.reason) {
            EXPECT_EQ(DecodeMessageReference(gLastMessage).index, c.reason);
        }
        EXPECT_TRUE(manager->made.empty());
    }
    files_test::WriteBytes(Path("short.pic"), "\x02\x00\x02\x00", 4);
    EXPECT_EQ(ErrorOf([&] { manager->DoOpen(SpecOf(folder, "short.pic")); }), kErrNoFilterCanOpen);
}

} // namespace
