/*
 * Checks that a deep greyscale image can travel inside a QuickDraw picture and back. MakePicture
 * writes the deep values, the LUT and the colour table as picture comments, and the first test
 * catches these with its own comment proc to check their headers. The next tests draw pictures
 * back into images of the same, an unset or another depth. The last ones skip the picture and hand
 * built comments straight to the reader, which keeps state from one comment to the next, so a
 * broken series needs ResetDeepCommentReader before the next case.
 */
#include "foundation/CRect.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/DeepPictureComments.h"
#include "image/PackBits16.h"
#include "image/PicParams.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Passing 0 for bits gives an image whose depth is unset, which the first pixel data it accepts
// can then decide.
std::unique_ptr<CDeepGrayGWorld> PictureImage(short width, short height, short bits)
{
    CRect bounds(short(0), short(0), width, height);
    return std::make_unique<CDeepGrayGWorld>(&bounds, bits, nullptr, 0);
}

// Every deep value of the image, spare rows included.
std::vector<UInt16> AllValues(const CDeepGrayGWorld& image)
{
    // The pixel handle is dereferenced below, so the lock has to last until the vector has taken
    // its copy.
    CGWLocker locker(image, false);
    auto values = reinterpret_cast<const UInt16*>(*image.GetPixels());
    return std::vector<UInt16>(values, values + image.GetDeepBufSize() / 2);
}

// Fills the whole deep buffer, spare rows included, with steps of 37 that wrap at the modulus.
// With 4096, value 2 is 74 and value 111 is 4107 - 4096 = 11. Neighbours differ, so a shifted or
// swapped chunk shows up in a comparison.
void FillPattern(CDeepGrayGWorld& image, UInt16 modulus)
{
    {
        CGWLocker locker(image, false);
        auto values = reinterpret_cast<UInt16*>(*image.GetPixels());
        for (long i = 0; i < image.GetDeepBufSize() / 2; ++i)
            values[i] = UInt16((i * 37) % modulus);
    }
    // The loop wrote to the deep buffer alone; this brings the displayed pixels into line with it,
    // after the lock above has ended.
    image.DeepBufferToGWorld();
}

std::vector<UInt8> LUTOf(const CDeepGrayGWorld& image)
{
    // The span may be longer than the LUT in use, so the copy stops at GetLUTSize.
    std::span<const UInt8> lut = image.GetDeepLUT();
    return std::vector<UInt8>(lut.begin(), lut.begin() + image.GetLUTSize());
}

// Compares entries and not whole tables: the copy starts past the 8-byte table header, so
// differing seeds do not matter. ctSize is the entry count less one, hence the + 1.
std::vector<UInt8> TableOf(const CGWorld& image)
{
    CTabHandle table = image.GetColours();
    auto bytes = reinterpret_cast<const UInt8*>(&(**table).ctTable[0]);
    return std::vector<UInt8>(bytes, bytes + 8 * ((**table).ctSize + 1));
}

// A colour table of 256 entries: a red ramp.
CTabHandle RedRamp()
{
    // 8 bytes of table header plus 8 for each of the 256 entries. The caller owns the handle and
    // must dispose of it.
    auto table = reinterpret_cast<CTabHandle>(NewHandleClear(8 + 8 * 256));
    (**table).ctSeed = GetCTSeed();
    (**table).ctSize = 255;
    // Multiplying by 257 spreads 0..255 over the full 16-bit component range: 255 * 257 = 65535.
    for (int i = 0; i < 256; ++i) {
        (**table).ctTable[i].value = SInt16(i);
        (**table).ctTable[i].rgb = { UInt16(i * 257), 0, 0 };
    }
    return table;
}

struct SeenComment {
    short kind;
    short size;
    DPCHeader header;
    // False for the colour table comment, which has no DPCHeader, and for data that ReadDPCHeader
    // rejects.
    bool hasHeader;
};
// A comment proc gets no pointer to its caller's data, so the results have to pass through a
// global. CommentsOf clears it before each drawing.
std::vector<SeenComment> gSeen;

