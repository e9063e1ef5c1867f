/*
 * Exercises the two raw filters from saving to reading back. Layers filled with a computed pattern
 * are saved through the file-filter manager, the bytes are checked by Python, and stacks are
 * opened again to compare pixels, names and time stamps. Other tests build sound or damaged stacks
 * with Python's struct, so that the reader is judged on bytes the writer did not make. The fixture
 * registers new filters at each set-up and owns the one document being written; the tests that
 * check saved bytes in Python are skipped when numpy is missing.
 */
#include "CQuorVexRawFormat.h"
#include "CQuorVexRawImageDataFile.h"
#include "CRawFormat.h"
#include "RawFormatTexts.h"

#include "files/tests/FormatPlugInTestSupport.h"

#include "documents/CBenchMainDocument.h"
#include "files/CFileFilterManager.h"
#include "foundation/CTimeStamp.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "support/NumpyScript.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using files_test::ErrorOf;
using files_test::SpecOf;
using quorvex_test::ArrayOf;
using quorvex_test::NumpyArray;

// The resource base handed to SetUpFor with gRB. The test of damaged stacks therefore expects its
// failure texts in list 22700 + 1 = 22701.
constexpr short kBase = 22700;

// The value of pixel (x, y) of the tests' layers, within mask.
UInt32 Pattern(long x, long y, int seed, UInt32 mask)
{
    // Pixel (3, 2) with seed 1 gives 21 + 262 + 1009 + 2 = 1294, which a mask of 0xFF cuts to 14.
    // The seed moves the values by 1009 a step, so layers of the same size with seeds 1 and 2
    // differ.
    return UInt32(x * 7 + y * 131 + seed * 1009 + (x * y) / 3) & mask;
}

std::string NameOf(const CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

SInt64 StampOf(const CLayer* layer)
{
    SInt64 stamp = 0;
    layer->GetTimeStamp()->GetMicroseconds(&stamp);
    return stamp;
}

// The pixels of a layer as values in the processor's order: deep samples and 16-bit pixels as uint16, 32-bit
// pixels as uint32, shallower pixels as uint8 indexes, row after row without padding.
struct Pixels {
    std::vector<UInt8> bytes;
    std::vector<UInt16> words;
    std::vector<UInt32> longs;
    bool operator==(const Pixels&) const = default;
};

Pixels PixelsOf(CLayer* layer)
{
    // The locker lives until the function returns, so the image is fetched and copied out entirely
    // within its scope.
    CLayerLocker pass(layer, false);
    CGWorld* image = layer->GetImage();
    Rect bounds;
    image->GetSize(&bounds);
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    Pixels pixels;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            const UInt8* row = reinterpret_cast<const UInt8*>(image->GetBaseAddress()) + y * image->GetRowBytes();
            // The deep test comes before the tests of depth, so that deep samples are not taken
            // for 16-bit colour pixels.
            if (dynamic_cast<CDeepGrayGWorld*>(image))
                pixels.words.push_back(image->GetIndexValueOfPixel(x, y));
            else if (image->GetDepth() == 16)
                pixels.words.push_back(toolbox::LoadPixel16(row + 2 * x));
            else if (image->GetDepth() == 32)
                pixels.longs.push_back(
                    toolbox::LoadPixel32(image->GetBaseAddress() + y * image->GetRowBytes() + 4 * x));
            else {
                const short bits = image->GetDepth();
                const long bit = x * bits;
                // The leftmost pixel sits in the high bits. At 4 bits, pixel 1 starts at bit 4, so
                // its byte is shifted right by 8 - 4 - 4 = 0 and masked with 15.
                pixels.bytes.push_back(UInt8((row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1)));
            }
        }
    return pixels;
}

class RawFormatTest : public files_test::FormatPlugInTest {
protected:
    // The string lists are opened once for the suite, ahead of the first set-up, because the
    // filters made there load their names from them.
    static void SetUpTestSuite() { OpenResources("../RawFormat.r", "../../../core/resources"); }

