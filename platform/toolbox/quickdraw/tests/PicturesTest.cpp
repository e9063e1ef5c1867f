/*
 * Checks QuickDraw pictures in both directions, recording drawing into them and playing them back.
 * Recording tests compare playback with the original pixels or with direct drawing, or look into
 * the recorded bytes. Byte vectors built by hand become picture handles to try version 1, unknown
 * and broken data. The last group trades files with external converters and depends on those
 * programs being installed. Recording applies to the current port and lasts until ClosePicture,
 * and the holder of a picture handle ends its life with KillPicture.
 */
#include "toolbox/quickdraw/Pictures.h"

#include "support/ExternalTools.h"
#include "support/PureColours.h"
#include "support/QuickDrawTestSupport.h"
#include "support/TemporaryHome.h"
#include "toolbox/quickdraw/PictureRecording.h"
#include "toolbox/quickdraw/PictureUtilities.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using qdtest::MakeRect;
using qdtest::World;

namespace {

// A recognisable pixel value for (h, v) at each depth; every third row of colour pixels pure red, green and blue.
UInt32 PatternPixel(int depth, int h, int v)
{
    if (depth >= 16 && v % 3 == 1)
        return quorvex_test::PureColourPixel(depth, size_t(h + v));
    if (depth == 32)
        return (UInt32(h * 37 + v * 11) & 0xFF) << 16 | (UInt32(h * 5 + v * 53) & 0xFF) << 8 | UInt32(h * v * 7 & 0xFF);
    if (depth == 16)
        return UInt32(h * 911 + v * 3301) & 0x7FFF;
    // The mask keeps the value within the depth. At depth 2, for example, (4, 1) gives 12 + 5 + 1
    // = 18, and 18 & 3 leaves 2.
    return UInt32(h * 3 + v * 5 + (h / 3) * v) & ((1u << depth) - 1);
}

void FillPattern(const World& world, int depth)
{
    Rect b = world.Bounds();
    for (int v = b.top; v < b.bottom; ++v)
        for (int h = b.left; h < b.right; ++h)
            world.SetPixel(h, v, PatternPixel(depth, h, v));
}

// Records a copy of the whole of source onto frame, in a scratch port.
PicHandle RecordCopy(const World& source, const Rect& frame, short mode = srcCopy)
{
    // The canvas is only the port that recording needs and is gone when this returns. The picture
    // outlives it and is the caller's to kill.
    World canvas(32, frame);
    OpenCPicParams params { frame, 0x00480000, 0x00480000, -2, 0, 0 };
    PicHandle picture = OpenCPicture(&params);
    EXPECT_NE(picture, nullptr);
    Rect src = source.Bounds();
    CopyBits(source.Bits(), canvas.Bits(), &src, &frame, mode, nullptr);
    ClosePicture();
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(canvas.Pixel(frame.left, frame.top), 0xFFFFFFu) << "nothing is drawn while recording";
    return picture;
}

std::vector<UInt8> PictureBytes(PicHandle picture)
{
    auto bytes = reinterpret_cast<const UInt8*>(*picture);
    // The length comes from the handle because the size word inside a picture has just 16 bits and
    // wraps for larger pictures.
    return std::vector<UInt8>(bytes, bytes + GetHandleSize(reinterpret_cast<Handle>(picture)));
}

PicHandle PictureFromBytes(const std::vector<UInt8>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    // An empty vector yields a handle of length zero, which the malformed cases use as a picture
    // without even a frame.
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return reinterpret_cast<PicHandle>(h);
}

void ExpectSamePixels(const World& a, const World& b)
{
    // Walks the bounds of a, so b must cover at least the same rectangle. The first difference
    // ends the comparison, but ASSERT_EQ returns from this helper only and the calling test goes
    // on.
    Rect r = a.Bounds();
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h)
            ASSERT_EQ(a.Pixel(h, v), b.Pixel(h, v)) << "at " << h << "," << v;
}

TEST(Pictures, CopyBitsRoundTripsAtEveryDepth)
{
    for (int depth : { 1, 2, 4, 8, 16, 32 }) {
        // The PICT format leaves rows under 8 row bytes unpacked and gives packed row lengths in a
        // word instead of a byte above 250. At depth 8 these widths hold 3, 40 and 300 bytes of
        // pixels, which lie on both sides of the two limits.
        for (int width : { 3, 40, 300 }) {
            SCOPED_TRACE("depth " + std::to_string(depth) + " width " + std::to_string(width));
            Rect bounds = MakeRect(0, 0, width, 7);
            World source(depth, bounds);
            FillPattern(source, depth);
            PicHandle picture = RecordCopy(source, bounds);
            World target(depth, bounds);
            DrawPicture(picture, &bounds);
            EXPECT_EQ(QDError(), noErr);
            ExpectSamePixels(source, target);
            KillPicture(picture);
        }
    }
}

