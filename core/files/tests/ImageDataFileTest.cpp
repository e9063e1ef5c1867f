/*
 * Drives image data files through reading, saving and deferred reading, then checks the layers,
 * the resources and the files left in the folder. Open and Save make the calls around a
 * TestImageFile in their fixed order: header, sizes, document and images on the way in; count,
 * start, images, end and close on the way out. Encoded gradients and solid images feed the reading
 * tests, and documents painted pixel by pixel feed the saving tests. Saved files are checked by
 * reading them back or through their icon and preview resources. The last test needs no file on
 * disk and follows one block of memory from layer to layer.
 */
#include "FileFilterTestSupport.h"
#include "TestImageFormat.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "files/CFileFilterManager.h"
#include "files/CLiffImageDataFile.h"
#include "files/FileTypeUtilities.h"
#include "foundation/CException.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/OffscreenAllocation.h"
#include "image/tests/LayerTestSupport.h"
#include "plugin-host/SaveFilterRegistry.h"
#include "support/CompiledResources.h"
#include "support/ExternalTools.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using files_test::TestFilter;
using files_test::TestImage;
using files_test::TestImageFile;

namespace {

// Row by row, the value is x + 10 * y, cut to a byte, so a pixel tells where it came from: (3, 2)
// holds 23 and (11, 7) holds 81. Later tests expect these two numbers.
TestImage Gradient(int width, int height, const std::string& name = "")
{
    TestImage image { width, height, name, {} };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(UInt8((x + 10 * y) & 0xFF));
    return image;
}

// One value everywhere, so that a test of scaling sees where the image landed and not which source
// pixel was taken.
TestImage Solid(int width, int height, UInt8 value)
{
    return TestImage { width, height, "", std::vector<UInt8>(size_t(width * height), value) };
}

class ImageDataFileTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::ifstream in(quorvex_test::TestDataPath("../../resources/Files.r"));
        std::string source((std::istreambuf_iterator<char>(in)), {});
        sResources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("files-resources"), "Files", source);
    }
    static void TearDownTestSuite() { CloseResFile(sResources); }

    // The resource file is chosen again for each test, because a test may open and close others,
    // which changes the current one.
    void SetUp() override
    {
        CTimeStamp::InitTimeStamps();
        folder = files_test::TestFolder();
        UseResFile(sResources);
    }

    // Binary, so the bytes reach the disk unchanged. The stream is a temporary and closes before
    // the function returns, so the file is complete for the reader that follows.
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    MFileSpec Spec(const std::string& name) const { return files_test::SpecOf(folder, name); }

    // The read path as the file-filter manager drives it, into a new document of the file's size.
    std::unique_ptr<CBenchMainDocument> Open(
        TestImageFile& file, const std::string& name, short width = 0, short height = 0)
    {
        // The header has to be read before GetSizes can answer, and the sizes are needed before
        // the document can be made.
        file.OpenDataLoad(Spec(name));
        file.ReadFileHeader();
        EXPECT_TRUE(file.ValidFile());
        int w = 0;
        int h = 0;
        file.GetSizes(&w, &h);
        // A width or height of 0 means the file's own. The document is given a pointer to the
        // file, so callers declare the file first and the document is destroyed before it.
        auto document = std::make_unique<CBenchMainDocument>(
            nullptr, short(width ? width : w), short(height ? height : h), &file);
        CLayerManager* manager = document->GetLayerManager();
        file.StartRead(manager);
        file.ImagesRead(manager, false);
        file.EndRead(manager);
        return document;
    }

    // The lock comes before GetImage: a deferred layer has no image until the lock makes it read
    // its pixels.
    static unsigned short Pixel(CLayer* layer, int x, int y)
    {
        CLayerLocker lock(layer, false);
        return layer->GetImage()->GetIndexValueOfPixel(x, y);
    }

    static ResFileRefNum sResources;
    std::string folder;
    CFileFilterManager manager;
    // Held by value, so a test that registers it must take it out of the manager again before the
    // fixture ends.
    TestFilter filter { "Test images", 'QXti', { "qxti" } };
};

ResFileRefNum ImageDataFileTest::sResources = kResFileNotOpened;