    void SetUp() override
    {
        // This must come before the filters are made: SetNames adds gRB to the number of the list
        // it loads from.
        SetUpFor(gRB, kBase);
        // The filters are not deleted by this class: the file-filter manager owns them once they
        // are registered, and raw and stack merely point at them.
        raw = new CRawFormat;
        raw->RegisterFileFilter();
        stack = new CQuorVexRawFormat;
        stack->RegisterFileFilter();
    }
    void TearDown() override
    {
        // The manager lets go of the document's file while the document still exists. Tests that
        // call TearDown themselves may have no document yet, hence the check.
        if (document)
            manager->DetachFile(document.get());
        document.reset();
        FormatPlugInTest::TearDown();
    }

    CLayerManager* Manager() const { return document->GetLayerManager(); }

    // A layer of the depth (0x80: grey) at the bottom of the document, filled with the pattern; the first layer
    // makes the document, of its size.
    CLayer* AddLayer(short depth, short width, short height, const std::string& name, int seed = 1)
    {
        // The first call alone sets the document's size. The fill loops below use width and height
        // again, so a later call must not pass a larger size than the first.
        if (!document)
            document = std::make_unique<CBenchMainDocument>(nullptr, width, height, nullptr);
        auto* layer = new CLayer(Manager(), kImageLayer, depth);
        Manager()->AddLayer(layer);
        // Moving each new layer to the last position keeps the order of the calls: the first one
        // added is layer 1, which is the order the tests expect in the file.
        Manager()->GetLayerList()->MoveItemToIndex(Manager()->GetLayerPosition(layer), Manager()->CountLayers());
        layer->SetLayerName(CBetterString(name.c_str()));
        CLayerLocker pass(layer, true);
        CGWorld* image = layer->GetImage();
        CGWLocker lock(image, false);
        if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
            // The maximum value serves as a bit mask, which works for values of the form 2^n - 1,
            // such as 4095.
            deep->RewriteRows([&](long y, UInt16* values, long w) {
                for (long x = 0; x < w; ++x)
                    values[x] = UInt16(Pattern(x, y, seed, deep->GetMaxValue()));
            });
            return layer;
        }
        const short bits = image->GetDepth();
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) {
                UInt8* row = reinterpret_cast<UInt8*>(image->GetBaseAddress()) + y * image->GetRowBytes();
                // The masks leave the top byte of a 32-bit pixel and the top bit of a 16-bit pixel
                // clear. The file stores red, green and blue alone, so anything in the top byte
                // would be lost on the way back and spoil the comparison.
                if (bits == 32)
                    toolbox::StorePixel32(row + 4 * x, Pattern(x, y, seed, 0x00FFFFFF));
                else if (bits == 16)
                    toolbox::StorePixel16(row + 2 * x, UInt16(Pattern(x, y, seed, 0x7FFF)));
                else {
                    // Packed pixels, the leftmost in the high bits of its byte.
                    const long bit = x * bits;
                    // The pixel's bits are cleared and then set, so that its neighbours in the
                    // byte survive. At 1 bit, pixel 3 gives a shift of 8 - 1 - 3 = 4 and a mask of
                    // 0x10.
                    const int shift = 8 - bits - int(bit % 8);
                    const UInt8 mask = UInt8(((1u << bits) - 1) << shift);
                    row[bit / 8] = UInt8((row[bit / 8] & ~mask) | ((Pattern(x, y, seed, 0xFF) << shift) & mask));
                }
            }
        return layer;
    }

    // Saves the document in the filter's format; the document then holds the written file.
    void SaveAs(CFileFilter* filter, const std::string& name)
    {
        // The selected file type decides which filter DoSaveAs writes with, so it has to be chosen
        // first.
        manager->SelectAFileType(filter->GetFileType());
        EXPECT_EQ(ErrorOf([&] { EXPECT_TRUE(manager->DoSaveAs(document.get(), SpecOf(folder, name))); }), 0);
    }

    // What a Python script prints; raw_path is the file of the name, and struct and numpy are imported.
    std::string Python(const std::string& name, const std::string& script, const std::vector<NumpyArray>& arrays = {})
    {
        // The path goes into a single-quoted Python string as it is, so it must hold no quote or
        // backslash.
        return quorvex_test::NumpyOutput(
            "import struct\nraw_path = '" + Path(name) + "'\ndata = open(raw_path, 'rb').read()\n" + script, arrays);
    }

    // Writes a raw stack with Python's struct: images is a list of blocks (w, h, depth, pixels, then samples,
    // bps, stamp, name, and length to override the block length); count < 0 counts them.
    void WriteStack(const std::string& name, const std::string& images, const std::string& magic = "QXRW",
        int version = 1, int count = -1)
    {
        // The '>' formats pack big-endian without padding. The information is 3 + 1 + 8 + 4 = 16
        // bytes and a 256-byte name, 272 in all; mark, length, width and height add 16 more, which
        // makes the 288 of the default length. Width and height are packed as signed numbers, so a
        // test can write a negative height. The name's length must fit one byte.
        const std::string script = "def block(w, h, depth, pixels, samples=1, bps=2, stamp=0, name=b'', length=None):\n"
                                   "    info = struct.pack('>BBBxq4x', depth, samples, bps, stamp)\n"
                                   "    info += (bytes([len(name)]) + name).ljust(256, b'\\0')\n"
                                   "    if length is None: length = 288 + len(pixels)\n"
                                   "    return b'rIMG' + struct.pack('>Iii', length, w, h) + info + pixels\n"
                                   "images = ["
            + images + "]\ncount = " + std::to_string(count) + "\nif count < 0: count = len(images)\n" + "header = b'"
            + magic + "' + struct.pack('>II', " + std::to_string(version) + ", count)\n" + "open('" + Path(name)
            + "', 'wb').write(header + b''.join(images))\n";
        quorvex_test::NumpyOutput("import struct\n" + script, {});
    }

    CRawFormat* raw = nullptr;
    CQuorVexRawFormat* stack = nullptr;
    std::unique_ptr<CBenchMainDocument> document;
};