TEST(Pictures, HeaderIsVersion2WithExtendedHeaderAndEnd)
{
    Rect bounds = MakeRect(10, 20, 50, 40);
    World source(8, bounds);
    PicHandle picture = RecordCopy(source, bounds);
    std::vector<UInt8> bytes = PictureBytes(picture);
    // The least a version 2 picture can take: size word 2, frame 8, version opcode and version 4,
    // header opcode and data 26, end opcode 2, together 42 bytes.
    ASSERT_GE(bytes.size(), 42u);
    // Only the low 16 bits of the length fit in the size word, hence the mask.
    EXPECT_EQ((bytes[0] << 8 | bytes[1]), int(bytes.size() & 0xFFFF));
    // Rectangles are stored as top, left, bottom, right, so the frame reads 20, 10, 40, 50. After
    // the version come the header opcode 0x0C00, the version -2 as 0xFFFE, a reserved word and
    // both resolutions as fixed-point 72.
    const UInt8 start[] = { 0, 20, 0, 10, 0, 40, 0, 50, 0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 0xFF, 0xFE, 0, 0, 0, 0x48,
        0, 0, 0, 0x48, 0, 0 };
    EXPECT_EQ(std::vector<UInt8>(bytes.begin() + 2, bytes.begin() + 2 + sizeof(start)),
        std::vector<UInt8>(std::begin(start), std::end(start)));
    EXPECT_EQ(bytes[bytes.size() - 2], 0x00);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xFF);
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.bottom, 40);
    KillPicture(picture);
}

TEST(Pictures, FrameIsTheSourceRectangleAt72Dpi)
{
    World canvas(8, MakeRect(0, 0, 8, 8));
    // 0x0090 is 144 in the whole part of the fixed-point resolution, twice 72 dpi, so the frame is
    // half the source rectangle: 300 x 150 becomes 150 x 75.
    OpenCPicParams params { MakeRect(0, 0, 300, 150), 0x00900000, 0x00900000, -2, 0, 0 };
    PicHandle picture = OpenCPicture(&params);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(OpenPicture(&params.srcRect), nullptr) << "one picture at a time per port";
    ClosePicture();
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    EXPECT_EQ(frame.right, 150);
    EXPECT_EQ(frame.bottom, 75);
    std::vector<UInt8> bytes = PictureBytes(picture);
    const UInt8 header[] = { 0x0C, 0x00, 0xFF, 0xFE, 0, 0, 0, 0x90, 0, 0, 0, 0x90, 0, 0, 0, 0, 0, 0, 0, 150, 1, 44 };
    // The header opcode starts at 14, after the size word, the frame and the 4 version bytes. It
    // keeps the source rectangle unscaled: bottom 150 and right 1 * 256 + 44 = 300.
    EXPECT_TRUE(std::equal(std::begin(header), std::end(header), bytes.begin() + 14));
    KillPicture(picture);
}

TEST(Pictures, DrawsScaledIntoALargerFrame)
{
    Rect small = MakeRect(0, 0, 2, 2);
    World source(32, small);
    const UInt32 colours[] = { 0xFF0000, 0x00FF00, 0x0000FF, 0x123456 };
    for (int i = 0; i < 4; ++i)
        source.SetPixel(i % 2, i / 2, colours[i]);
    PicHandle picture = RecordCopy(source, small);
    Rect big = MakeRect(0, 0, 8, 6);
    World target(32, big);
    DrawPicture(picture, &big);
    // Each source pixel covers a block 4 wide and 3 high. Pixel (5, 4), for example, takes colour
    // (4 / 3) * 2 + 5 / 4 = 3, the last one.
    for (int v = 0; v < 6; ++v)
        for (int h = 0; h < 8; ++h)
            EXPECT_EQ(target.Pixel(h, v), colours[(v / 3) * 2 + h / 4]) << h << "," << v;
    KillPicture(picture);
}