TEST_F(ImageDataFileTest, GetSizesGivesTheLargestSizeAndCountsTheChanges)
{
    Write("mixed.qxti", files_test::EncodeTestImages({ Gradient(10, 10), Gradient(5, 5) }));
    Write("same.qxti", files_test::EncodeTestImages({ Gradient(10, 10), Gradient(10, 10), Gradient(10, 10) }));
    Write("empty.qxti", files_test::EncodeTestImages({}));
    // The first image counts as one change of size, so 10 x 10 followed by 5 x 5 gives 2, three
    // equal images give 1 and no images give 0.
    struct Case {
        const char* name;
        int sizes, width, height;
    } cases[] = { { "mixed.qxti", 2, 10, 10 }, { "same.qxti", 1, 10, 10 }, { "empty.qxti", 0, 0, 0 } };
    for (const Case& c : cases) {
        TestImageFile file(&filter);
        file.OpenDataLoad(Spec(c.name));
        file.ReadFileHeader();
        // Starting from -1 shows that GetSizes sets both values to 0 for a file without images.
        int width = -1;
        int height = -1;
        EXPECT_EQ(file.GetSizes(&width, &height), c.sizes) << c.name;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(ImageDataFileTest, ReadingMakesOneDeferredLayerPerImageAndLoadsItWhenFirstNeeded)
{
    filter.defer = true;
    Write("cells.qxti", files_test::EncodeTestImages({ Gradient(12, 8), Gradient(12, 8), Gradient(12, 8) }));
    TestImageFile file(&filter);
    // Without names of their own the layers take the file's name, numbered from the second one on.
    file.giveNames = false;
    auto document = Open(file, "cells.qxti");
    CLayerManager* layers = document->GetLayerManager();
    ASSERT_EQ(layers->CountLayers(), 3);
    EXPECT_EQ(file.reads, 0) << "nothing is read before a layer needs it";
    const char* names[] = { "cells.qxti", "cells.qxti 2", "cells.qxti 3" };
    for (int i = 0; i < 3; ++i) {
        CLayer* layer = layers->FindLayer(10 + i);
        ASSERT_NE(layer, nullptr) << "the layer keeps the number it had in the file";
        CBetterString name;
        layer->GetLayerName(name);
        EXPECT_EQ(name, names[i]);
        EXPECT_EQ(layer->GetImage(), nullptr);
        // The deferred index counts the images from 0, while the layer numbers here start at 10.
        EXPECT_EQ(layer->GetDeferredIndex(), i);
    }
    CLayer* second = layers->FindLayer(11);
    // 3 + 10 * 2 is 23 and 11 + 10 * 7 is 81. The second look finds the image already there, so
    // both cost one read, and the other two layers stay unread.
    EXPECT_EQ(Pixel(second, 3, 2), 23);
    EXPECT_EQ(Pixel(second, 11, 7), 81);
    EXPECT_EQ(file.reads, 1);
    // The layers read hold 10, 11 and 12.
    EXPECT_EQ(layers->GetNextLayerID(), 13) << "a new layer never takes the number of a layer read";
    EXPECT_TRUE(file.IsOpen()) << "a deferring file stays open";
    // The companion file with the "._" prefix is where a resource fork would be kept.
    EXPECT_FALSE(fs::exists(folder + "/._cells.qxti")) << "reading never gives the file a resource fork";
    file.Close();
}

TEST_F(ImageDataFileTest, AnImageOfAnotherSizeIsFittedByTheSizeOption)
{
    // 100 x 50 of value 7 into a 200 x 200 document; cleared pixels are index 0.
    Write("wide.qxti", files_test::EncodeTestImages({ Solid(100, 50, 7) }));
    // Option 2 scales by the smaller of 200 / 100 and 200 / 50, so by 2. The 100 rows start at
    // (200 - 100) / 2 = 50 and end at 149, which leaves y = 40 and y = 160 cleared. Option 3
    // starts at x = (200 - 100) / 2 = 50 and y = (200 - 50) / 2 = 75, so x = 40 and y = 70 lie
    // outside.
    struct Case {
        CSFSizeOption option;
        int x, y;
        unsigned short expected;
    } cases[] = {
        { 2, 100, 40, 0 }, // scaled to 200 x 100, centred vertically: cleared above
        { 2, 100, 60, 7 },
        { 2, 5, 149, 7 },
        { 2, 100, 160, 0 },
        { 3, 60, 100, 7 }, // its own size in the middle: 50..150, 75..125
        { 3, 40, 100, 0 },
        { 3, 100, 70, 0 },
        { 1, 0, 0, 7 }, // stretched over everything
        { 1, 199, 199, 7 },
    };
    for (const Case& c : cases) {
        TestImageFile file(&filter, c.option);
        // The explicit size overrides the file's 100 x 50; without it there would be nothing to
        // fit.
        auto document = Open(file, "wide.qxti", 200, 200);
        CLayer* layer = document->GetLayerManager()->GetTopLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(Pixel(layer, c.x, c.y), c.expected) << "option " << c.option << " at " << c.x << ", " << c.y;
        file.Close();
    }
}

TEST_F(ImageDataFileTest, AnEmptyNameGetsANumberedLayerName)
{
    Write("named.qxti", files_test::EncodeTestImages({ Gradient(4, 4, "DAPI"), Gradient(4, 4, "") }));
    TestImageFile file(&filter);
    auto document = Open(file, "named.qxti");
    CBetterString first;
    CBetterString second;
    document->GetLayerManager()->FindLayer(10)->GetLayerName(first);
    document->GetLayerManager()->FindLayer(11)->GetLayerName(second);
    EXPECT_EQ(first, "DAPI");
    // The 2 is the image's place in the file counted from one; the named image before it counts
    // too.
    EXPECT_EQ(second, CBetterString(CBetterString(157, 14)) += "2");
    file.Close();
}

TEST_F(ImageDataFileTest, ACancelledReadKeepsTheLayersReadSoFar)
{
    Write("three.qxti", files_test::EncodeTestImages({ Gradient(4, 4), Gradient(4, 4), Gradient(4, 4) }));
    TestImageFile file(&filter);
    file.cancelAt = 2;
    // A cancelled read does not throw: ImagesRead returns and Open goes on to EndRead, so the
    // shortened document is finished like a whole one.
    auto document = Open(file, "three.qxti");
    EXPECT_EQ(document->GetLayerManager()->CountLayers(), 2);
    file.Close();
}

// A document of width x height whose one 8-bit layer (system colours) is black left and right of its centred square.
std::unique_ptr<CBenchMainDocument> FramedDocument(short width, short height)
{
    auto document = std::make_unique<CBenchMainDocument>(nullptr, width, height, nullptr);
    CLayerManager* manager = document->GetLayerManager();
    auto* layer = new CLayer(manager, 1, 8);
    manager->AddLayer(layer);
    CLayerLocker lock(layer, true);
    const int side = std::min(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // For 200 x 100 the side is 100 and the white columns run from 50 to 149 over the full
            // height. The icon and preview tests depend on these edges.
            bool inside = x >= (width - side) / 2 && x < (width + side) / 2;
            layer->GetImage()->SetIndexValueOfPixel(x, y, inside ? 0 : 255); // white, black
        }
    return document;
}

// The write path as the manager drives it.
void Save(TestImageFile& file, CBenchMainDocument& document, const MFileSpec& spec)
{
    CLayerManager* layers = document.GetLayerManager();
    CPtrArray<CLayer> list;
    // GetNthLayer counts from one, so the loop includes CountLayers itself.
    for (long n = 1; n <= layers->CountLayers(); ++n)
        list.Add(layers->GetNthLayer(n));
    file.OpenDataSave(spec, 'QXti');
    try {
        file.SetImageCount(int(list.GetNumItems()));
        file.StartWrite(layers);
        file.ImagesWrite(&list);
        file.EndWrite(layers);
        file.Close();
    } catch (...) {
        // The clean-up comes before Close, because Close is what completes a save that went
        // through a temporary file. The error is then thrown again for the test to check.
        file.CleanUpSafeSaveOnException();
        file.Close();
        throw;
    }
}

// Returns a copy the caller must dispose of, or null when the file has no resource fork to open or
// lacks the resource.
Handle Resource(const std::string& path, ResType type, ResID id)
{
    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    ResFileRefNum file = FSOpenResFile(&ref, fsRdPerm);
    if (file == kResFileNotOpened)
        return nullptr;
    // Looks in the current resource file alone, which is the one just opened, so a resource of the
    // same type and number in the suite's file cannot be found by mistake.
    Handle data = Get1Resource(type, id);
    // Closing the file frees the handles that still belong to it, so the data is detached first.
    if (data)
        DetachResource(data);
    CloseResFile(file);
    return data;
}

// Here first counts 16-bit rows, not bytes: row 16 starts at byte 32. The rows are stored
// big-endian, and the leftmost pixel is the highest bit.
std::vector<UInt16> Rows16(Handle data, int first, int count)
{
    std::vector<UInt16> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(toolbox::LoadBE16(*data + 2 * (first + i)));
    return rows;
}

TEST_F(ImageDataFileTest, WritingStoresTheImagesAPreviewAndACustomIconFamily)
{
    auto document = FramedDocument(200, 100);
    const std::string path = folder + "/framed.qxti";
    TestImageFile writer(&filter);
    Save(writer, *document, Spec("framed.qxti"));
    EXPECT_EQ(Spec("framed.qxti").GetType(), 'QXti');

    TestImageFile reader(&filter);
    auto again = Open(reader, "framed.qxti");
    CLayer* layer = again->GetLayerManager()->GetTopLayer();
    // Column 10 lies left of the square, which covers columns 50 to 149, and column 100 lies
    // inside it.
    EXPECT_EQ(Pixel(layer, 10, 50), 255); // black in the system table
    EXPECT_EQ(Pixel(layer, 100, 50), 0);
    reader.Close();

    // The 16-pixel icon: the centred square is white, so only the outline with its folded corner is black.
    Handle small = Resource(path, 'ics#', kCustomIconID);
    ASSERT_NE(small, nullptr);
    // 16 rows of two bytes for the icon, then as many for its mask.
    ASSERT_EQ(GetHandleSize(small), 64);
    std::vector<UInt16> icon = Rows16(small, 0, 16);
    EXPECT_EQ(icon[0], 0xFFFF);
    // 0x8001 sets x = 0 and x = 15, the left and right edges with white between them.
    for (int y = 1; y <= 11; ++y)
        EXPECT_EQ(icon[size_t(y)], 0x8001) << y;
    // The left edge, and x = 12 to 15 where the fold begins.
    EXPECT_EQ(icon[12], 0x800F);
    // The diagonal from (16, 12) to (12, 15) certainly passes (15, 13) and (13, 14); x = 14 lies half-way.
    EXPECT_EQ(icon[13] & 0xFFFD, 0x8009);
    EXPECT_EQ(icon[14] & 0xFFFD, 0x800C);
    // The bottom edge stops at x = 12, where the corner is cut off.
    EXPECT_EQ(icon[15], 0xFFF8);
    // The mask: the outline and the flap, the triangle (13, 13), (16, 13), (13, 16) that folds over the corner;
    // pixels its edge cuts through are left to the rasteriser.
    std::vector<UInt16> mask = Rows16(small, 16, 16);
    for (int y = 0; y <= 12; ++y)
        EXPECT_EQ(mask[size_t(y)], 0xFFFF) << y;
    // Each of these three rows leaves out the pixels on the flap's edge: x = 14 and 15 here, x =
    // 14 in the next row, x = 13 in the last. The rest must match exactly, including the clear
    // pixels outside the flap.
    EXPECT_EQ(mask[13] & 0xFFFC, 0xFFFC);
    EXPECT_EQ(mask[14] & 0xFFFD, 0xFFFC);
    EXPECT_EQ(mask[15] & 0xFFFB, 0xFFF8);
    DisposeHandle(small);

    // The 32-pixel colour icon is made of the central square only: white just inside its frame.
    Handle large = Resource(path, 'icl8', kCustomIconID);
    ASSERT_NE(large, nullptr);
    // 32 x 32 pixels of one byte, so pixel (x, y) is byte y * 32 + x.
    ASSERT_EQ(GetHandleSize(large), 1024);
    EXPECT_EQ(UInt8((*large)[16 * 32 + 0]), 255);
    // Were the whole 200 x 100 image used, its black sides would show next to the frame, at x = 1
    // and x = 30.
    EXPECT_EQ(UInt8((*large)[16 * 32 + 1]), 0);
    EXPECT_EQ(UInt8((*large)[16 * 32 + 30]), 0);
    DisposeHandle(large);
    // Of these four it is enough here that they exist; a later test compares the contents of all
    // six kinds.
    for (ResType type : { 'ICN#', 'icl4', 'ics8', 'ics4' }) {
        Handle other = Resource(path, type, kCustomIconID);
        EXPECT_NE(other, nullptr);
        if (other)
            DisposeHandle(other);
    }
    // The icon resources need the flag in the Finder information as well, or the file is shown
    // with its ordinary icon.
    FInfo finder;
    FSSpec spec = Spec("framed.qxti").GetResolvedFSSpec(true);
    ASSERT_EQ(FSpGetFInfo(&spec, &finder), noErr);
    EXPECT_TRUE(finder.fdFlags & kHasCustomIcon);
}

// Layers of every kind of drawing, blended, over an image wider than high: every pixel differs from its
// neighbours, so an icon made of the wrong pixels shows.
std::unique_ptr<CBenchMainDocument> BlendedDocument(short width, short height)
{
    auto document = std::make_unique<CBenchMainDocument>(nullptr, width, height, nullptr);
    CLayerManager* manager = document->GetLayerManager();
    struct Kind {
        short depth;
        short opacity;
        short mode;
    };
    // The depth 16 | 0x80 equals neither 32 nor 8, so that layer takes the index branch with value
    // * 211 below.
    for (Kind kind : { Kind { 8, 100, srcCopy }, Kind { 32, 60, srcCopy }, Kind { 16 | 0x80, 40, srcCopy },
             Kind { 8, 100, transparent } }) {
        auto* layer = new CLayer(manager, 1, kind.depth);
        manager->AddLayer(layer);
        // The lock lasts for one turn of the loop, so a layer is unlocked before the next one is
        // made.
        CLayerLocker lock(layer, true);
        layer->SetLayerOpacity(kind.opacity);
        layer->SetTransferMode(kind.mode);
        CGWorld* image = layer->GetImage();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The depth is part of the sum, so the layers differ from one another. Pixel (1,
                // 1) gives 7 + 13 + 8 = 28 at depth 8 and 7 + 13 + 32 = 52 at depth 32. The
                // remainder by 251 keeps an 8-bit index within its range, and the casts to UInt16
                // let larger values wrap.
                UInt32 value = UInt32(x * 7 + y * 13 + kind.depth * x * y);
                if (kind.depth == 32)
                    image->SetColourValueOfPixel(
                        x, y, RGBColor { UInt16(value * 97), UInt16(value * 31), UInt16(value) });
                else
                    image->SetIndexValueOfPixel(x, y, UInt16(kind.depth == 8 ? value % 251 : value * 211));
            }
    }
    return document;
}

TEST_F(ImageDataFileTest, TheIconsOfASaveAreThoseOfTheWholeDrawnImage)
{
    // Both sides are odd and they differ, so scaling and centring cannot come out even.
    auto document = BlendedDocument(301, 177);
    CLayerManager* manager = document->GetLayerManager();
    CLiffImageDataFile writer;
    writer.OpenDataSave(Spec("blended.liff"), kLiffFileType);
    writer.WriteDocument(manager);
    writer.Close();

    // The image drawn whole, as the icons are made from it.
    Rect source;
    manager->GetPanorama()->GetImageSrcFrame(&source);
    GWorldPtr world = nullptr;
    ASSERT_EQ(MakeSafeGWorld(&world, &source, 8, nullptr, true), noErr);
    // The port and device are kept and put back after drawing, since the world is disposed of at
    // the end and must not stay the current port.
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    // The pixels of an offscreen world must be locked while something is drawn into them.
    LockPixels(GetGWorldPixMap(world));
    // Gives the blended and transparent layers a white ground to draw on, whatever the memory held
    // before.
    EraseRect(&source);
    manager->RenderToCurrentPort(&source, &source);
    SetGWorld(savedPort, savedDevice);
    const ResType types[] = { 'ICN#', 'icl8', 'icl4', 'ics#', 'ics8', 'ics4' };
    // The same number picks the resource type and the kind CreateIconFromImage makes, so the order
    // of the types array matters.
    for (short kind = 0; kind < 6; ++kind) {
        Handle expected = CreateIconFromImage(world, kind);
        Handle saved = Resource(folder + "/blended.liff", types[kind], kCustomIconID);
        ASSERT_NE(expected, nullptr);
        ASSERT_NE(saved, nullptr);
        // Compared as strings with explicit sizes, so zero bytes do not end the comparison and a
        // difference in length fails too.
        EXPECT_EQ(
            std::string(*saved, size_t(GetHandleSize(saved))), std::string(*expected, size_t(GetHandleSize(expected))))
            << kind;
        DisposeHandle(expected);
        DisposeHandle(saved);
    }
    DisposeGWorld(world);
}

TEST_F(ImageDataFileTest, ThePreviewPictureIsReadableByImageMagick)
{
    if (!quorvex_test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    auto document = FramedDocument(200, 100);
    const std::string path = folder + "/preview.qxti";
    TestImageFile writer(&filter);
    Save(writer, *document, Spec("preview.qxti"));
    TestImageFile again(&filter);
    Save(again, *document, Spec("preview.qxti")); // the second save is a safe save: one preview still

    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    ResFileRefNum resources = FSOpenResFile(&ref, fsRdPerm);
    ASSERT_NE(resources, kResFileNotOpened);
    ASSERT_EQ(Count1Resources('PICT'), 1);
    Handle picture = Get1IndResource('PICT', 1);
    ASSERT_NE(picture, nullptr);
    // A PICT file starts with 512 bytes that a PICT resource does not have; without them the
    // converter would look for the picture in the wrong place.
    std::string pict(512, '\0');
    // The bytes are copied out before the resource file is closed, since the handle goes with it.
    pict.append(*picture, size_t(GetHandleSize(picture)));
    CloseResFile(resources);
    std::ofstream(folder + "/preview.pict", std::ios::binary) << pict;

    std::string size = quorvex_test::CommandOutput("convert pict:" + folder + "/preview.pict -format '%wx%h' info:");
    // 200 x 100 scaled by 0.64 is 128 x 64, placed from row 32 to row 95. The white square's
    // columns 50 to 149 become 32 to 95, so x = 5 and x = 120 are black at row 64, while row 10
    // lies above the image.
    EXPECT_EQ(size, "128x128");
    // The 200 x 100 image scaled to 128 x 64, centred: black at its left and right, white in the middle and around.
    auto at = [&](int x, int y) {
        return quorvex_test::CommandOutput("convert pict:" + folder + "/preview.pict -format '%[pixel:p{"
            + std::to_string(x) + "," + std::to_string(y) + "}]' info:");
    };
    EXPECT_EQ(at(5, 64), "srgb(0,0,0)");
    EXPECT_EQ(at(64, 64), "srgb(255,255,255)");
    EXPECT_EQ(at(120, 64), "srgb(0,0,0)");
    EXPECT_EQ(at(5, 10), "srgb(255,255,255)");
}

TEST_F(ImageDataFileTest, ASaveWithNothingToWriteFailsBeforeWriting)
{
    Write("old.qxti", files_test::EncodeTestImages({ Gradient(4, 4) }));
    const std::string before = Read("old.qxti");
    CBenchMainDocument empty(nullptr, 4, 4, nullptr);
    TestImageFile writer(&filter);
    try {
        Save(writer, empty, Spec("old.qxti"));
        // Reached when Save returns without throwing; a plain EXPECT_THROW could not look at the
        // error code as well.
        ADD_FAILURE() << "a save without layers reported success";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, kErrNothingToSave);
    }
    EXPECT_EQ(Read("old.qxti"), before);
    // One entry means the old file alone: no temporary file and no companion for a resource fork
    // were left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator {}), 1);
    TestImageFile newWriter(&filter);
    EXPECT_THROW(Save(newWriter, empty, Spec("new.qxti")), CException);
    EXPECT_FALSE(fs::exists(folder + "/new.qxti")) << "a failed save into a new file leaves no file";
    EXPECT_FALSE(fs::exists(folder + "/._new.qxti"));
}

TEST_F(ImageDataFileTest, AFailedSaveIntoAnExistingFileLeavesItAsItWas)
{
    Write("old.qxti", files_test::EncodeTestImages({ Gradient(4, 4) }));
    const std::string before = Read("old.qxti");
    auto document = FramedDocument(20, 10);
    // Gives the save a second image, so there is more than one to write when it is made to fail.
    document->GetLayerManager()->AddLayer(new CLayer(document->GetLayerManager(), 1, 8));
    TestImageFile writer(&filter);
    writer.failWriteAt = 1;
    // Save cleans up and throws again. The unchanged bytes and the single folder entry then show
    // that the new data went elsewhere and was removed.
    EXPECT_THROW(Save(writer, *document, Spec("old.qxti")), CException);
    EXPECT_EQ(Read("old.qxti"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator {}), 1);
}

TEST_F(ImageDataFileTest, SetImageDepthInfoDescribesEachImageTypeCode)
{
    TestImageFile file(&filter);
    // Codes 1, 5, 12 and 16 are grey with one sample; 4 and 6 have one sample but are not grey; 7
    // and 8 have three samples.
    struct Case {
        unsigned long code;
        long samples, depth;
        bool grey;
    } cases[] = { { 0, 0, 0, false }, { 1, 1, 1, true }, { 4, 1, 4, false }, { 5, 1, 8, true }, { 6, 1, 8, false },
        { 7, 3, 16, false }, { 8, 3, 32, false }, { 12, 1, 12, true }, { 16, 1, 16, true } };
    for (const Case& c : cases) {
        CFileImageInfo info;
        file.SetImageDepthInfo(&info, c.code);
        EXPECT_EQ(info.samples, c.samples) << c.code;
        EXPECT_EQ(info.depth, c.depth) << c.code;
        EXPECT_EQ(info.grey, c.grey) << c.code;
    }
    // A code the method does not know leaves the description alone; 99 is a depth that none of the
    // codes above gives.
    CFileImageInfo unchanged;
    unchanged.depth = 99;
    file.SetImageDepthInfo(&unchanged, 17);
    EXPECT_EQ(unchanged.depth, 99);
}

} // namespace

namespace {

TEST_F(ImageDataFileTest, FileTypesAreDescribedByFilterThenBuiltInNameThenCode)
{
    filter.RegisterFileFilter();
    struct Case {
        unsigned long type;
        std::string expected;
    } cases[] = {
        { 'QXti', "Test images file" },
        { 'TIFF', std::string(CBetterString(135, 5)) },
        { 'ABCD', "ABCD file" },
        { 'QXsv', "Saved by a plug-in" },
    };
    // The list of save plug-ins is gathered before the test adds its own entry for 'QXsv'.
    GatherFilterInfo();
    // The first element is the Pascal length: "Saved by a plug-in" has 18 characters.
    Str255 saverName = { 18 };
    std::memcpy(saverName + 1, "Saved by a plug-in", 18);
    RegisterFilter('QXsv', nullptr, saverName, 0);
    for (const Case& c : cases) {
        Str255 text;
        FileTypeDescription(c.type, text, 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), c.expected);
    }
    // The manager destroys the filters still registered with it, and this one is a member of the
    // fixture, so it is taken out first.
    manager.GetFilters().Remove(&filter); // the filter is the fixture's
    // The list is global, so it is disposed of and set to null rather than left dangling for the
    // next test.
    DisposeHandle(gFSFilterList);
    gFSFilterList = nullptr;
    EXPECT_EQ(FileTypeToIndex('MONT'), 15);
    EXPECT_EQ(FileTypeToIndex('Lif3'), 0);
}

} // namespace