// The expected sizes follow from the row lengths: 10 pixels of 1 bit round up to 2 bytes, times 2
// rows is 4; 3 x 2 samples of 12 bits take two bytes each, 12; 5 pixels of 32 bits take three
// bytes each, 15; and 4 x 3 pixels of 16 bits take 24.
TEST_F(RawFormatTest, HeaderlessRawFilesHoldTheRowsOfEachDepth)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is missing";
    struct Case {
        short depth;
        short width, height;
        long bytes;
        // numpy's view of the layer's values as the file should hold them (values, the layer's pixels).
        const char* expected;
    } cases[] = {
        { 1, 10, 2, 4, "np.packbits(values.reshape(2, 10) == 1, axis=1)" },
        { 12 | 0x80, 3, 2, 12, "values.astype('>u2')" },
        { 32, 5, 1, 15, "np.stack([red(values), green(values), blue(values)], -1).astype(np.uint8)" },
        // 16-bit colour pixels are stored big-endian, the same bytes on every processor.
        { 16, 4, 3, 24, "values.astype('>u2')" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        // AddLayer keeps the document made by its first call, so without a fresh fixture the next
        // depth would be drawn into a document of the previous size.
        TearDown();
        SetUp();
        CLayer* layer = AddLayer(c.depth, c.width, c.height, "only");
        const Pixels pixels = PixelsOf(layer);
        SaveAs(raw, "rows.raw");
        ASSERT_EQ(std::filesystem::file_size(Path("rows.raw")), uintmax_t(c.bytes));
        // PixelsOf fills one of its three vectors for a layer, so the one that is not empty holds
        // the values and settles the numpy type.
        NumpyArray values = !pixels.words.empty() ? ArrayOf("values", "uint16", pixels.words)
            : !pixels.longs.empty()               ? ArrayOf("values", "uint32", pixels.longs)
                                                  : ArrayOf("values", "uint8", pixels.bytes);
        // The expression is pasted into the script and compared as bytes, so a wrong byte order or
        // element size fails as surely as a wrong value.
        EXPECT_EQ(
            Python("rows.raw", std::string("print(data == (") + c.expected + ").tobytes())\n", { values }), "True\n");
    }
}