// Drawing while the port's picture-save handle is swapped out is neither recorded nor kept from the port; with the
// handle back, recording goes on.
TEST(Pictures, ASwappedOutSaveHandleStopsRecordingUntilItIsBack)
{
    Rect frame = MakeRect(0, 0, 6, 2);
    World canvas(32, frame);
    GrafPtr port;
    GetPort(&port);
    PicHandle picture = OpenPicture(&frame);
    ASSERT_NE(picture, nullptr);
    // Opening a picture hides the pen, so without this the canvas would stay white and the check
    // on the middle rectangle could not tell drawing from silence.
    ShowPen();
    const RGBColor red { 65535, 0, 0 }, blue { 0, 0, 65535 };
    RGBForeColor(&red);
    Rect left = MakeRect(0, 0, 2, 2);
    PaintRect(&left);
    Handle saved = SwapPortPicSaveHandle(port, nullptr);
    EXPECT_NE(saved, nullptr);
    // Blue is set while nothing is recorded, yet the right rectangle must play back blue. The
    // recorder therefore has to bring the picture's colour up to date with the port when drawing
    // is recorded again, and cannot rely on having seen the colour call.
    RGBForeColor(&blue);
    Rect middle = MakeRect(2, 0, 4, 2);
    PaintRect(&middle);
    EXPECT_EQ(canvas.Pixel(2, 0), 0x0000FFu) << "drawn, not recorded";
    EXPECT_EQ(SwapPortPicSaveHandle(port, saved), nullptr);
    Rect right = MakeRect(4, 0, 6, 2);
    PaintRect(&right);
    ClosePicture();
    EXPECT_EQ(SwapPortPicSaveHandle(nullptr, nullptr), nullptr);

    World target(32, frame);
    DrawPicture(picture, &frame);
    EXPECT_EQ(target.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(target.Pixel(2, 0), 0xFFFFFFu) << "what was drawn while swapped out is not in the picture";
    EXPECT_EQ(target.Pixel(4, 1), 0x0000FFu);
    KillPicture(picture);
}

// Shapes, lines, patterns, colours, clip and text: everything the drawing and text bottlenecks record.
void DrawScene()
{
    Rect r = MakeRect(2, 3, 20, 15);
    RGBColor red = { 0xFFFF, 0, 0 };
    RGBColor blue = { 0, 0, 0xFFFF };
    PenSize(2, 3);
    RGBForeColor(&red);
    PaintRect(&r);
    FrameOval(&r);
    PaintRect(&r);
    // This clip ends at 50 x 38, so it cuts the round rectangle and the polygon drawn later, and
    // playback matches only if the clip is recorded too.
    Rect clip = MakeRect(0, 0, 50, 38);
    ClipRect(&clip);
    MoveTo(1, 1);
    LineTo(45, 30);
    LineTo(44, 2);
    RGBForeColor(&blue);
    Rect rr = MakeRect(25, 5, 55, 25);
    PaintRoundRect(&rr, 8, 6);
    Rect arc = MakeRect(5, 20, 35, 40);
    PaintArc(&arc, 45, 120);
    Pattern gray;
    FillRect(&rr, GetQDGlobalsGray(&gray));
    Rect inv = MakeRect(10, 10, 30, 18);
    InvertRect(&inv);
    // The moves and lines up to ClosePoly are gathered into the polygon and not drawn. It is then
    // painted, and framed with the normal pen instead of the 2 x 3 one.
    PolyHandle poly = OpenPoly();
    MoveTo(30, 30);
    LineTo(58, 35);
    LineTo(40, 45);
    LineTo(30, 30);
    ClosePoly();
    PaintPoly(poly);
    PenNormal();
    FramePoly(poly);
    KillPoly(poly);
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, 40, 2, 50, 12);
    PaintRgn(rgn);
    DisposeRgn(rgn);
    // The text baseline at 44 lies below the earlier clip's bottom of 38, so the clip has to be
    // widened before the text can show.
    Rect wide = MakeRect(-100, -100, 300, 300);
    ClipRect(&wide);
    TextFont(4);
    TextSize(12);
    MoveTo(3, 44);
    // Pascal strings start with their length. The hex escape takes in every hex digit that
    // follows, so a text starting with a letter from a to f would need the literal split after the
    // length.
    const unsigned char picture[] = "\x07Picture";
    DrawString(picture);
    MoveTo(20, 44);
    const unsigned char of[] = "\x02of";
    DrawString(of);
}

TEST(Pictures, ShapesLinesAndTextPlayBackAsDrawn)
{
    Rect bounds = MakeRect(0, 0, 60, 48);
    World direct(32, bounds);
    DrawScene();
    PicHandle picture;
    {
        // The recording canvas is destroyed at the end of this block, so playback cannot lean on
        // anything the canvas held.
        World canvas(32, bounds);
        picture = OpenPicture(&bounds);
        DrawScene();
        ClosePicture();
    }
    World played(32, bounds);
    DrawPicture(picture, &bounds);
    EXPECT_EQ(QDError(), noErr);
    ExpectSamePixels(direct, played);
    KillPicture(picture);
}