void RecordComment(short kind, short size, Handle data)
{
    SeenComment seen = { kind, size, {}, false };
    // The kind is tested first so that the bytes of a colour table are never read as a header.
    seen.hasHeader = kind != kDeepColoursComment && ReadDPCHeader(data, size, &seen.header);
    gSeen.push_back(seen);
}

// The comments the picture sends while drawn into a plain image.
std::vector<SeenComment> CommentsOf(PicHandle picture)
{
    CRect bounds(short(0), short(0), short(10), short(10));
    CGWorld plain(&bounds, 8, nullptr, 0);
    CQDProcs procs;
    // Starts from the standard procs so that the rest of the picture draws as usual and just the
    // comments are diverted.
    SetStdCProcs(&procs);
    procs.commentProc = RecordComment;
    gSeen.clear();
    {
        CGWLocker locker(plain, true);
        plain.InstallGrafProcs(&procs);
        DrawPicture(picture, &bounds);
        // procs is a local variable, so the port must let go of it before this function returns.
        plain.RemoveGrafProcs();
    }
    return gSeen;
}

struct PictureOwner {
    explicit PictureOwner(PicHandle p)
        : picture(p)
    {
    }
    // Runs as well when a failed ASSERT leaves the test early.
    ~PictureOwner() { KillPicture(picture); }
    PicHandle picture;
};

} // namespace

TEST(DeepPicture, CommentsCarryPixelsLUTAndColours)
{
    // The buffer holds 100 * (100 + 3 spare rows) values of 2 bytes, 20600 bytes in all. A chunk
    // carries at most 16350, so the pixels need two: 16350 + 4250.
    auto image = PictureImage(100, 100, 12);
    PictureOwner made(image->MakePicture(nullptr));
    std::vector<SeenComment> comments = CommentsOf(made.picture);
    // Stops the test here on a wrong count, as the code below indexes the first four comments.
    ASSERT_EQ(comments.size(), 4u);
    struct Expected {
        OSType tag;
        SInt32 index, count, total, chunk;
        SInt16 bits, range;
    } expected[] = {
        { kDeepTagPixels, 0, 2, 20600, 16350, 12, 4 },
        { kDeepTagPixels, 1, 2, 20600, 4250, 12, 4 },
        { kDeepTagLUT, 0, 1, 4096, 4096, 0, 0 },
    };
    for (size_t i = 0; i < 3; ++i) {
        const DPCHeader& h = comments[i].header;
        ASSERT_TRUE(comments[i].hasHeader);
        EXPECT_EQ(comments[i].kind, kDeepDataComment);
        // The comment size counts the 32-byte header in front of the chunk.
        EXPECT_EQ(comments[i].size, expected[i].chunk + 32);
        EXPECT_EQ(h.signature, DeepDataSignature());
        EXPECT_EQ(h.tag, expected[i].tag);
        EXPECT_EQ(h.chunkIndex, expected[i].index);
        EXPECT_EQ(h.chunkCount, expected[i].count);
        EXPECT_EQ(h.totalSize, expected[i].total);
        // Pixels and LUT are written unpacked, so the stored size equals the total size.
        EXPECT_EQ(h.storedSize, expected[i].total);
        EXPECT_EQ(h.chunkSize, expected[i].chunk);
        EXPECT_EQ(h.bitsDepth, expected[i].bits);
        EXPECT_EQ(h.bitsRange, expected[i].range);
    }
    EXPECT_EQ(comments[3].kind, kDeepColoursComment);
    // The colour table comes last, as a bare table: an 8-byte header and 256 entries of 8 bytes,
    // 2056 bytes.
    EXPECT_EQ(comments[3].size, 8 + 8 * 256);

    Rect frame;
    short depth;
    CTabHandle colours;
    GetPicParams(made.picture, &frame, &depth, &colours);
    // The picture's depth field carries the deep depth raised by 128: 128 + 12 = 140. The
    // one-argument GetPicParams below gives the plain 12.
    EXPECT_EQ(depth, 140);
    if (colours)
        DisposeCTable(colours);
    EXPECT_EQ(GetPicParams(made.picture), 12);
}