TEST_F(RawFormatTest, HeaderlessRawLayersFollowOneAnotherAndTheFileIsNeverOpened)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is missing";
    // Different seeds make a swapped or repeated layer show. Each layer takes 100 x 100 = 10000
    // bytes, hence the split at 10000 and the total of 20000 with nothing between or after them.
    const Pixels first = PixelsOf(AddLayer(8, 100, 100, "first", 1));
    const Pixels second = PixelsOf(AddLayer(8, 100, 100, "second", 2));
    SaveAs(raw, "two.raw");
    EXPECT_EQ(Python("two.raw", "print(len(data), data[:10000] == a.tobytes(), data[10000:] == b.tobytes())\n",
                  { ArrayOf("a", "uint8", first.bytes), ArrayOf("b", "uint8", second.bytes) }),
        "20000 True True\n");
    // The raw filter answers false from CanLoad, so the manager is expected to find no filter for
    // the file, even though its extension matches.
    EXPECT_EQ(ErrorOf([&] { manager->DoOpen(SpecOf(folder, "two.raw")); }), kErrNoFilterCanOpen);
    EXPECT_TRUE(manager->made.empty());
}

TEST_F(RawFormatTest, ARawStackOfDeepLayersHoldsTheirHeadersAndBigEndianSamplesAndReadsBackTheSame)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is missing";
    for (short bits : { 12, 16 }) {
        SCOPED_TRACE(bits);
        TearDown();
        SetUp();
        std::vector<Pixels> written;
        std::vector<SInt64> stamps;
        for (int n = 0; n < 3; ++n) {
            CLayer* layer = AddLayer(short(bits | 0x80), 640, 480, "plane " + std::to_string(n + 1), n + 1);
            // The stamps lie one second apart so that each identifies its plane, and past
            // kOldestTimeStamp because an older one would not be given back to the layer.
            layer->GetTimeStamp()->SetMicroseconds(CQuorVexRawImageDataFile::kOldestTimeStamp + 1000000LL * (n + 1));
            written.push_back(PixelsOf(layer));
            // The stamp is taken from the layer rather than from the number just set, so the
            // comparison is with what the layer really holds.
            stamps.push_back(StampOf(layer));
        }
        SaveAs(stack, "planes.quorvexraw");
        // Within a block the depth is at byte 16, the stamp at 20, the name's length at 32, its
        // characters from 33 and the pixels from 288. The length counts the header too, so adding
        // it to off lands on the next mark.
        const std::string check
            = "off = 12\n"
              "print(len(data), struct.unpack('>4sII', data[:12]))\n"
              "for plane in (p0, p1, p2):\n"
              "    mark, length, w, h = struct.unpack('>4sIii', data[off:off + 16])\n"
              "    depth, samples, bps, spare, stamp = struct.unpack('>BBBBq', data[off + 16:off + 28])\n"
              "    name = data[off + 33:off + 33 + data[off + 32]]\n"
              "    pixels = np.frombuffer(data, '>u2', w * h, off + 288)\n"
              "    print(mark, length, w, h, depth, samples, bps, stamp, name,\n"
              "          np.array_equal(pixels, plane))\n"
              "    off += length\n";
        // The block length is the 288-byte header plus 640 x 480 x 2 = 614400 bytes of samples.
        // The 1 and 2 at the end are samples per pixel and bytes per sample, the same for 12 and
        // 16 bits.
        const std::string block = " 614688 640 480 " + std::to_string(bits) + " 1 2 ";
        EXPECT_EQ(Python("planes.quorvexraw", check,
                      { ArrayOf("p0", "uint16", written[0].words), ArrayOf("p1", "uint16", written[1].words),
                          ArrayOf("p2", "uint16", written[2].words) }),
            "1844076 (b'QXRW', 1, 3)\n"
            "b'rIMG'"
                + block + std::to_string(stamps[0]) + " b'plane 1' True\nb'rIMG'" + block + std::to_string(stamps[1])
                + " b'plane 2' True\nb'rIMG'" + block + std::to_string(stamps[2]) + " b'plane 3' True\n");
        EXPECT_EQ(12 + 3 * (288 + 614400), 1844076);

        CLayerManager* read = Open("planes.quorvexraw");
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->CountLayers(), 3);
        for (int n = 0; n < 3; ++n) {
            CLayer* layer = read->GetNthLayer(n + 1);
            // The layers were made with the grey flag 0x80 added to the depth; the type code read
            // back is the bare depth.
            EXPECT_EQ(layer->GetImageTypeCode(), unsigned(bits));
            EXPECT_EQ(NameOf(layer), "plane " + std::to_string(n + 1));
            EXPECT_EQ(StampOf(layer), stamps[size_t(n)]);
            EXPECT_TRUE(PixelsOf(layer) == written[size_t(n)]) << n;
        }
    }
}