TEST(Pictures, MaskRegionsAreRecordedWithTheBits)
{
    Rect bounds = MakeRect(0, 0, 20, 12);
    RgnHandle mask = NewRgn();
    OpenRgn();
    Rect a = MakeRect(2, 2, 9, 10);
    Rect b = MakeRect(6, 5, 18, 8);
    FrameRect(&a);
    FrameRect(&b);
    CloseRgn(mask);
    for (int depth : { 8, 32 }) {
        SCOPED_TRACE(depth);
        World source(depth, bounds);
        FillPattern(source, depth);
        World direct(32, bounds);
        // The reference result: the same masked copy without a picture in between, for the
        // playback to be compared with.
        CopyBits(source.Bits(), direct.Bits(), &bounds, &bounds, srcCopy, mask);
        PicHandle picture;
        {
            World canvas(32, bounds);
            picture = OpenPicture(&bounds);
            CopyBits(source.Bits(), canvas.Bits(), &bounds, &bounds, srcCopy, mask);
            ClosePicture();
        }
        std::vector<UInt8> bytes = PictureBytes(picture);
        // These are the opcodes for pixels with a mask region, 0x0099 for indexed and 0x009B for
        // direct pixels. Finding one shows the region was recorded with the bits and not replaced
        // by an already masked image.
        const UInt8 op[] = { 0x00, UInt8(depth == 8 ? 0x99 : 0x9B) };
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(op), std::end(op)), bytes.end());
        World played(32, bounds);
        DrawPicture(picture, &bounds);
        EXPECT_EQ(QDError(), noErr);
        ExpectSamePixels(direct, played);
        KillPicture(picture);
    }
    DisposeRgn(mask);
}

struct SeenComment {
    short kind;
    std::vector<UInt8> data;
    // Tells a comment that came with no handle from one whose handle held no bytes, as data is
    // empty for both.
    bool hadHandle;
};
// The comment procedure has no parameter for a context of its own, so it hands its findings to the
// test through this global, which must be cleared before playback.
std::vector<SeenComment> gComments;

void RecordingCommentProc(short kind, short dataSize, Handle data)
{
    std::vector<UInt8> bytes;
    if (data)
        bytes.assign(reinterpret_cast<UInt8*>(*data), reinterpret_cast<UInt8*>(*data) + dataSize);
    gComments.push_back({ kind, bytes, data != nullptr });
}

TEST(Pictures, CommentsReachAnInstalledCommentProc)
{
    Rect bounds = MakeRect(0, 0, 4, 4);
    // 32767 bytes is the largest length the signed 16-bit dataSize can carry.
    std::vector<UInt8> big(32 * 1024 - 1);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = UInt8(i * 7);
    std::vector<UInt8> header(32, 0xAB);
    PicHandle picture;
    {
        World canvas(8, bounds);
        picture = OpenPicture(&bounds);
        PicComment(picLParen, 0, nullptr);
        Handle h = NewHandle(Size(header.size()));
        std::memcpy(*h, header.data(), header.size());
        PicComment(101, 32, h);
        // The handle goes away while the picture is still being recorded, so the picture must hold
        // a copy of the data for playback to return it.
        DisposeHandle(h);
        h = NewHandle(Size(big.size()));
        std::memcpy(*h, big.data(), big.size());
        PicComment(102, short(big.size()), h);
        DisposeHandle(h);
        ClosePicture();
    }
    World target(8, bounds);
    CQDProcs procs;
    // Fills in the standard procedures first, so that replacing commentProc leaves the rest of the
    // drawing as it was.
    SetStdCProcs(&procs);
    procs.commentProc = RecordingCommentProc;
    SetPortGrafProcs(target.Get(), &procs);
    gComments.clear();
    DrawPicture(picture, &bounds);
    // The port refers to the local procs, which is destroyed before target is, so it is taken out
    // again once playback is over.
    SetPortGrafProcs(target.Get(), nullptr);
    EXPECT_EQ(QDError(), noErr);
    ASSERT_EQ(gComments.size(), 3u);
    EXPECT_EQ(gComments[0].kind, picLParen);
    EXPECT_FALSE(gComments[0].hadHandle);
    EXPECT_EQ(gComments[1].kind, 101);
    EXPECT_EQ(gComments[1].data, header);
    EXPECT_EQ(gComments[2].kind, 102);
    EXPECT_EQ(gComments[2].data, big);
    KillPicture(picture);
}

TEST(Pictures, GetPictInfoCountsCommentsAndPixelMaps)
{
    Rect bounds = MakeRect(0, 0, 12, 3);
    World source(8, bounds);
    PicHandle picture;
    {
        World canvas(32, bounds);
        picture = OpenPicture(&bounds);
        Handle data = NewHandleClear(40);
        // Four comments of three kinds, with 101 given twice.
        for (short kind : { 100, 101, 101, 5 })
            PicComment(kind, 40, data);
        DisposeHandle(data);
        CopyBits(source.Bits(), canvas.Bits(), &bounds, &bounds, srcCopy, nullptr);
        ClosePicture();
    }
    PictInfo info;
    ASSERT_EQ(GetPictInfo(picture, &info, recordComments, 0, 0, 0), noErr);
    EXPECT_EQ(info.commentCount, 4);
    EXPECT_EQ(info.uniqueComments, 3);
    ASSERT_NE(info.commentHandle, nullptr);
    // Kinds are listed in the order they first appear: 100, 101, 5. Sorted by number, 100 would
    // stand at index 1.
    EXPECT_EQ((*info.commentHandle)[1].ID, 101);
    EXPECT_EQ((*info.commentHandle)[1].count, 2);
    EXPECT_EQ(info.pixMapCount, 1);
    // The depth is that of the copied pixel map, not of the 32-bit canvas it was recorded on.
    EXPECT_EQ(info.depth, 8);
    EXPECT_EQ(info.sourceRect.right, 12);
    DisposeHandle(reinterpret_cast<Handle>(info.commentHandle));
    KillPicture(picture);
}