TEST(DeepPicture, ImageSurvivesAPictureRoundTrip)
{
    // 75 x 106 values and three spare rows make exactly one full chunk, then an empty one.
    struct Case {
        short width, height, bits;
    } cases[] = { { 100, 100, 12 }, { 75, 106, 16 }, { 3, 2, 9 } };
    // The cases cover two pixel chunks, one exactly full chunk (75 * 109 * 2 = 16350 bytes), and
    // an image so small that its values, 3 * 5 * 2 = 30 bytes, do not fill the smallest buffer of
    // 128.
    for (const Case& c : cases) {
        auto image = PictureImage(c.width, c.height, c.bits);
        FillPattern(*image, image->GetMaxValue());
        // A LUT window and a red table unlike the defaults, so that equal results below must have
        // come through the picture.
        image->SetLinearLUT(100, 300);
        CTabHandle red = RedRamp();
        image->SetColours(red, false);
        DisposeCTable(red);

        PictureOwner made(image->MakePicture(nullptr));
        if (c.width == 75) {
            std::vector<SeenComment> comments = CommentsOf(made.picture);
            // The pixel series still has a second comment when the first chunk took all the bytes;
            // a reader has to accept a chunk of size 0 as the end of the series.
            ASSERT_GE(comments.size(), 2u);
            EXPECT_EQ(comments[1].header.chunkSize, 0);
        }
        CDeepGrayGWorld back(made.picture);
        EXPECT_EQ(back.GetBitsDepth(), c.bits);
        EXPECT_EQ(AllValues(back), AllValues(*image)) << c.width;
        EXPECT_EQ(LUTOf(back), LUTOf(*image));
        EXPECT_EQ(TableOf(back), TableOf(*image));
        // Checks a pixel as displayed, which brings values, LUT and colours together.
        EXPECT_EQ(back.GetRedValueOfPixel(1, 1), image->GetRedValueOfPixel(1, 1));
    }
}

TEST(DeepPicture, DrawnIntoImagesOfOtherDepths)
{
    auto image = PictureImage(4, 4, 12);
    FillPattern(*image, 4096);
    PictureOwner made(image->MakePicture(nullptr));

    // An image whose depth is unset takes the picture's.
    auto unset = PictureImage(4, 4, 0);
    unset->CopyPicture(made.picture, nullptr);
    EXPECT_EQ(unset->GetBitsDepth(), 12);
    EXPECT_EQ(AllValues(*unset), AllValues(*image));

    // A 10-bit image keeps its depth and shows the values through its own standard LUT.
    auto tenBits = PictureImage(4, 4, 10);
    tenBits->CopyPicture(made.picture, nullptr);
    EXPECT_EQ(tenBits->GetBitsDepth(), 10);
    EXPECT_EQ(tenBits->GetLUTSize(), 1024);
    EXPECT_EQ(tenBits->GetDeepLUTValue(1023), 0);
    // Pixel (2, 0) is value 2 of the pattern, 74, which fits in 10 bits and arrives unscaled.
    EXPECT_EQ(tenBits->GetIndexValueOfPixel(2, 0), (2 * 37) & 1023);

    // A fitted picture holds only the display.
    Rect fit = { 0, 0, 2, 2 };
    PictureOwner fitted(image->MakePicture(&fit));
    EXPECT_EQ(GetPicParams(fitted.picture), 5);
}