TEST_F(RawFormatTest, LayersAreStoredAsTheKindsARawStackHolds)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is missing";
    AddLayer(4 | 0x80, 6, 3, "four-bit grey");
    AddLayer(8, 6, 3, "indexed colour");
    AddLayer(16, 6, 3, "thousands");
    const Pixels millions = PixelsOf(AddLayer(32, 6, 3, "millions"));
    AddLayer(8 | 0x80, 6, 3, "grey");
    SaveAs(stack, "kinds.quorvexraw");
    // The script walks the blocks by their lengths to the end of the data, without using the count
    // in the file header.
    const std::string check
        = "off = 12\n"
          "while off < len(data):\n"
          "    length, = struct.unpack('>I', data[off + 4:off + 8])\n"
          "    print(data[off + 16], data[off + 17], data[off + 18], data[off + 32], length - 288)\n"
          "    off += length\n";
    // Each line shows depth, samples, bytes per sample, name length and pixel bytes. A layer has 6
    // x 3 = 18 pixels, so grey takes 18 bytes and colour 54. The name lengths 13, 14, 9, 8 and 4
    // tell the layers apart and prove their order.
    EXPECT_EQ(Python("kinds.quorvexraw", check), "8 1 1 13 18\n32 3 3 14 54\n32 3 3 9 54\n32 3 3 8 54\n8 1 1 4 18\n");

    CLayerManager* read = Open("kinds.quorvexraw");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 5);
    // Layers that were converted for storage come back as the kind that was stored: 4-bit grey has
    // the type of 8-bit grey, and indexed and 16-bit colour have that of 32-bit colour.
    const unsigned long types[] = { 5, 8, 8, 8, 5 };
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(read->GetNthLayer(n + 1)->GetImageTypeCode(), types[n]) << n;
    // A 32-bit layer needs no conversion before it is stored, so it must return pixel for pixel.
    EXPECT_TRUE(PixelsOf(read->GetNthLayer(4)) == millions);
}

TEST_F(RawFormatTest, NamesAreCutTo255CharactersInTheBlock)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is missing";
    CLayer* layer = AddLayer(8 | 0x80, 2, 1, "any");
    // The header is written on its own, with neither file header nor pixels, so the file is
    // exactly 288 bytes and offsets count from the block's start. A depth of 24 is expected to be
    // stored as 32 with 3 bytes per sample. The name's field has one length byte and room for 255
    // characters, so 300 are cut to fill bytes 33 to 287.
    CFileImageInfo info;
    info.width = 2;
    info.height = 1;
    info.depth = 24;
    info.samples = 3;
    info.name = CBetterString(std::string(300, 'n').c_str());
    CQuorVexRawImageDataFile file(stack);
    file.OpenDataSave(SpecOf(folder, "named.quorvexraw"), kRawStackFileType);
    file.WriteAnImageHeader(info, 6, layer);
    // The file is closed before Python opens it, so that the bytes just written can be read there.
    file.Close();
    EXPECT_EQ(
        Python("named.quorvexraw", "print(len(data), data[16], data[18], data[32], data[33:288] == b'n' * 255)\n"),
        "288 32 3 255 True\n");
}