TEST(Pictures, PlayerRestoresThePortState)
{
    Rect bounds = MakeRect(0, 0, 4, 4);
    World source(32, bounds);
    World target(32, bounds);
    PicHandle picture = RecordCopy(source, bounds);
    // RecordCopy worked in a canvas of its own in the meantime, so target is made current again
    // before its colour and clip are set.
    target.MakeCurrent();
    RGBColor red = { 0xFFFF, 0, 0 };
    RGBForeColor(&red);
    ClipRect(&bounds);
    DrawPicture(picture, &bounds);
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0xFFFF);
    EXPECT_EQ(fore.green, 0);
    KillPicture(picture);
}

// ---- Malformed pictures --------------------------------------------------------------------------

std::vector<UInt8> Bytes(std::initializer_list<int> values)
{
    // Taking ints lets callers write computed values such as width >> 8 in the braces, which a
    // list of UInt8 would reject as narrowing.
    std::vector<UInt8> out;
    for (int v : values)
        out.push_back(UInt8(v));
    return out;
}

// Size, frame (0,0)-(4,4), version 2 and header.
std::vector<UInt8> Prefix()
{
    std::vector<UInt8> p = Bytes({ 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00 });
    // The 24 bytes of header data stay zero, so the prefix is 40 bytes long and the next opcode
    // starts at an even offset.
    p.resize(p.size() + 24, 0);
    return p;
}

