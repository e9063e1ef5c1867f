/*
 * These tests damage a small LIFF file one field at a time and check how CLiffImageDataFile copes.
 * The fixture saves a three-layer document once per test, keeps its bytes and a list of its block
 * headers, and works out from them which bytes to overwrite. A test copies the bytes, changes the
 * copy and passes it to Open, which writes it to disk and reads the file header and index. Damage
 * to the header or the block chain shows in ValidFile and GetImageCount. Damage inside a block
 * shows only when ReadAll reads the document and its pixels, so those tests first assert that the
 * file is valid.
 */
#include "LiffDocumentTestSupport.h"
#include "files/LZOLibrary.h"
#include "files/LiffBlockHeader.h"
#include "files/MLZOCompressor.h"
#include "files/MLZODecompressor.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace files_test;
using namespace liff_test;
using toolbox::LoadBE32;
using toolbox::StoreBE16;
using toolbox::StoreBE32;
using toolbox::StoreBE64;

namespace {

using Bytes = std::vector<UInt8>;

// The offset is where the 24-byte block header starts, counted from the start of the file. The
// tests patch header fields relative to it: tag at +0, sub-id at +2, next at +4 and length at +16,
// all big-endian.
struct Block {
    size_t offset;
    LiffBlockHeader header;
};

// The blocks of a well-formed version-5 file, in order.
std::vector<Block> BlocksOf(const Bytes& bytes)
{
    std::vector<Block> blocks;
    // The first block follows the 20-byte file header, and each next is an offset from the start
    // of the file, not a distance. The walk ends when next reaches the file's size. A next that
    // went back would keep it looping, so only undamaged bytes may be passed in.
    for (size_t at = 20; at < bytes.size();) {
        Block block { at, {} };
        block.header.Decode(bytes.data() + at, 5);
        blocks.push_back(block);
        at = size_t(block.header.next);
    }
    return blocks;
}

// Each test starts from a freshly saved good file, so damage done in one cannot reach another.
class LiffDamagedFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = TestFolder();
        // The tests rely on the order and depth of these layers: the first image is 8-bit and has
        // a colour table, the second is 12-bit and has a lookup table. The calibration and the
        // variable are there so that the file also holds blocks other than images.
        Document document;
        document.AddLayer(8, "first", 1);
        document.AddLayer(12, "deep", 2);
        document.AddLayer(32, "third", 3);
        CLayer* first = document.Manager()->GetNthLayer(1);
        first->AttachUserData(new CFloatVariable(CBetterString("Rmax"), 1, 1.8));
        document.calibration->SetCalibration(0.5, 0.5);
        Save(document, SpecOf(folder, "good.liff"));
        good = ReadBytes(folder + "/good.liff");
        blocks = BlocksOf(good);
    }

    // The image blocks' offsets and where the pixel data of each starts.
    std::vector<Block> Images() const
    {
        std::vector<Block> images;
        for (const Block& block : blocks)
            if (block.header.tag == kLiffImageTag)
                images.push_back(block);
        return images;
    }
    // The pixel data follows the 24-byte block header and 298 bytes of image description. It
    // begins with four 32-bit numbers: width at +0, height at +4, raw size at +8 and compressed
    // size at +12. The compressed bytes start at +16.
    static size_t PixelsOf(const Block& image) { return image.offset + 24 + 298; }
    // Returns the first block with this tag, as a reference into the fixture's own list. A missing
    // block throws, which fails the test instead of letting it patch a wrong offset.
    const Block& Tagged(UInt16 tag) const
    {
        for (const Block& block : blocks)
            if (block.header.tag == tag)
                return block;
        throw std::runtime_error("no such block");
    }

    // Opens the damaged bytes: the file, after ReadFileHeader.
    std::unique_ptr<CLiffImageDataFile> Open(const Bytes& bytes, const std::string& name = "damaged.liff")
    {
        WriteBytes(folder + "/" + name, bytes.data(), bytes.size());
        auto file = std::make_unique<CLiffImageDataFile>();
        file->OpenDataLoad(SpecOf(folder, name));
        file->ReadFileHeader();
        return file;
    }

    // Reads every layer of an opened file into a document: the first failure's error, 0 when all read.
    long ReadAll(CLiffImageDataFile& file)
    {
        Document document(&file);
        // The pixels are fetched inside ErrorOf as well, so an error that comes up only when a
        // layer's pixels are asked for counts like one from ReadDocument. Layers are numbered from
        // 1.
        return ErrorOf([&] {
            file.ReadDocument(document.Manager());
            for (long n = 1; n <= document.Manager()->CountLayers(); ++n)
                StoredPixels(document.Manager()->GetNthLayer(n));
        });
    }

    std::string folder;
    // Tests copy these bytes before changing them. The block list describes these bytes only, and
    // its offsets no longer hold once a copy has had data inserted or removed.
    Bytes good;
    std::vector<Block> blocks;
};