TEST_F(RawFormatTest, OnlyTimeStampsAfter1990AreGivenToTheLayersRead)
{
    const SInt64 stored = CQuorVexRawImageDataFile::kOldestTimeStamp + 5;
    // A stamp of 0 and one of exactly kOldestTimeStamp are both expected to count as none, while
    // one 5 microseconds later is kept. This pins the limit from both sides.
    WriteStack("stamps.quorvexraw",
        "block(2, 1, 8, b'ab', bps=1, stamp=0, name=b'none'), "
        "block(2, 1, 8, b'cd', bps=1, stamp="
            + std::to_string(CQuorVexRawImageDataFile::kOldestTimeStamp)
            + "), "
              "block(2, 1, 8, b'ef', bps=1, stamp="
            + std::to_string(stored) + ")");
    // A layer that gets no stamp from its block is expected to carry the time it was made, which
    // cannot be earlier than this moment. Taking it before the stack is opened is what makes the
    // comparison valid.
    SInt64 before = 0;
    CTimeStamp().GetMicroseconds(&before);
    CLayerManager* read = Open("stamps.quorvexraw");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 3);
    EXPECT_GE(StampOf(read->GetNthLayer(1)), before);
    EXPECT_GE(StampOf(read->GetNthLayer(2)), before);
    EXPECT_EQ(StampOf(read->GetNthLayer(3)), stored);
    EXPECT_EQ(NameOf(read->GetNthLayer(1)), "none");
}

// The cases sit close to the limits the reader checks. Too few pixels means 31 bytes where 4 x 4 x
// 2 = 32 are needed; pixels past the end claims 17 where 16 follow. With a count of 2, 100 bytes
// after the first block cannot hold a 288-byte header, so the stack is too short for its count;
// 300 zero bytes can, so there the missing mark is reported instead.
TEST_F(RawFormatTest, DamagedRawStacksFailWithTheirErrorAndReasonAndOpenNothing)
{
    // A count of -1 lets WriteStack count the blocks, and -2 asks for the patched count below. The
    // reason is the index of the expected failure text.
    struct Case {
        const char* what;
        std::string images;
        const char* magic;
        int version, count;
        long error;
        short reason;
    } cases[] = {
        { "another magic", "block(1, 1, 8, b'a', bps=1)", "QXRX", 1, -1, kErrNoImagesInFile, kNotARawStack },
        { "version 2", "block(1, 1, 8, b'a', bps=1)", "QXRW", 2, -1, kErrNoImagesInFile, kNotARawStack },
        { "no images", "", "QXRW", 1, -1, kErrNoImagesInFile, kNotARawStack },
        { "a block mark", "b'rIMX' + block(1, 1, 8, b'a', bps=1)[4:]", "QXRW", 1, -1, kErrBadImageBlock,
            kBlockWithoutMark },
        { "a length under 288", "block(1, 1, 8, b'a', bps=1, length=287) + b'\\0' * 300", "QXRW", 1, -1,
            kErrBadImageBlock, kBlockShorterThanHeader },
        { "width 0", "block(0, 1, 8, b'', bps=1)", "QXRW", 1, -1, kErrBadImageBlock, kImageSizeOutside },
        { "negative height", "block(1, -4, 8, b'', bps=1)", "QXRW", 1, -1, kErrBadImageBlock, kImageSizeOutside },
        { "width 32768", "block(32768, 1, 8, b'\\0' * 32768, bps=1)", "QXRW", 1, -1, kErrBadImageBlock,
            kImageSizeOutside },
        { "depth 7", "block(1, 1, 7, b'a', bps=1)", "QXRW", 1, -1, kErrBadImageBlock, kImageDepthUnknown },
        { "depth 0", "block(1, 1, 0, b'a', bps=1)", "QXRW", 1, -1, kErrBadImageBlock, kImageDepthUnknown },
        { "too few pixels", "block(4, 4, 16, b'\\0' * 31)", "QXRW", 1, -1, kErrBadImageBlock, kBlockShorterThanPixels },
        { "pixels past the end", "block(4, 4, 8, b'\\0' * 16, length=288 + 17)", "QXRW", 1, -1, kErrBadImageBlock,
            kBlockPastEnd },
        { "a second image missing", "block(4, 4, 8, b'\\0' * 16) + b'\\0' * 100", "QXRW", 1, 2, kErrBadImageBlock,
            kStackShorterThanCount },
        { "a second block of zeros", "block(4, 4, 8, b'\\0' * 16) + b'\\0' * 300", "QXRW", 1, 2, kErrBadImageBlock,
            kBlockWithoutMark },
        { "a count of 2^32 - 1", "block(1, 1, 8, b'a', bps=1)", "QXRW", 1, -2, kErrBadImageBlock,
            kStackShorterThanCount },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStack("bad.quorvexraw", c.images, c.magic, c.version, c.count == -2 ? 0 : c.count);
        // A count of 2^32 - 1 does not fit WriteStack's int, and a negative one would make it
        // count the blocks. The stack is therefore written with 0, and the four bytes at offset 8,
        // after the magic and the version, are overwritten.
        if (c.count == -2) {
            std::fstream patch(Path("bad.quorvexraw"), std::ios::in | std::ios::out | std::ios::binary);
            patch.seekp(8);
            patch.write("\xFF\xFF\xFF\xFF", 4);
        }
        // Cleared so that the message of the previous case cannot pass for this one's.
        gLastMessage = 0;
        EXPECT_EQ(ErrorOf([&] { manager->DoOpen(SpecOf(folder, "bad.quorvexraw")); }), c.error);
        // Several kinds of damage share one error number, so the message's list and index are
        // checked as well to show which test of the reader refused the file.
        EXPECT_EQ(DecodeMessageReference(gLastMessage).listId, kBase + kRawFailureTexts);
        EXPECT_EQ(DecodeMessageReference(gLastMessage).index, c.reason);
        // A failed open must not leave a document behind.
        EXPECT_TRUE(manager->made.empty());
    }
}