std::vector<UInt8> Join(std::vector<UInt8> a, const std::vector<UInt8>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// PackBitsRect 8-bit 4x4 header: pixel map, table of count entries, rects, mode.
std::vector<UInt8> PackBits8(int rowBytesHi, int rowBytesLo, int width, int tableSize)
{
    std::vector<UInt8> op = Bytes({ 0x00, 0x98, rowBytesHi, rowBytesLo, 0, 0, 0, 0, 0, 4, 0, width >> 8, width & 0xFF,
        0, 0, 0, 0, 0, 0, 0, 0x48, 0, 0, 0, 0x48, 0, 0, 0, 0, 0, 8, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    std::vector<UInt8> table = Bytes({ 0, 0, 0, 0, 0, 0, tableSize >> 8, tableSize & 0xFF });
    op = Join(op, table);
    op.resize(op.size() + 8 * (size_t(tableSize & 0xFF) + 1), 0);
    return Join(op, Bytes({ 0, 0, 0, 0, 0, 4, 0, 4, 0, 0, 0, 0, 0, 4, 0, 4, 0, 0 }));
}

TEST(Pictures, MalformedPicturesAreRefused)
{
    std::vector<UInt8> fourRows;
    for (int i = 0; i < 4; ++i)
        fourRows = Join(fourRows, Bytes({ 0x00, 0x00, 0x00, 0x00 })); // rowBytes 4: unpacked rows
    struct Case {
        const char* name;
        std::vector<UInt8> bytes;
    };
    // Sizes in these cases break a rule or promise more than follows. A clip region of size 4 is
    // shorter than the 10 bytes that size and bounds take, the long comment claims 0x4000 bytes
    // and has three, and a polygon size of 11 is odd. Opcode 0x7F00 stands for 2 * 0x7F = 254
    // bytes of data but has two. The length 0x7FFFFFFF would overflow a signed 32-bit position if
    // it were added before being checked.
    const Case cases[] = {
        { "empty", {} },
        { "frame only", Bytes({ 0, 0, 0, 0, 0, 0, 0, 4, 0, 4 }) },
        { "empty frame", Join(Bytes({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x11, 0x02, 0xFF }), Bytes({ 0, 0xFF })) },
        { "bad version", Bytes({ 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0x00, 0x11, 0x03, 0xFF, 0, 0xFF }) },
        { "no end", Prefix() },
        { "truncated header", Bytes({ 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 0, 0 }) },
        { "clip size too small", Join(Prefix(), Bytes({ 0x00, 0x01, 0x00, 0x04, 0, 0, 0, 0, 0x00, 0xFF })) },
        { "clip size past end", Join(Prefix(), Bytes({ 0x00, 0x01, 0x7F, 0xFF, 0, 0, 0, 0, 0, 4, 0, 4 })) },
        { "clip not a region",
            Join(Prefix(), Bytes({ 0x00, 0x01, 0x00, 0x0C, 0, 0, 0, 0, 0, 4, 0, 4, 0x12, 0x34, 0x00, 0xFF })) },
        { "long comment past end", Join(Prefix(), Bytes({ 0x00, 0xA1, 0, 100, 0x40, 0x00, 1, 2, 3 })) },
        { "table too large", Join(Join(Prefix(), PackBits8(0x80, 4, 4, 0x1000)), fourRows) },
        { "table past end", Join(Prefix(), Bytes({ 0x00, 0x98, 0x80, 4, 0, 0, 0, 0, 0, 4, 0, 4 })) },
        { "pixel map too wide", Join(Join(Prefix(), PackBits8(0xBF, 0xFF, 9000, 0)), fourRows) },
        { "row bytes too small", Join(Join(Prefix(), PackBits8(0x80, 2, 4, 0)), fourRows) },
        { "pixels past end", Join(Join(Prefix(), PackBits8(0x80, 4, 4, 0)), Bytes({ 1, 2, 3 })) },
        { "packed row count past end", Join(Join(Prefix(), PackBits8(0x80, 0x10, 16, 0)), Bytes({ 0x7F, 0, 1 })) },
        { "implausible packed size", Join(Join(Prefix(), PackBits8(0xBF, 0xFF, 4000, 0)), Bytes({ 0, 2, 0x81, 0 })) },
        { "polygon size odd",
            Join(Prefix(), Bytes({ 0x00, 0x71, 0x00, 0x0B, 0, 0, 0, 0, 0, 4, 0, 4, 0, 0, 0, 0xFF })) },
        { "unknown long opcode past end", Join(Prefix(), Bytes({ 0x81, 0x00, 0x7F, 0xFF, 0xFF, 0xFF })) },
        { "reserved opcode without data", Join(Prefix(), Bytes({ 0x7F, 0x00, 0, 0 })) },
    };
    Rect bounds = MakeRect(0, 0, 4, 4);
    World target(32, bounds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PicHandle picture = PictureFromBytes(c.bytes);
        // Clears the error left by the case before, so that paramErr below must come from this
        // picture.
        toolbox::SetQDError(noErr);
        DrawPicture(picture, &bounds);
        EXPECT_EQ(QDError(), paramErr);
        KillPicture(picture);
    }
}

TEST(Pictures, UnknownOpcodesAndPixelPatternsArePassedOverByTheirLengths)
{
    // The reader finds the next opcode only by knowing the length of the present one, so a wrong
    // length anywhere sets it down in the middle of data. The pixel pattern has no length field:
    // its size follows from the pixel map, with a table of two entries and 8 rows of 2 bytes,
    // unpacked because they are under 8 row bytes.
    std::vector<UInt8> body = Join(Prefix(),
        Bytes({ 0x00, 0x17, // reserved, no data
            0x00, 0x24, 0x00, 0x02, 0xAA, 0xBB, // reserved, word length
            0x00, 0xD0, 0x00, 0x00, 0x00, 0x02, 0xAA, 0xBB, // reserved, long length
            0x01, 0x00, 0x11, 0x22, // reserved, 2 bytes
            0x80, 0x00, // reserved, no data
            0x00, 0x14, 0x00, 0x02, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xFF, 0xFF, 0, 0, 0, 0, // RGB
            0x00, 0x12, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, // pixel pattern: 8 x 8, 1 bit
            0x80, 0x02, 0, 0, 0, 0, 0, 8, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x48, 0, 0, 0, 0x48, 0, 0, 0, 0, 0, 1, 0, 1,
            0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // pixel map record
            0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 0, 0, // table
            1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, // rows
            0x00, 0xA0, 0x00, 0x05, // short comment
            0x00, 0xFF }));
    PicHandle picture = PictureFromBytes(body);
    Rect bounds = MakeRect(0, 0, 4, 4);
    World target(32, bounds);
    DrawPicture(picture, &bounds);
    EXPECT_EQ(QDError(), noErr);
    KillPicture(picture);
}

TEST(Pictures, VersionOnePicturesPlay)
{
    // A 16 x 2 bit map copied at (0,0): BitsRect with byte opcodes, rows unpacked (rowBytes 2).
    std::vector<UInt8> body = Bytes({ 0, 0, 0, 0, 0, 0, 0, 2, 0, 16, 0x11, 0x01, 0x90, 0x00, 0x02, 0, 0, 0, 0, 0, 2, 0,
        16, 0, 0, 0, 0, 0, 2, 0, 16, 0, 0, 0, 0, 0, 2, 0, 16, 0, 0, 0x80, 0x01, 0xFF, 0x00, 0xFF });
    PicHandle picture = PictureFromBytes(body);
    Rect bounds = MakeRect(0, 0, 16, 2);
    World target(32, bounds);
    DrawPicture(picture, &bounds);
    EXPECT_EQ(QDError(), noErr);
    // Set bits are black and the leftmost pixel is the highest bit. Row 0 is 0x8001, so only
    // pixels 0 and 15 are black, and row 1 is 0xFF00, so black ends after pixel 7.
    EXPECT_EQ(target.Pixel(0, 0), 0u);
    EXPECT_EQ(target.Pixel(1, 0), 0xFFFFFFu);
    EXPECT_EQ(target.Pixel(15, 0), 0u);
    EXPECT_EQ(target.Pixel(7, 1), 0u);
    EXPECT_EQ(target.Pixel(8, 1), 0xFFFFFFu);
    KillPicture(picture);
}

// ---- Real peers: ImageMagick and netpbm ----------------------------------------------------------

using quorvex_test::HaveTool;

bool RunTool(const std::string& command)
{
    // The appended redirection wins over one at the end of the command itself, so a command that
    // writes its result to standard output has to wrap itself in braces.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void WritePictFile(PicHandle picture, const std::string& path)
{
    // A PICT file starts with 512 bytes that are not part of the picture. ExpectPlaysAs skips the
    // same number when reading.
    std::vector<UInt8> bytes(512, 0);
    std::vector<UInt8> pict = PictureBytes(picture);
    bytes.insert(bytes.end(), pict.begin(), pict.end());
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // tool opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<UInt8> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

// Width, height and RGB bytes of a binary PPM with maxval 255.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<UInt8> pixels;
};

Rgb ReadPpm(const std::string& path)
{
    Rgb image;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return image;
    int maxval = 0;
    if (std::fscanf(f, "P6 %d %d %d", &image.width, &image.height, &maxval) == 3 && maxval == 255) {
        // Takes just the one whitespace byte after the maximum value. A space in the scan format
        // would also swallow leading pixel bytes that happen to be whitespace codes.
        std::fgetc(f);
        image.pixels.resize(size_t(image.width) * size_t(image.height) * 3);
        // A short file leaves width and height set but no pixels, so callers check that pixels is
        // not empty before indexing it.
        if (std::fread(image.pixels.data(), 1, image.pixels.size(), f) != image.pixels.size())
            image.pixels.clear();
    }
    std::fclose(f);
    return image;
}

void WritePpm(const std::string& path, int width, int height, const std::vector<UInt32>& rgb)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (UInt32 c : rgb)
        out.put(char(c >> 16)).put(char(c >> 8)).put(char(c));
}

UInt32 RgbOf(const World& world, int h, int v)
{
    RGBColor c;
    // GetCPixel reads from the current port, and this world stays current afterwards. It gives a
    // colour even for indexed depths, where the raw pixel is only a table index.
    world.MakeCurrent();
    GetCPixel(SInt16(h), SInt16(v), &c);
    return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
}

class PictPeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveTool("convert"))
            GTEST_SKIP() << "ImageMagick's convert is not installed (Debian package imagemagick)";
        mFolder = quorvex_test::TestHome().MakeFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string mFolder;
};

TEST_F(PictPeers, ImageMagickReadsOurPictures)
{
    for (int depth : { 1, 8, 32 }) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        // 37 pixels are 4 bytes and 5 bits at depth 1, so the last byte of a row is only partly
        // used.
        Rect bounds = MakeRect(0, 0, 37, 9);
        World source(depth, bounds);
        FillPattern(source, depth);
        PicHandle picture = RecordCopy(source, bounds);
        std::string pict = mFolder + "/ours" + std::to_string(depth) + ".pict";
        std::string ppm = mFolder + "/ours" + std::to_string(depth) + ".ppm";
        WritePictFile(picture, pict);
        KillPicture(picture);
        // Eight bits per component give the maximum value of 255, the only one ReadPpm accepts.
        ASSERT_TRUE(RunTool("convert " + pict + " -depth 8 ppm:" + ppm));
        Rgb image = ReadPpm(ppm);
        ASSERT_EQ(image.width, 37);
        ASSERT_EQ(image.height, 9);
        ASSERT_FALSE(image.pixels.empty());
        for (int v = 0; v < 9; ++v) {
            for (int h = 0; h < 37; ++h) {
                const UInt8* p = &image.pixels[(size_t(v) * 37 + size_t(h)) * 3];
                ASSERT_EQ(UInt32(p[0]) << 16 | UInt32(p[1]) << 8 | p[2], RgbOf(source, h, v)) << h << "," << v;
            }
        }
    }
}

