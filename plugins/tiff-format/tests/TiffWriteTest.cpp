// The writer against tifffile and libtiff: every kind of layer reads back in tifffile to the values it holds,
// with its name and the document's calibration; the layout follows the strip and piece rules; tiffinfo has
// nothing to warn of; and our own reader gets the document back.

#include "TiffTestSupport.h"

#include "TiffFormatGlobals.h"

#include "image/CCalibration.h"

namespace {

using namespace tiff_test;

// AddLayer hands the depth to CLayer as it stands. Adding 0x80 asks for grey, so 16 gives
// thousands of colours and 16 | 0x80 a deep grey image.
struct Kind {
    short depth;
    const char* name;
};

// 1-bit, 4-bit grey and colour-table, 8-bit grey and indexed, thousands and millions of colours, deep 12 and 16.
const std::vector<Kind> kKinds
    = { { 1, "one bit" }, { 0x84, "grey four" }, { 4, "four indexed" }, { 0x88, "grey eight" }, { 8, "indexed" },
          { 16, "thousands" }, { 32, "millions" }, { 12, "deep twelve" }, { 16 | 0x80, "deep sixteen" } };

// The values tifffile gives for a layer: its own, but thousands of colours widened to 8-bit samples.
std::vector<UInt16> WrittenValues(CLayer* layer)
{
    std::vector<UInt16> values = LayerValues(layer);
    CLayerLocker pass(layer, false);
    // A deep grey image is told from thousands of colours by its class, since its depth may also
    // read 16; its samples must not be widened.
    if (layer->GetImage()->GetDepth() == 16 && !dynamic_cast<CDeepGrayGWorld*>(layer->GetImage()))
        for (UInt16& value : values)
            value = UInt16(toolbox::Widen5To8(value));
    return values;
}

// Each test gets a new fixture, so a test may replace the document without touching the others.
class TiffWrite : public testing::Test {
protected:
    void SetUp() override
    {
        folder = files_test::TestFolder();
        document = std::make_unique<liff_test::Document>();
    }

