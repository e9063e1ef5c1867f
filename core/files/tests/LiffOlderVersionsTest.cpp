/*
 * Saves a small document through the writers of older LIFF versions and checks that today's reader
 * gets back the same pixels and variables. One fixture builds and saves the document; its tests
 * then patch the version field, feed the pictures to an outside tool, or damage the bytes before
 * reading. The second fixture checks which file types and names the filters accept and what files
 * their writers make. The variable stream version and the current resource file are global state,
 * so the fixtures set or restore them around each test.
 */
#include "LiffDocumentTestSupport.h"
#include "files/CFileFilterManager.h"
#include "files/CFileType.h"
#include "files/CLiffFileFilter.h"
#include "files/MQX3LiffFileFilter.h"
#include "files/MQX3LiffImageDataFile.h"
#include "files/MQX4LiffFileFilter.h"
#include "files/MQX4LiffImageDataFile.h"
#include "foundation/CVariable.h"
#include "support/CompiledResources.h"
#include "support/ExternalTools.h"
#include "toolbox/base/BigEndian.h"

#include <gtest/gtest.h>

#include <random>

using namespace files_test;
using namespace liff_test;

namespace {

// Every pixel's value inside the image (pictures leave the padding at the ends of rows alone): the index or
// deep sample, and the colour.
std::vector<UInt64> PixelValues(CLayer* layer)
{
    CLayerLocker pass(layer, false);
    CGWorld* image = layer->GetImage();
    CGWLocker locker(image, false);
    // Direct 16- and 32-bit layers have no index to compare, so theirs stays 0 and the colour
    // alone decides. A deep layer is asked for its sample even though its display is 8 bits deep.
    bool indexed = image->GetDepth() <= 8 || dynamic_cast<CDeepGrayGWorld*>(image);
    std::vector<UInt64> values;
    for (unsigned long y = 0; y < kHeight; ++y)
        for (unsigned long x = 0; x < kWidth; ++x) {
            RGBColor c = image->GetColourValueOfPixel(x, y);
            // The index or sample sits from bit 48 up and the colour in the low 24 bits, so
            // neither can hide a difference in the other. Index 5 shown as pure red gives
            // 0x0005000000FF0000.
            values.push_back((UInt64(indexed ? image->GetIndexValueOfPixel(x, y) : 0) << 48)
                | (UInt64(c.red >> 8) << 16) | (UInt64(c.green >> 8) << 8) | (c.blue >> 8));
        }
    return values;
}

class LiffOlderVersionsTest : public testing::Test {
protected:
    void SetUp() override { folder = TestFolder(); }
    // The version is global to the process: a test that stops halfway must not leave another one
    // to the tests after it.
    void TearDown() override { CVariable::SetObjectFileVersion(2); }

    // A document of an 8-bit, a 32-bit and a 12-bit deep grey layer, saved by the data file.
    void SaveWith(CLiffImageDataFile& file, const std::string& name)
    {
        // The document outlives the save, because the tests compare what they read back with its
        // layers.
        original = std::make_unique<Document>();
        original->AddLayer(8, "indexed", 1);
        original->AddLayer(32, "millions", 2);
        original->AddLayer(12, "deep", 3);
        // 0.5 is exact in binary, so the tests can compare the value read back with plain
        // equality.
        original->Manager()->GetNthLayer(1)->AttachUserData(new CFloatVariable(CBetterString("Rmin"), 1, 0.5));
        file.OpenDataSave(SpecOf(folder, name), kLiffFileType);
        file.WriteDocument(original->Manager());
        file.Close();
    }