// A test image of few colours (so that palette writers keep every one).
std::vector<UInt32> PeerImage(int width, int height)
{
    const UInt32 palette[] = { 0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x123456, 0xFEDCBA };
    std::vector<UInt32> rgb;
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h)
            rgb.push_back(palette[(h / 3 + v * 5 + h * v) % 8]);
    // The row and product terms shift the colours from row to row. Pixel (4, 2), for example,
    // takes entry (1 + 10 + 8) % 8 = 3, pure green.
    return rgb;
}

void ExpectPlaysAs(const std::string& pict, int width, int height, const std::vector<UInt32>& rgb)
{
    std::vector<UInt8> file = ReadFile(pict);
    // A file that is missing reads as empty and fails here, before the 512 bytes are skipped.
    ASSERT_GT(file.size(), 512u);
    PicHandle picture = PictureFromBytes(std::vector<UInt8>(file.begin() + 512, file.end()));
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    ASSERT_EQ(frame.right - frame.left, width);
    ASSERT_EQ(frame.bottom - frame.top, height);
    Rect bounds = MakeRect(0, 0, width, height);
    World target(32, bounds);
    DrawPicture(picture, &bounds);
    EXPECT_EQ(QDError(), noErr);
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h)
            ASSERT_EQ(target.Pixel(h, v), rgb[size_t(v) * size_t(width) + size_t(h)]) << h << "," << v;
    KillPicture(picture);
}