// The undamaged file must pass here, or the failures expected by the other tests would prove
// nothing about their damage.
TEST_F(LiffDamagedFileTest, TheGoodFileReadsWhole)
{
    auto file = Open(good);
    ASSERT_TRUE(file->ValidFile());
    EXPECT_EQ(file->GetImageCount(), 3);
    EXPECT_EQ(ReadAll(*file), 0);
}

// FindSize walks to the first image block alone; at the end of the file, or in a block it cannot read, it finds
// none.
TEST_F(LiffDamagedFileTest, FindSizeTakesTheFirstImageBlocksSize)
{
    // A length of 30 leaves 10 of the first block header's 24 bytes. The sizes are compared only
    // where an image is expected.
    struct Case {
        const char* what;
        size_t length;
        bool found;
    } cases[] = {
        { "the whole file", good.size(), true },
        { "the header only", 20, false },
        { "cut inside the first block header", 30, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = Open(Bytes(good.begin(), good.begin() + long(c.length)));
        EXPECT_EQ(file->FindSize(), c.found);
        int width = 0, height = 0;
        file->GetSizes(&width, &height);
        if (c.found) {
            EXPECT_EQ(width, kWidth);
            EXPECT_EQ(height, kHeight);
        }
    }
}

// Indexing stops at the first block that is damaged and keeps the images before it. Damage to the
// second image therefore leaves 1 and damage to the third leaves 2, while damage to the first
// leaves none and the file is refused.
TEST_F(LiffDamagedFileTest, DamagedChainsAndBlockHeadersEndTheIndex)
{
    auto images = Images();
    // Some values aim at particular checks. The 64-bit length is 2^64 - 9: added to the first
    // block's data offset, 20 + 24 = 44, it wraps round to 35, which would look like a place
    // inside the file. An image count of 0xFFFF is -1 as a signed 16-bit number. A bad next costs
    // the block that holds it, even though that block's own data is whole.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        long imagesIndexed; // 0: the file is refused
    } cases[] = {
        { "second image's sub-id is not 0", [&](Bytes& b) { StoreBE16(&b[images[1].offset + 2], 1); }, 1 },
        { "first image's sub-id is not 0", [&](Bytes& b) { StoreBE16(&b[images[0].offset + 2], 3); }, 0 },
        { "first block's next is itself", [&](Bytes& b) { StoreBE64(&b[20 + 4], 20); }, 0 },
        { "a next that goes back", [&](Bytes& b) { StoreBE64(&b[images[1].offset + 4], 20); }, 1 },
        { "a next past the end", [&](Bytes& b) { StoreBE64(&b[images[1].offset + 4], b.size() + 1); }, 1 },
        { "a 64-bit length past the end", [&](Bytes& b) { StoreBE64(&b[20 + 16], ~UInt64(0) - 8); }, 0 },
        { "a length just past the end", [&](Bytes& b) { StoreBE64(&b[images[2].offset + 16], b.size()); }, 2 },
        { "cut inside the second image", [&](Bytes& b) { b.resize(PixelsOf(images[1]) + 10); }, 1 },
        { "cut inside the first block header", [&](Bytes& b) { b.resize(30); }, 0 },
        { "cut after the header", [&](Bytes& b) { b.resize(20); }, 0 },
        { "no image announced", [&](Bytes& b) { StoreBE16(&b[12], 0); }, 0 },
        { "a negative image count", [&](Bytes& b) { StoreBE16(&b[12], 0xFFFF); }, 0 },
        { "an image of width 0", [&](Bytes& b) { StoreBE32(&b[PixelsOf(images[0])], 0); }, 0 },
        { "an image of height 70000", [&](Bytes& b) { StoreBE32(&b[PixelsOf(images[0]) + 4], 70000); }, 0 },
        { "an unknown image type", [&](Bytes& b) { StoreBE32(&b[images[2].offset + 24 + 22], 99); }, 2 },
        { "an image block too short for its sizes", [&](Bytes& b) { StoreBE64(&b[images[0].offset + 16], 12); }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.damage(bytes);
        auto file = Open(bytes);
        EXPECT_EQ(file->ValidFile(), c.imagesIndexed > 0);
        if (c.imagesIndexed > 0) {
            EXPECT_EQ(file->GetImageCount(), c.imagesIndexed);
        }
    }
}

// Other writers may store an image's rows without the padding this program's images have: the image reads as
// the same pixels, not as rows sheared by the missing padding.
TEST_F(LiffDamagedFileTest, RowsStoredWithoutTheirPaddingReadAsTheSameImage)
{
    // The first image is 8-bit, so one pixel is one byte and an unpadded row is exactly kWidth
    // bytes.
    const Block image = Images()[0];
    const size_t pixels = PixelsOf(image);
    const UInt32 rawSize = LoadBE32(&good[pixels + 8]);
    const UInt32 compressedSize = LoadBE32(&good[pixels + 12]);
    InitLZOLibrary();
    Bytes raw(rawSize);
    unsigned long produced = 0;
    ASSERT_TRUE(MLZODecompressor::Decompress(&good[pixels + 16], compressedSize, raw.data(), raw.size(), produced));
    ASSERT_EQ(produced, raw.size());
    const size_t rowBytes = rawSize / kHeight;
    // Without padding in the good file, the stripped rows would equal the stored ones and the test
    // would show nothing.
    ASSERT_GT(rowBytes, size_t(kWidth));
    Bytes rows;
    for (size_t y = 0; y < size_t(kHeight); ++y)
        rows.insert(rows.end(), raw.begin() + long(y * rowBytes), raw.begin() + long(y * rowBytes + kWidth));
    // The buffer starts at the worst-case size because compression can make data longer, and is
    // then cut to the length Compress returns.
    Bytes packed(MLZOCompressor::WorstCaseSize(rows.size()));
    Bytes work(MLZOCompressor::WorkSize());
    packed.resize(MLZOCompressor::Compress(rows.data(), rows.size(), packed.data(), work.data()));

    // The block holds the unpadded rows; it and the blocks after it move by the change in its length.
    Bytes bytes(good.begin(), good.begin() + long(pixels + 8));
    // Makes room for the new raw and compressed sizes. Width and height before them are kept from
    // the good file.
    bytes.resize(bytes.size() + 8);
    StoreBE32(&bytes[pixels + 8], UInt32(rows.size()));
    StoreBE32(&bytes[pixels + 12], UInt32(packed.size()));
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    bytes.insert(bytes.end(), good.begin() + long(pixels + 16 + compressedSize), good.end());
    // Signed, because the new data may be shorter. If 500 compressed bytes become 480, delta is
    // -20: a later block at 2000 is found at 1980, and its next of 2500 becomes 2480.
    const long delta = long(packed.size()) - long(compressedSize);
    for (const Block& block : blocks) {
        // Blocks before the image need no change, since neither they nor the image's header move.
        if (block.offset < image.offset)
            continue;
        // The image block keeps its offset, and both its next and its length change. Later blocks
        // are shifted but keep their length, so only their next is corrected.
        const size_t at = block.offset == image.offset ? block.offset : size_t(long(block.offset) + delta);
        StoreBE64(&bytes[at + 4], UInt64(long(block.header.next) + delta));
        if (block.offset == image.offset)
            StoreBE64(&bytes[at + 16], UInt64(long(block.header.length) + delta));
    }

    // The two files are open together, so this one needs its own name.
    auto unpadded = Open(bytes, "unpadded.liff");
    auto padded = Open(good);
    ASSERT_TRUE(unpadded->ValidFile());
    Document fromUnpadded(unpadded.get());
    Document fromPadded(padded.get());
    unpadded->ReadDocument(fromUnpadded.Manager());
    padded->ReadDocument(fromPadded.Manager());
    EXPECT_EQ(ShownPixels(fromUnpadded.Manager()->GetNthLayer(1)), ShownPixels(fromPadded.Manager()->GetNthLayer(1)));
}

TEST_F(LiffDamagedFileTest, AStaleNextLayerNumberNeverNumbersANewLayerLikeAnOldOne)
{
    // Zero and -5 are no usable layer numbers. The 2 is positive and looks plausible, so a check
    // of the sign alone would let it through in a file with three layers.
    for (SInt16 stored : { SInt16(0), SInt16(-5), SInt16(2) }) {
        SCOPED_TRACE(stored);
        Bytes bytes = good;
        StoreBE16(&bytes[14], UInt16(stored));
        auto file = Open(bytes);
        Document document(file.get());
        file->ReadDocument(document.Manager());
        long highest = 0;
        for (long n = 1; n <= document.Manager()->CountLayers(); ++n)
            highest = std::max(highest, document.Manager()->GetNthLayer(n)->GetLayerID());
        EXPECT_GT(document.Manager()->GetNextLayerID(), highest);
    }
}

TEST_F(LiffDamagedFileTest, VersionsThreeAndFourFailTheirAssertionAndAboveFiveIsRefused)
{
    for (SInt32 version : { 3, 4 }) {
        Bytes bytes = good;
        StoreBE32(&bytes[8], UInt32(version));
        WriteBytes(folder + "/v.liff", bytes.data(), bytes.size());
        // Open is not used here, because the error must be caught around ReadFileHeader alone. The
        // file is already open when that call fails, so it is closed before the next pass writes
        // v.liff again.
        CLiffImageDataFile file;
        file.OpenDataLoad(SpecOf(folder, "v.liff"));
        EXPECT_EQ(ErrorOf([&] { file.ReadFileHeader(); }), kAssertionFailure) << version;
        file.Close();
    }
    Bytes bytes = good;
    StoreBE32(&bytes[8], 6);
    EXPECT_FALSE(Open(bytes)->ValidFile());
    // The version goes back to 5 in the next line, so that the changed bytes at 4 are the only
    // reason left for the refusal.
    StoreBE32(&bytes[4], 'keId');
    StoreBE32(&bytes[8], 5);
    EXPECT_FALSE(Open(bytes)->ValidFile());
}

TEST_F(LiffDamagedFileTest, DamagedPixelDataFailsTheLayersReadWith1014)
{
    auto images = Images();
    // Offsets inside the first image's pixel data (8-bit) and the second's (12-bit deep grey).
    size_t first = PixelsOf(images[0]);
    size_t deep = PixelsOf(images[1]);
    UInt32 firstCompressed = LoadBE32(&good[first + 12]);
    UInt32 deepCompressed = LoadBE32(&good[deep + 12]);
    // After the compressed bytes comes a 32-bit colour-table size, then the table itself, then for
    // the deep image its lookup table, which starts with its entry count. A 12-bit image needs
    // 2^12 = 4096 entries, so the 256 stored below is wrong though it lies within the block.
    size_t deepTable = deep + 16 + deepCompressed;
    size_t deepLUT = deepTable + 4 + LoadBE32(&good[deepTable]);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        { "colour-table size not that of its entries",
            [&](Bytes& b) { StoreBE32(&b[first + 16 + firstCompressed], 16); } },
        { "colour-table entry count beyond its size",
            [&](Bytes& b) { StoreBE16(&b[first + 20 + firstCompressed + 6], 300); } },
        { "colour table past the block", [&](Bytes& b) { StoreBE32(&b[first + 16 + firstCompressed], 0x7FFFFFF0); } },
        { "compressed size past the block", [&](Bytes& b) { StoreBE32(&b[first + 12], 0xFFFFFFF0); } },
        { "raw size larger than the image", [&](Bytes& b) { StoreBE32(&b[first + 8], 0x7FFFFFFF); } },
        { "raw size smaller than the data", [&](Bytes& b) { StoreBE32(&b[first + 8], 10); } },
        { "compressed bytes damaged", [&](Bytes& b) { b[first + 16 + 3] ^= 0xFF, b[first + 16 + 4] ^= 0x55; } },
        { "a width its pixel data has not", [&](Bytes& b) { StoreBE32(&b[first], kWidth * 2); } },
        { "deep LUT size other than 2^bits", [&](Bytes& b) { StoreBE32(&b[deepLUT], 256); } },
        { "deep LUT size past the block", [&](Bytes& b) { StoreBE32(&b[deepLUT], 0xFFFFFFFF); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.damage(bytes);
        auto file = Open(bytes);
        // The index accepts all of these files, so the error has to come from reading the layers.
        ASSERT_TRUE(file->ValidFile());
        long error = ReadAll(*file);
        // Damaged compressed bytes may by chance still decompress to the right length.
        if (std::string(c.what) == "compressed bytes damaged") {
            EXPECT_TRUE(error == 0 || error == kErrLiffBadImageData) << error;
        } else {
            EXPECT_EQ(error, kErrLiffBadImageData);
        }
    }
}

TEST_F(LiffDamagedFileTest, DocumentBlocksOfTheWrongSizeAreRefused)
{
    const Block& calibration = Tagged(kLiffCalibrationTag);
    Bytes bytes = good;
    // Only the length changes. The block's next still leads to the following block, so the file
    // stays valid and the error comes from reading the document.
    StoreBE64(&bytes[calibration.offset + 16], 59);
    auto file = Open(bytes);
    ASSERT_TRUE(file->ValidFile());
    EXPECT_EQ(ReadAll(*file), kErrLiffBadImageData);
}

// A block of some plug-in that none installed takes: the rest of the file reads and the user is told once the
// read ends.
TEST_F(LiffDamagedFileTest, BlocksNoPlugInTakesAreSkippedAndAlert8202SaysSo)
{
    ResFileRefNum alerts = OpenFrameworkResources("liff-alerts", { "Files.r" });
    ASSERT_NE(alerts, kResFileNotOpened);
    ScopeGuard close([alerts] { CloseResFile(alerts); });
    // The first case writes back the tag already there and expects no alert, which shows that the
    // alert in the second comes from the unknown tag.
    struct Case {
        const char* name;
        UInt16 calibrationTag;
        SInt16 alertID;
    };
    const Case cases[] = {
        { "every block taken", kLiffCalibrationTag, 0 },
        { "a plug-in's block", 0x7A7A, 8202 },
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        StoreBE16(&bytes[Tagged(kLiffCalibrationTag).offset], c.calibrationTag);
        auto file = Open(bytes);
        ASSERT_TRUE(file->ValidFile()) << c.name;
        // Clears the alert of the previous pass, which would otherwise be taken for this one's.
        // The answer is set before the read so that the alert does not wait for a user, and is
        // reset afterwards.
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(1);
        EXPECT_EQ(ReadAll(*file), noErr) << c.name;
        EXPECT_EQ(toolbox::LastAlert().alertID, c.alertID) << c.name;
        toolbox::AnswerNextAlert(0);
    }
}

// A variable class of some plug-in: registered, and derived from a variable, but not one of the automation
// engine's own.
class PlugInVariable : public CFloatVariable {
public:
    // Without this override a clone would be made by the base class and would no longer be a
    // PlugInVariable.
    CVariable* CloneVariable() const override { return new PlugInVariable(*this); }
};
TCL_DEFINE_CLASS_INFO(PlugInVariable)

TEST_F(LiffDamagedFileTest, UserDataMakesOnlyTheAutomationEnginesVariableClasses)
{
    _TCLForceReferencePlugInVariable();
    Document document;
    CLayer* layer = document.AddLayer(8, "plug-in data", 1);
    layer->AttachUserData(new PlugInVariable);
    Save(document, SpecOf(folder, "plugin.liff"));
    // The class is unregistered while the file is opened, so a failed assertion there leaves
    // nothing registered for later tests.
    gClassInfoPlugInVariable.Unregister();
    auto file = Open(ReadBytes(folder + "/plugin.liff"));
    ASSERT_TRUE(file->ValidFile());
    // Registered again before the read, so that paramErr means the class was refused for its kind,
    // not because its name was unknown.
    _TCLForceReferencePlugInVariable();
    EXPECT_EQ(ReadAll(*file), paramErr);
    gClassInfoPlugInVariable.Unregister();
}

} // namespace