namespace {

TEST_F(ImageDataFileTest, SavingADeferredDocumentIntoItsOwnFileReadsThePixelsFromTheRealFile)
{
    filter.defer = true;
    Write("cells.qxti", files_test::EncodeTestImages({ Gradient(12, 8, "a"), Gradient(12, 8, "b") }));
    const std::string before = Read("cells.qxti");
    TestImageFile file(&filter);
    auto document = Open(file, "cells.qxti");
    CLayerManager* layers = document->GetLayerManager();
    // No pixels are in memory yet, so the save below has to fetch them from the file it is about
    // to replace.
    ASSERT_EQ(layers->GetTopLayer()->GetImage(), nullptr);
    // Saved again by its own filter: the attached file is closed and a safe save started.
    file.Close();
    // From here on the object has two files to tell apart: writing goes to the temporary one, and
    // a deferred read has to find the real one.
    file.OpenSafe();
    CPtrArray<CLayer> list;
    for (long n = 1; n <= layers->CountLayers(); ++n)
        list.Add(layers->GetNthLayer(n));
    file.SetImageCount(2);
    file.ImagesWrite(&list);
    EXPECT_EQ(file.reads, 2) << "each deferred layer was read from the real file while the temporary one was written";
    // Completes the save: the temporary file takes the real one's place, and the object opens it
    // again for reading.
    file.Close();
    EXPECT_TRUE(file.IsOpen()) << "the saved file stays open for reading";
    EXPECT_EQ(Read("cells.qxti").size(), before.size());
    // A second reader takes the pixels from the disk, not from the layers still in memory. The
    // expected 81 and 23 follow from Gradient's x + 10 * y.
    TestImageFile reader(&filter);
    auto again = Open(reader, "cells.qxti");
    EXPECT_EQ(Pixel(again->GetLayerManager()->GetNthLayer(1), 11, 7), 81);
    EXPECT_EQ(Pixel(again->GetLayerManager()->GetNthLayer(2), 3, 2), 23);
    reader.Close();
    // The Close that completed the save left the file open, so it needs this second one.
    file.Close();
}

// Deferred 32-bit images of 1000 x 600, large enough for an image to take the block of the last one let go: each
// read notes the first word of the pixels it is given, then sets every pixel to its param1, or only the top half
// and fails.
class WholeImageFile : public layer_test::StandInImageFile {
public:
    enum : short { kWidth = 1000, kHeight = 600 };
    WholeImageFile()
        : StandInImageFile(32)
    {
    }
    void ImageDeferredRead(CGWorld* image, unsigned long param1, unsigned long, int) override
    {
        CGWLocker locker(image, true);
        auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
        // Taken before the first write, so it shows what the block held when it was handed over: 0
        // if cleared, otherwise the last image's value.
        found = *reinterpret_cast<UInt32*>(base);
        // A failing read fills rows 0 to 299 of 600 and then throws. Rows are found by
        // GetRowBytes, as a row may be longer than its 1000 * 4 bytes of pixels.
        for (long row = 0; row < (fails ? kHeight / 2 : kHeight); ++row)
            std::fill_n(reinterpret_cast<UInt32*>(base + row * image->GetRowBytes()), kWidth, UInt32(param1));
        if (fails)
            Failure(ioErr, 0);
    }
    using StandInImageFile::ImageDeferredRead;
    // A yes lets the caller skip clearing the block, so it may be given only by a reader that
    // writes all the pixels.
    bool DeferredReadSetsEveryPixel(const CFileImageInfo&) override { return setsEveryPixel; }