TEST_F(PictPeers, WePlayImageMagickPictures)
{
    const int width = 41;
    const int height = 6;
    std::vector<UInt32> rgb = PeerImage(width, height);
    std::string ppm = mFolder + "/in.ppm";
    WritePpm(ppm, width, height, rgb);
    struct Variant {
        const char* name;
        const char* options;
    };
    for (Variant variant : { Variant { "direct", "-type TrueColor" }, Variant { "palette", "-type Palette" } }) {
        SCOPED_TRACE(variant.name);
        std::string pict = mFolder + "/im-" + variant.name + ".pict";
        ASSERT_TRUE(RunTool("convert " + ppm + " " + variant.options + " " + pict));
        ExpectPlaysAs(pict, width, height, rgb);
    }
    // A bilevel image.
    std::vector<UInt32> bilevel(rgb.size());
    // Black falls on every i whose remainder by 5 is 0 or 3. Since 41 leaves 1 when divided by 5,
    // the pattern moves by one pixel from row to row.
    for (size_t i = 0; i < rgb.size(); ++i)
        bilevel[i] = (i * 7 % 5) < 2 ? 0 : 0xFFFFFF;
    WritePpm(ppm, width, height, bilevel);
    std::string pict = mFolder + "/im-bilevel.pict";
    ASSERT_TRUE(RunTool("convert " + ppm + " -type Bilevel " + pict));
    ExpectPlaysAs(pict, width, height, bilevel);
}

// The peer image of that size written as a PPM file, converted by a tool's command ({in} and {out} name the two
// files) and played back.
void ExpectToolPicturePlays(const std::string& folder, std::string command, int width, int height)
{
    std::vector<UInt32> rgb = PeerImage(width, height);
    std::string ppm = folder + "/in" + std::to_string(width) + ".ppm";
    std::string pict = folder + "/out" + std::to_string(width) + ".pict";
    WritePpm(ppm, width, height, rgb);
    // Only the first occurrence is replaced, and 4 and 5 are the lengths of the two markers. Both
    // must be in the command, as replace throws when find has found nothing.
    command.replace(command.find("{in}"), 4, ppm);
    command.replace(command.find("{out}"), 5, pict);
    ASSERT_TRUE(RunTool(command));
    ExpectPlaysAs(pict, width, height, rgb);
}

// A 32-bit row of 4100 pixels takes 16400 bytes: the 15th bit of the pixel map's row bytes.
TEST_F(PictPeers, WidePicturesTakeTheFullRowBytes)
{
    // 16400 is 0x4010, and a reader keeping only the low 14 bits would see 16 bytes a row.
    ExpectToolPicturePlays(mFolder, "convert {in} -type TrueColor {out}", 4100, 2);
}

TEST_F(PictPeers, WePlayPpmtopictPictures)
{
    if (!HaveTool("ppmtopict"))
        GTEST_SKIP() << "netpbm's ppmtopict is not installed (Debian package netpbm)";
    // The braces keep the tool's own output redirection apart from the one RunTool appends, which
    // would otherwise send the picture to /dev/null.
    ExpectToolPicturePlays(mFolder, "{ ppmtopict {in} > {out}; }", 300, 5);
}

// Both tools give the packed length of 8-bit rows in a word from about 200 bytes on, not only above 250.
TEST_F(PictPeers, WePlayPalettePicturesWhoseRowLengthsTurnToWordsEarly)
{
    struct Tool {
        const char* name;
        const char* program;
        const char* command;
    };
    const Tool tools[] = { { "ImageMagick", "convert", "convert {in} -type Palette {out}" },
        { "netpbm", "ppmtopict", "{ ppmtopict {in} > {out}; }" } };
    for (const Tool& tool : tools) {
        // A missing tool is passed over and not skipped with GTEST_SKIP, so the other one is still
        // tried.
        if (!HaveTool(tool.program))
            continue;
        // The format's own rule changes to words above 250 row bytes, so 202 lies where a byte
        // would be expected, and 250 and 251 lie on either side of the limit.
        for (int width : { 202, 250, 251 }) {
            SCOPED_TRACE(std::string(tool.name) + " at width " + std::to_string(width));
            ExpectToolPicturePlays(mFolder, tool.command, width, 5);
        }
    }
}

} // namespace