namespace {

// Builds a comment as the picture would deliver it, header first. The header is taken as given and
// not matched to the data, so that tests can make the two disagree. Send disposes of the handle.
Handle CommentData(const DPCHeader& header, const std::vector<UInt8>& data)
{
    Handle h = NewHandleClear(kDPCHeaderSize + long(data.size()));
    WriteDPCHeader(header, *h);
    if (!data.empty())
        std::memcpy(*h + kDPCHeaderSize, data.data(), data.size());
    return h;
}

DPCHeader Header(OSType tag, SInt32 index, SInt32 count, SInt32 total, SInt32 stored, SInt32 chunk, SInt16 bits)
{
    // The range is the number of bits above 8, so 12 gives 4. LUT comments pass 0 bits and get a
    // range of 0, as MakePicture writes them.
    return { DeepDataSignature(), tag, index, count, total, stored, chunk, bits, SInt16(bits ? bits - 8 : 0) };
}

// Big-endian bytes of the values.
std::vector<UInt8> Stored(const std::vector<UInt16>& values)
{
    // The value 3000 is 0x0BB8 and becomes the bytes 0B, B8, whatever the byte order of the
    // machine.
    std::vector<UInt8> bytes;
    for (UInt16 v : values) {
        bytes.push_back(UInt8(v >> 8));
        bytes.push_back(UInt8(v));
    }
    return bytes;
}

// Sends comments to the image as drawing a picture into it would.
void Send(CDeepGrayGWorld& image, const std::vector<std::pair<short, Handle>>& comments)
{
    // DeepGWPicComment is not told which image it serves, so the target has to be opened for
    // drawing before the first comment is sent.
    CGWLocker locker(image, true);
    for (const auto& [kind, data] : comments) {
        CDeepGrayGWorld::DeepGWPicComment(kind, short(GetHandleSize(data)), data);
        // The handles are used up here, so a list of comments can be sent once.
        DisposeHandle(data);
    }
}

} // namespace

TEST(DeepPicture, ReaderTakesPackedPixels)
{
    auto image = PictureImage(4, 2, 12);
    // The size comes from the buffer and not from 4 * 2, because the packed data must unpack to
    // all of it, spare values included.
    std::vector<UInt16> values(image->GetDeepBufSize() / 2, 3000);
    values[1] = 7;
    std::vector<UInt8> stored = Stored(values);
    Handle source = NewHandle(long(stored.size()));
    std::memcpy(*source, stored.data(), stored.size());
    Handle packed = NewHandle(0);
    long size;
    ASSERT_EQ(PackBits16(source, packed, &size), noErr);
    long packedSize = GetHandleSize(packed);
    std::vector<UInt8> packedBytes(*packed, *packed + packedSize);
    DisposeHandle(source);
    DisposeHandle(packed);

    // The total is the unpacked size and the stored size the packed one. With a single chunk, the
    // chunk size equals the stored size.
    Send(*image,
        { { kDeepDataComment,
            CommentData(Header(kDeepTagPackedPixels, 0, 1, SInt32(size), SInt32(packedSize), SInt32(packedSize), 12),
                packedBytes) } });
    EXPECT_EQ(AllValues(*image), values);
}