    bool setsEveryPixel = true;
    bool fails = false;
    UInt32 found = 0;
};

// A layer reader that sets every pixel takes the block of the layer let go as it is; one that may leave pixels
// finds it cleared. A read that failed half-way leaves the layer unread: every later read fails the same way, and
// a save of it fails rather than write a blank image.
TEST(DeferredReadTest, AReadThatSetsEveryPixelTakesTheLastBlockUnclearedAndAFailedOneLeavesTheLayerUnread)
{
    CTimeStamp::InitTimeStamps();
    WholeImageFile file;
    auto document
        = std::make_unique<CBenchMainDocument>(nullptr, WholeImageFile::kWidth, WholeImageFile::kHeight, &file);
    CLayerManager* layers = document->GetLayerManager();
    // Goes up by one with each layer made, so the four layers carry 0x5A5A5A, 0x5A5A5B, 0x5A5A5C
    // and 0x5A5A5D, and a pixel tells which read wrote it.
    UInt32 value = 0x5A5A5A;
    auto read = [&] {
        auto* layer = new CLayer(layers, kImageLayer, value++, 0, 0);
        // The layer is added before it is read, so when the read throws it is still in the list
        // and can be fetched as the top layer.
        layers->AddLayer(layer);
        // Makes the deferred read happen. FinishDrawing is its counterpart and is called when the
        // preparation succeeded.
        if (layer->PrepareToDrawFromImage())
            layer->FinishDrawing();
        return layer;
    };
    // Takes column first, then row, and locks the image while it looks. The layer must already
    // have an image.
    auto pixel = [](CLayer* layer, long h, long v) {
        CGWLocker locker(layer->GetImage(), false);
        const auto* base = reinterpret_cast<const UInt8*>(layer->GetImage()->GetBaseAddress());
        return reinterpret_cast<const UInt32*>(base + v * layer->GetImage()->GetRowBytes())[h];
    };
    CLayer* first = read();
    // Lets the block go, so that the next image of the same size can take it.
    layers->DeleteLayer(first);
    CLayer* second = read();
    EXPECT_EQ(file.found, 0x5A5A5Au) << "the first layer's block, not cleared";
    // The last pixel of the last row, so the read covered the whole image.
    EXPECT_EQ(pixel(second, WholeImageFile::kWidth - 1, WholeImageFile::kHeight - 1), 0x5A5A5Bu);
    layers->DeleteLayer(second);
    file.setsEveryPixel = false;
    CLayer* third = read();
    EXPECT_EQ(file.found, 0u) << "a reader that may leave pixels gets the block cleared";
    layers->DeleteLayer(third);
    file.setsEveryPixel = true;
    file.fails = true;
    try {
        read();
        ADD_FAILURE() << "the read fails";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, ioErr);
    }
    // The lambda threw before it could return the layer, so it is taken from the list.
    CLayer* failed = layers->GetTopLayer();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(file.found, 0x5A5A5Cu) << "the third layer's block";
    EXPECT_EQ(failed->GetImage(), nullptr) << "no image of zeros or of another image's pixels";
    EXPECT_EQ(failed->GetStoredDepth(), kDepthNotRead);
    // Twice, because the first failure must not leave something behind that makes the second try
    // look like a success.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(image_test::ErrorOf([&] { CLayerLocker pass(failed, false); }), ioErr);
        EXPECT_EQ(failed->GetImage(), nullptr);
    }
    CPtrArray<CLayer> list;
    list.Add(failed);
    // Writing needs the pixels, so it runs into the same failing read and passes its error on.
    EXPECT_EQ(image_test::ErrorOf([&] { file.ImagesWrite(&list); }), ioErr);
    file.fails = false;
    // ErrorOf gives 0 when nothing was thrown. The same layer is used again, with no need to make
    // it anew.
    EXPECT_EQ(image_test::ErrorOf([&] { CLayerLocker pass(failed, false); }), 0) << "a read that works again reads";
    // The fourth layer kept its own value, 0x5A5A5D, through the failed attempts.
    EXPECT_EQ(pixel(failed, WholeImageFile::kWidth - 1, WholeImageFile::kHeight - 1), 0x5A5A5Du);
    // The document goes while the file it was given still exists.
    document.reset();
}

} // namespace