    std::string folder;
    std::unique_ptr<Document> original;
};

TEST_F(LiffOlderVersionsTest, VersionFourOutputReopensAsVersionTwoWithItsPixels)
{
    MQX4LiffImageDataFile writer(nullptr, kLiffPictureVersion);
    SaveWith(writer, "v4.liff");
    auto bytes = ReadBytes(folder + "/v4.liff");
    ASSERT_GT(bytes.size(), 20u);
    // The version is a signed big-endian number at byte 8 of the 20-byte file header.
    EXPECT_EQ(toolbox::LoadSignedBE32(bytes.data() + 8), 2);

    // Only the version field changes from pass to pass, and -1 is stored as 0xFFFFFFFF. The blocks
    // stay as written, so the reader must treat all four numbers as the same layout.
    for (SInt32 version : { 2, 1, 0, -1 }) {
        SCOPED_TRACE(version);
        toolbox::StoreBE32(bytes.data() + 8, UInt32(version));
        WriteBytes(folder + "/older.liff", bytes.data(), bytes.size());
        CLiffImageDataFile file;
        file.OpenDataLoad(SpecOf(folder, "older.liff"));
        file.ReadFileHeader();
        ASSERT_TRUE(file.ValidFile());
        EXPECT_EQ(file.GetImageCount(), 3);
        // Declared after the file it points to, so it is destroyed first, also when an assertion
        // leaves the loop early.
        Document read(&file);
        file.ReadDocument(read.Manager());
        ASSERT_EQ(read.Manager()->CountLayers(), 3);
        for (long n = 1; n <= 3; ++n)
            EXPECT_EQ(PixelValues(read.Manager()->GetNthLayer(n)), PixelValues(original->Manager()->GetNthLayer(n)))
                << n;
        EXPECT_EQ(read.Manager()->GetNthLayer(1)->GetUserDataByName(CBetterString("Rmin"))->GetAsDouble(), 0.5);
        file.Close();
    }
}

TEST_F(LiffOlderVersionsTest, VersionThreeStreamsVariablesInVersionOneAndPutsVersionTwoBack)
{
    MQX3LiffImageDataFile writer(nullptr, kLiffPictureVersion);
    SaveWith(writer, "v3.liff");
    EXPECT_EQ(CVariable::GetObjectFileVersion(), 2);
    CLiffImageDataFile file;
    file.OpenDataLoad(SpecOf(folder, "v3.liff"));
    file.ReadFileHeader();
    ASSERT_TRUE(file.ValidFile());
    Document read(&file);
    file.ReadDocument(read.Manager());
    EXPECT_EQ(read.Manager()->GetNthLayer(1)->GetUserDataByName(CBetterString("Rmin"))->GetAsDouble(), 0.5);
    file.Close();

    // A failed save puts the version back too.
    Document empty;
    MQX3LiffImageDataFile failing(nullptr, kLiffPictureVersion);
    failing.OpenDataSave(SpecOf(folder, "failed.liff"), kLiffFileType);
    auto* layer = new CLayer(empty.Manager(), kImageLayer, 8);
    empty.Manager()->AddLayer(layer);
    // 40000 is above 32767, the largest signed 16-bit number. With this as the document's one
    // added layer, the write is expected to end in the error for nothing to save.
    layer->SetLayerID(40000);
    EXPECT_EQ(ErrorOf([&] { failing.WriteDocument(empty.Manager()); }), kErrLiffNothingToSave);
    failing.Close();
    EXPECT_EQ(CVariable::GetObjectFileVersion(), 2);
}

TEST_F(LiffOlderVersionsTest, ImageMagickReadsTheVersionTwoPictures)
{
    if (!quorvex_test::HaveTool("identify"))
        GTEST_SKIP() << "ImageMagick is not installed";
    MQX4LiffImageDataFile writer(nullptr, kLiffPictureVersion);
    SaveWith(writer, "pictures.liff");
    auto bytes = ReadBytes(folder + "/pictures.liff");
    size_t at = 20;
    int picture = 0;
    // Block headers here are 16 bytes, against 24 in version 5; the condition keeps all the fields
    // loaded below inside the file.
    while (at + 16 <= bytes.size()) {
        UInt16 tag = toolbox::LoadBE16(&bytes[at]);
        UInt32 next = toolbox::LoadBE32(&bytes[at + 4]);
        UInt32 length = toolbox::LoadBE32(&bytes[at + 12]);
        if (tag == kLiffImageTag && picture < 2) {
            // A PICT file starts with 512 bytes that readers skip; the block holds the picture
            // without them.
            std::vector<UInt8> pict(512, 0);
            // The picture follows the block header and 298 bytes of image fields: for a block at
            // 20 it starts at 334.
            size_t start = at + 16 + 298;
            pict.insert(pict.end(), bytes.begin() + long(start), bytes.begin() + long(start + length));
            std::string path = folder + "/layer" + std::to_string(picture++) + ".pict";
            WriteBytes(path, pict.data(), pict.size());
            // Error output is joined in, so a complaint from the tool also breaks the match with
            // "37 23".
            EXPECT_EQ(quorvex_test::CommandOutput("identify -format '%w %h' '" + path + "' 2>&1"),
                std::to_string(kWidth) + " " + std::to_string(kHeight))
                << path;
        }
        // The next field is an offset from the start of the file, not from this block.
        at = next;
    }
    // Catches a walk that found no image blocks and so compared nothing.
    EXPECT_EQ(picture, 2);
}

// Version-2 layers are pictures, read through the picture player: a file cut anywhere or with bytes damaged
// anywhere reads the layers it can or fails with the framework's failure; no other exception escapes, and every
// read ends.
TEST_F(LiffOlderVersionsTest, DamagedVersionTwoFilesReadWhatTheyCanOrFail)
{
    MQX4LiffImageDataFile writer(nullptr, kLiffPictureVersion);
    SaveWith(writer, "v2.liff");
    const std::vector<UInt8> good = ReadBytes(folder + "/v2.liff");
    std::vector<std::vector<UInt8>> damaged;
    // Starts with an empty file, then cuts every 97 bytes, so the cuts fall at varying places
    // within headers and picture data.
    for (size_t length = 0; length < good.size(); length += 97)
        damaged.emplace_back(good.begin(), good.begin() + long(length));
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(20261218);
    for (int round = 0; round < 200; ++round) {
        std::vector<UInt8> bytes = good;
        // One to four bytes are overwritten; a draw may hit the same place twice or store the
        // value already there.
        for (unsigned n = 0, count = 1 + unsigned(random() % 4); n < count; ++n)
            bytes[random() % bytes.size()] = UInt8(random());
        damaged.push_back(bytes);
    }
    for (const std::vector<UInt8>& bytes : damaged) {
        WriteBytes(folder + "/damaged.liff", bytes.data(), bytes.size());
        CLiffImageDataFile file;
        // The error is ignored on purpose, since reading and failing are both accepted. The return
        // for an invalid header leaves just the lambda, so the file is still closed below.
        ErrorOf([&] {
            file.OpenDataLoad(SpecOf(folder, "damaged.liff"));
            file.ReadFileHeader();
            if (!file.ValidFile())
                return;
            Document read(&file);
            file.ReadDocument(read.Manager());
            EXPECT_LE(read.Manager()->CountLayers(), 3);
            // Each layer has its own ErrorOf, so one whose pixels fail does not keep the others
            // from being tried.
            for (long n = 1; n <= read.Manager()->CountLayers(); ++n)
                ErrorOf([&] { StoredPixels(read.Manager()->GetNthLayer(n)); });
        });
        file.Close();
    }
}

class LiffFiltersTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The resources are compiled from source once for the suite; SetUp makes them current
        // again before each test.
        std::ifstream in(quorvex_test::TestDataPath("../../resources/Files.r"));
        std::string source((std::istreambuf_iterator<char>(in)), {});
        sResources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("liff-resources"), "Files", source);
    }
    static void TearDownTestSuite() { CloseResFile(sResources); }
    void SetUp() override
    {
        folder = TestFolder();
        UseResFile(sResources);
    }

    static inline ResFileRefNum sResources = kResFileNotOpened;
    std::string folder;
};