TEST_F(RawFormatTest, TheFiltersOpenAndSaveTheirOwnFiles)
{
    // One file has no extension and the other has one with capitals, so that matching by type and
    // matching by extension can be tried apart.
    WriteStack("typed", "block(1, 1, 8, b'a', bps=1)");
    WriteStack("named.QuorvexRaw", "block(1, 1, 8, b'a', bps=1)");
    FSRef typedRef = SpecOf(folder, "typed").GetResolved(false);
    FSRef namedRef = SpecOf(folder, "named.QuorvexRaw").GetResolved(false);
    // Without an extension the type alone can match; with type 0 the extension alone can, and its
    // capitals must not matter.
    EXPECT_TRUE(stack->CanOpen(kRawStackFileType, typedRef));
    EXPECT_TRUE(stack->CanOpen(0, namedRef));
    // The type 'DATA' belongs to the raw filter, so the stack filter must refuse it when no
    // extension speaks for the file.
    EXPECT_FALSE(stack->CanOpen(kRawFileType, typedRef));
    EXPECT_TRUE(raw->CanOpen(kRawFileType, typedRef));
    // Matching a file and being able to load it are separate answers: the raw filter accepts the
    // type just above and still cannot load.
    EXPECT_FALSE(raw->CanLoad());
    EXPECT_TRUE(stack->CanLoad());
    EXPECT_EQ(stack->GetFileType()->CountTypes(), 2);
    EXPECT_EQ(std::string(stack->GetName().View()), "Raw stack");
    EXPECT_EQ(std::string(raw->GetName().View()), "Raw data");
    // A bare image document with no file behind it is enough here, since both filters are asked
    // about the kind of document.
    CBenchMainDocument image(nullptr, 4, 4, nullptr);
    EXPECT_TRUE(stack->CanWriteDocument(&image));
    EXPECT_TRUE(raw->CanWriteDocument(&image));
    EXPECT_FALSE(stack->CanDefer());

    // One 8-bit pixel makes a stack of 12 + 288 + 1 = 301 bytes, which must open as a single
    // layer.
    CLayerManager* read = Open("named.QuorvexRaw");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CountLayers(), 1);
}

} // namespace