    std::string folder;
    std::unique_ptr<liff_test::Document> document;
};

TEST_F(TiffWrite, EveryKindReadsBackInTifffileAndInOurReader)
{
    // The seed differs for each layer, so pages written in the wrong order show up as wrong
    // pixels.
    int seed = 1;
    for (const Kind& kind : kKinds)
        AddLayer(*document, kind.depth, kind.name, seed++);
    document->calibration->SetUnits(1);
    document->calibration->SetCalibration(0.5, 0.25);
    SaveTiff(*document, folder, "kinds.tif");

    EXPECT_EQ(TiffInfo(folder + "/kinds.tif").find("Warning"), std::string::npos);
    TiffCheck check = CheckWithTifffile(folder, "kinds.tif");
    // Stops the test here, because the loop below indexes the pages by the number of kinds.
    ASSERT_EQ(check.pages.size(), kKinds.size()) << check.output;
    // First to last is the order in which SaveTiff lists the layers, so page n must hold
    // written[n].
    std::vector<CLayer*> written;
    for (CLayer* layer = document->Manager()->GetFirstLayer(); layer; layer = document->Manager()->GetNextLayer(layer))
        written.push_back(layer);
    for (size_t n = 0; n < kKinds.size(); ++n) {
        SCOPED_TRACE(kKinds[n].name);
        EXPECT_EQ(check.Pixels(folder, n), WrittenValues(written[n]));
        // TIFF unit 3 is the centimetre and the resolution is in pixels per unit: 10000 / 0.5 is
        // 20000 across, 10000 / 0.25 is 40000 down. Unequal steps would reveal swapped axes.
        EXPECT_EQ(check.pages[n]["xres"], "20000/1");
        EXPECT_EQ(check.pages[n]["yres"], "40000/1");
        EXPECT_EQ(check.pages[n]["unit"], "3");
    }

    OpenedTiff opened = OpenTiff(folder, "kinds.tif");
    std::vector<CLayer*> read = opened.Layers();
    ASSERT_EQ(read.size(), kKinds.size());
    for (size_t n = 0; n < kKinds.size(); ++n) {
        SCOPED_TRACE(kKinds[n].name);
        EXPECT_EQ(LayerName(read[n]), kKinds[n].name);
        // WrittenValues on both sides makes the thousands layer comparable whether it comes back
        // with 5-bit or 8-bit samples.
        EXPECT_EQ(WrittenValues(read[n]), WrittenValues(written[n]));
    }
    double x = 0, y = 0;
    opened.document->calibration->GetCalibration(&x, &y);
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(y, 0.25);
    EXPECT_EQ(opened.document->calibration->GetUnits(), 1);
}

TEST_F(TiffWrite, StripsPiecesAndTheDirectoryChainFollowTheLayout)
{
    // At 100 pixels a row, 81 rows of 8-bit grey are the most that stay within 8 KB: one strip of
    // 8100 bytes, then 19 rows in 1900.
    document = std::make_unique<liff_test::Document>(nullptr, 100, 100);
    AddLayer(*document, 0x88, "grey", 1);
    AddLayer(*document, 12, "ab", 2);
    AddLayer(*document, 8, "indexed", 3);
    SaveTiff(*document, folder, "layout.tif");
    TiffCheck check = CheckWithTifffile(folder, "layout.tif");
    ASSERT_EQ(check.pages.size(), 3u) << check.output;

    auto& grey = check.pages[0];
    // Photometric 0 means white is zero, 1 black is zero, 3 a palette. The 12-bit layer is stored
    // in 16-bit samples, so its range must be given as 0 to 4095. The colour map holds 3 x 256
    // entries.
    EXPECT_EQ(grey["photometric"], "0");
    EXPECT_EQ(grey["rows"], "81");
    EXPECT_EQ(grey["counts"], "8100,1900");
    auto& deep = check.pages[1];
    EXPECT_EQ(deep["photometric"], "1");
    EXPECT_EQ(deep["bits"], "16");
    EXPECT_EQ(deep["min"], "0");
    EXPECT_EQ(deep["max"], "4095");
    // A short name stands in the entry, its NUL counted.
    EXPECT_EQ(deep["name"], "3:616200");
    EXPECT_EQ(check.pages[2]["photometric"], "3");
    EXPECT_EQ(check.pages[2]["colormap"], "768");
    // Uncalibrated: one pixel a unit, no unit.
    EXPECT_EQ(grey["xres"], "1/1");
    EXPECT_EQ(grey["unit"], "1");

    // The chain lists the directory offsets, then "next" and the pointer that ends it. TIFF wants
    // directories at even offsets and 0 after the last one.
    std::istringstream chain(check.chain);
    std::vector<long> offsets;
    for (std::string word; chain >> word && word != "next";)
        offsets.push_back(std::stol(word));
    // Without a "next" word the read fails and -1 stays, so the check for 0 cannot pass by
    // accident.
    long last = -1;
    chain >> last;
    EXPECT_EQ(offsets.size(), 3u);
    for (long offset : offsets)
        EXPECT_EQ(offset % 2, 0) << offset;
    EXPECT_EQ(last, 0);
    EXPECT_EQ(TiffInfo(folder + "/layout.tif").find("Warning"), std::string::npos);
}

TEST_F(TiffWrite, WideColourRowsAndOddPieces)
{
    // Both layers are written as three 8-bit samples, 3000 bytes a row. Two rows make 6000 and a
    // third would pass 8 KB, so ten rows take five strips.
    document = std::make_unique<liff_test::Document>(nullptr, 1000, 10);
    AddLayer(*document, 32, "wide", 1);
    AddLayer(*document, 16, "thousands", 2);
    SaveTiff(*document, folder, "wide.tif");
    TiffCheck check = CheckWithTifffile(folder, "wide.tif");
    ASSERT_EQ(check.pages.size(), 2u) << check.output;
    for (auto& page : check.pages) {
        EXPECT_EQ(page["photometric"], "2");
        EXPECT_EQ(page["bits"], "8,8,8");
        EXPECT_EQ(page["planar"], "1");
        EXPECT_EQ(page["rows"], "2");
        EXPECT_EQ(page["counts"], "6000,6000,6000,6000,6000");
    }

    // Nine bytes of pixels leave an odd length, so the second page's strip starts at an even
    // offset only if the writer pads.
    document = std::make_unique<liff_test::Document>(nullptr, 3, 3);
    AddLayer(*document, 0x88, "odd one", 1);
    AddLayer(*document, 0x88, "odd two", 2);
    SaveTiff(*document, folder, "odd.tif");
    check = CheckWithTifffile(folder, "odd.tif");
    ASSERT_EQ(check.pages.size(), 2u) << check.output;
    EXPECT_EQ(check.pages[0]["counts"], "9");
    EXPECT_EQ(std::stol(check.pages[1]["offsets"]) % 2, 0);
    EXPECT_EQ(TiffInfo(folder + "/odd.tif").find("Warning"), std::string::npos);
}

TEST(TiffFileSize, DocumentsPastFourGigabytesFailBeforeWriting)
{
    // A page is 4080 x 4080 x 3 = 49,939,200 bytes, and 85 of them take 4,244,832,000. The pixels
    // of 86 are still 196,096 bytes short of 2^32, so a check of the pixels alone against that
    // limit would let them pass.
    CFileImageInfo large;
    large.width = 4080;
    large.height = 4080;
    large.samples = 3;
    large.depth = 32;
    std::vector<CFileImageInfo> images(85, large);
    EXPECT_EQ(image_test::ErrorOf([&] { CTiffImageDataFile::CheckFileSize(images); }), 0);
    images.resize(86, large);
    EXPECT_EQ(image_test::ErrorOf([&] { CTiffImageDataFile::CheckFileSize(images); }), kErrTiffTooLarge);
}

// Describes every layer as a page of 4080 x 4080 in millions of colours, as a document too large for a TIFF has.
class HugePages : public CTiffImageDataFile {
public:
    using CTiffImageDataFile::CTiffImageDataFile;
    void StudyForWriting(CFileImageInfo& info, CLayer* layer) override
    {
        // The base class goes first so that the large sizes replace its own. The layers themselves
        // stay 3 x 3 in memory.
        CTiffImageDataFile::StudyForWriting(info, layer);
        info.width = info.height = 4080;
        info.samples = 3;
        info.depth = 32;
    }
};

TEST_F(TiffWrite, TooLargeADocumentFailsAndTheOldFileStays)
{
    document = std::make_unique<liff_test::Document>(nullptr, 3, 3);
    // 86 is the count that the size check above refuses for pages of this size.
    for (int n = 0; n < 86; ++n)
        AddLayer(*document, 0x88, "page", n);
    files_test::WriteBytes(folder + "/kept.tif", "old file", 8);
    // SaveTiff cleans up the safe save and throws again, so the error arrives here with the old
    // file expected in place.
    EXPECT_EQ(image_test::ErrorOf([&] { SaveTiff<HugePages>(*document, folder, "kept.tif"); }), kErrTiffTooLarge);
    const MessageLocation message = DecodeMessageReference(gLastMessage);
    EXPECT_EQ(message.listId, gRB + kTiffMessagesList);
    EXPECT_EQ(message.index, kMsgTiffTooLarge);
    auto kept = files_test::ReadBytes(folder + "/kept.tif");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old file");
}

} // namespace