TEST_F(LiffFiltersTest, FiltersOpenLiffFilesAndTheOlderWritersOnlySave)
{
    CFileFilterManager manager;
    auto* liff = new CLiffFileFilter;
    auto* four = new MQX4LiffFileFilter;
    auto* three = new MQX3LiffFileFilter;
    std::string path = folder + "/x.liff";
    // One byte is no LIFF header, so the answers below cannot depend on valid contents. 'TEXT' is
    // accepted for a file with this name.
    WriteBytes(path, "x", 1);
    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    EXPECT_TRUE(liff->CanOpen(kLiffFileType, ref));
    EXPECT_TRUE(liff->CanOpen('TEXT', ref));
    EXPECT_FALSE(four->CanOpen(kLiffFileType, ref));
    EXPECT_FALSE(three->CanOpen(kLiffFileType, ref));
    EXPECT_EQ(liff->GetSavedFileType(nullptr), kLiffFileType);
    EXPECT_EQ(four->GetSavedFileType(nullptr), OSType('Lif4'));
    EXPECT_EQ(three->GetSavedFileType(nullptr), OSType('Lif3'));
    EXPECT_TRUE(liff->DoesSupportExtension(CBetterString("LiFF")));
    EXPECT_FALSE(liff->DoesSupportExtension(CBetterString("lif")));

    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {
        { "cells.lif", true }, { "cells.Liff", true }, { "liff", true }, // a name without a dot is compared whole
        { "cells.tiff", false }, { "cells.xxLIFF", false }, // six or more characters: the last five, XLIFF
    };
    for (const Case& c : cases) {
        // The type passed is 0, so acceptance has to come from the name.
        Str255 name;
        CBetterString(c.name).GetPStr(name);
        EXPECT_EQ(liff->GetFileType()->Discriminate(name, 0), c.accepted) << c.name;
    }

    // Files the older writers make are LIFF files by type, resource fork included.
    for (CFileFilter* filter : { static_cast<CFileFilter*>(four), static_cast<CFileFilter*>(three) }) {
        Document document;
        document.AddLayer(8, "one", 1);
        CSFFileInfo info;
        info.spec = SpecOf(folder, "made.liff");
        std::unique_ptr<CImageDataFile> out(filter->MakeOutputFile(&info));
        // Holds for both filters, so the version 4 writer must also be a kind of
        // MQX3LiffImageDataFile. The static_cast below relies on this check.
        ASSERT_NE(dynamic_cast<MQX3LiffImageDataFile*>(out.get()), nullptr);
        static_cast<CLiffImageDataFile*>(out.get())->WriteDocument(document.Manager());
        out->Close();
        // The filters report 'Lif4' and 'Lif3' as saved types, yet the file on disk carries the
        // ordinary LIFF type.
        EXPECT_EQ(SpecOf(folder, "made.liff").GetType(), kLiffFileType);
    }
}

} // namespace