TEST(DeepPicture, ReaderIgnoresCommentsThatDoNotAgreeWithTheirData)
{
    // 4 * (2 + 3) * 2 is 40 bytes, which is below the minimum of 128.
    const long bufSize = 128; // a 4 x 2 image has the smallest buffer
    std::vector<UInt8> pixels = Stored(std::vector<UInt16>(bufSize / 2, 1234));
    std::vector<UInt8> lut(4096, 9);
    // Bytes 6 and 7 of a colour table are ctSize, high byte first. A size of 255 promises 256
    // entries, while a handle of 8 + 8 * 10 bytes holds 10.
    auto colourComment = [](short size, long bytes) {
        Handle h = NewHandleClear(bytes);
        (*h)[6] = UInt8(size >> 8);
        (*h)[7] = UInt8(size);
        return h;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<short, Handle>> comments;
    } cases[] = {
        { "another signature",
            { { 101,
                [&] {
                    DPCHeader h = Header(kDeepTagPixels, 0, 1, bufSize, bufSize, bufSize, 12);
                    h.signature = 'XXXX';
                    return CommentData(h, pixels);
                }() } } },
        { "an unknown tag", { { 101, CommentData(Header('dbpz', 0, 1, bufSize, bufSize, bufSize, 12), pixels) } } },
        { "a chunk longer than its comment",
            { { 101, CommentData(Header(kDeepTagPixels, 0, 1, bufSize, bufSize, bufSize + 2, 12), pixels) } } },
        { "more pixel bytes than the image holds",
            { { 101,
                CommentData(Header(kDeepTagPixels, 0, 1, bufSize + 2, bufSize + 2, bufSize + 2, 12),
                    Stored(std::vector<UInt16>(bufSize / 2 + 1, 1234))) } } },
        { "a negative chunk size",
            { { 101, CommentData(Header(kDeepTagPixels, 0, 1, bufSize, bufSize, -4, 12), pixels) } } },
        { "a series with a chunk missing",
            { { 101,
                  CommentData(Header(kDeepTagPixels, 0, 3, bufSize, bufSize, 64, 12),
                      std::vector<UInt8>(pixels.begin(), pixels.begin() + 64)) },
                { 101,
                    CommentData(Header(kDeepTagPixels, 2, 3, bufSize, bufSize, 64, 12),
                        std::vector<UInt8>(pixels.begin(), pixels.begin() + 64)) } } },
        { "a last chunk before all bytes came",
            { { 101,
                CommentData(Header(kDeepTagPixels, 0, 1, bufSize, bufSize, 64, 12),
                    std::vector<UInt8>(pixels.begin(), pixels.begin() + 64)) } } },
        { "packed data that overruns",
            { { 101, CommentData(Header(kDeepTagPackedPixels, 0, 1, bufSize, 3, 3, 12), { 0x80, 0x01, 0x02 }) } } },
        { "a LUT for another depth",
            { { 101, CommentData(Header(kDeepTagLUT, 0, 1, 1024, 1024, 1024, 0), std::vector<UInt8>(1024, 9)) } } },
        { "a LUT series that stops early",
            { { 101,
                CommentData(Header(kDeepTagLUT, 0, 2, 4096, 4096, 2048, 0),
                    std::vector<UInt8>(lut.begin(), lut.begin() + 2048)) } } },
        { "a colour table longer than its data", { { 102, colourComment(255, 8 + 8 * 10) } } },
        { "a colour table of 16 entries", { { 102, colourComment(15, 8 + 8 * 16) } } },
        { "a comment shorter than its header", { { 101, NewHandleClear(20) } } },
    };
    // Each case spoils one thing in otherwise consistent comments. In the series with a chunk
    // missing, the two chunks of 64 bytes do add up to the total of 128, so the jump from index 0
    // to 2 is what gives it away.
    for (const Case& c : cases) {
        auto image = PictureImage(4, 2, 12);
        FillPattern(*image, 4096);
        std::vector<UInt16> values = AllValues(*image);
        std::vector<UInt8> lutBefore = LUTOf(*image);
        std::vector<UInt8> tableBefore = TableOf(*image);
        Send(*image, c.comments);
        // Some cases end in the middle of a series; without the reset their leftovers would reach
        // the next case.
        ResetDeepCommentReader();
        EXPECT_EQ(AllValues(*image), values) << c.what;
        EXPECT_EQ(LUTOf(*image), lutBefore) << c.what;
        EXPECT_EQ(TableOf(*image), tableBefore) << c.what;
    }
}

// A depth of 15 is refused and the image stays unset, so a later comment with a valid depth can
// still set it. The second Send shows this on the same image, with no reset in between.
TEST(DeepPicture, UnsetDepthRefusesABadBitsDepth)
{
    auto image = PictureImage(4, 2, 0);
    std::vector<UInt8> pixels = Stored(std::vector<UInt16>(64, 1));
    Send(*image, { { 101, CommentData(Header(kDeepTagPixels, 0, 1, 128, 128, 128, 15), pixels) } });
    EXPECT_EQ(image->GetBitsDepth(), 0);
    Send(*image, { { 101, CommentData(Header(kDeepTagPixels, 0, 1, 128, 128, 128, 11), pixels) } });
    EXPECT_EQ(image->GetBitsDepth(), 11);
    EXPECT_EQ(image->GetIndexValueOfPixel(3, 1), 1);
}
