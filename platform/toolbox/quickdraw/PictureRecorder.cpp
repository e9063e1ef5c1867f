/*
 * Turns drawing calls made on a port into a growing byte stream of version 2 picture opcodes. A
 * drawing method first compares the port with mState through the Sync helpers, appends a state
 * opcode for what differs, then appends its own opcode and data to mData. mState, mClip and the
 * last rectangles mirror what a reader of the stream would hold at that point, so they may change
 * only together with the bytes that cause the change. Failures in region handling are latched in
 * mFailed while recording goes on. Close must come last: it ends the stream, fills in the size
 * word and copies everything into the picture handle.
 */
#include "toolbox/quickdraw/PictureRecorder.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianWriter.h"
#include "toolbox/base/PackBits.h"
#include "toolbox/base/WordPackBits.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PictOpcodes.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>

namespace toolbox {

namespace {

// 72 in 16.16 fixed point: 72 is 0x48, held in the upper word.
constexpr Fixed k72dpi = 0x00480000;
// Rectangle, rounded rectangle, oval and arc: the kinds for which the last rectangle is
// remembered.
constexpr int kShapeKinds = 4;
// A text opcode stores its length in one byte.
constexpr long kMaxTextBytes = 255;

bool EqualPoints(Point a, Point b)
{
    return a.h == b.h && a.v == b.v;
}

bool EqualColors(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool EqualPatterns(const Pattern& a, const Pattern& b)
{
    return std::memcmp(a.pat, b.pat, sizeof(a.pat)) == 0;
}

bool FitsSignedByte(int value)
{
    return value >= -128 && value <= 127;
}

// The row bytes a picture stores for a row of width pixels of that depth.
long PictRowBytes(int width, int depth)
{
    // Direct pixels take whole bytes, so the row needs no rounding: 10 pixels of 16 bits give 20
    // bytes. Indexed rows are rounded up to whole 16-bit words: 10 pixels of 1 bit give (10 + 15)
    // / 16 = 1 word, 2 bytes, and 17 pixels give 4 bytes.
    if (depth > 8)
        return long(width) * (depth / 8);
    return ((long(width) * depth + 15) / 16) * 2;
}

// One row of pixels in the picture's layout: indexed pixels packed most significant bits first,
// direct pixels as big-endian words.
void EncodeRow(const UInt32* values, int width, int depth, UInt8* out)
{
    if (depth == 32) {
        for (int x = 0; x < width; ++x)
            StoreBE32(out + 4 * x, values[x] & ComponentsMask(32));
    } else if (depth == 16) {
        for (int x = 0; x < width; ++x)
            StoreBE16(out + 2 * x, UInt16(values[x]));
    } else {
        // Pixels are merged in with OR, so out must be zeroed beforehand and each value must fit
        // in depth bits, or it would spill into the pixel to its left. At depth 4, pixel 0 is
        // shifted left by 4 into the high half of byte 0, and pixel 1 by 8 - 4 - 4 = 0 into the
        // low half.
        for (int x = 0; x < width; ++x) {
            int bit = x * depth;
            out[bit / 8] |= UInt8(values[x] << (8 - depth - bit % 8));
        }
    }
}

// A 32-bit row (x, red, green, blue bytes per pixel) as three planes: all reds, all greens, all blues.
std::vector<UInt8> Planes(const UInt8* row, int width)
{
    // Three bytes per pixel remain because the unused first byte is dropped. For width 2, the
    // bytes x r0 g0 b0 x r1 g1 b1 become r0 r1 g0 g1 b0 b1.
    std::vector<UInt8> planes(size_t(width) * 3);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            planes[size_t(c) * size_t(width) + size_t(x)] = row[4 * x + 1 + c];
    return planes;
}

// Appends to out without clearing it, so a caller that wants the size of a single row must pass an
// empty vector.
void PackByteRow(const UInt8* row, long bytes, std::vector<UInt8>& out)
{
    std::vector<UInt8> packed(size_t(PackBitsMaxSize(bytes)));
    auto src = reinterpret_cast<Ptr>(const_cast<UInt8*>(row));
    auto dst = reinterpret_cast<Ptr>(packed.data());
    // PackBits advances both pointers, so afterwards dst marks the end of the packed bytes, and
    // only that part of the worst-case buffer is appended.
    PackBits(&src, &dst, short(bytes));
    out.insert(out.end(), packed.data(), reinterpret_cast<UInt8*>(dst));
}

bool IntersectRects(const Rect& a, const Rect& b, Rect* out)
{
    *out = Rect { std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
        std::min(a.right, b.right) };
    // Rectangles that merely touch count as not intersecting; out is written even then and must
    // not be used.
    return out->top < out->bottom && out->left < out->right;
}

// Maps r from the rectangle from onto the rectangle to.
Rect MapRectBetween(const Rect& r, const Rect& from, const Rect& to)
{
    // Multiplies before dividing to keep precision: 30 in 0..100 mapped to 0..50 gives 30 * 50 /
    // 100 = 15. An empty source span maps to the low edge of the target, which avoids a division
    // by zero.
    auto map = [](int x, int fromLo, int fromHi, int toLo, int toHi) {
        int span = fromHi - fromLo;
        return SInt16(span ? toLo + long(x - fromLo) * (toHi - toLo) / span : toLo);
    };
    return Rect { map(r.top, from.top, from.bottom, to.top, to.bottom),
        map(r.left, from.left, from.right, to.left, to.right), map(r.bottom, from.top, from.bottom, to.top, to.bottom),
        map(r.right, from.left, from.right, to.left, to.right) };
}

} // namespace

// The header is written at once, so the first two bytes of mData are the size word that Close
// relies on. The picture handle is only stored here; its contents are not touched until Close.
PictureRecorder::PictureRecorder(GrafPtr port, PicHandle picture, const Rect& frame, const OpenCPicParams* header)
    : mPort(port)
    , mPicture(picture)
    , mFrame(frame)
    , mClip(NewRgn())
{
    WriteHeader(frame, header);
}

void PictureRecorder::WriteHeader(const Rect& frame, const OpenCPicParams* header)
{
    // Placeholder for the picture size, which is not known until Close overwrites it.
    Word(0);
    WriteRect(frame);
    Opcode(kOpVersion);
    Word(kPictVersion2);
    Opcode(kOpHeader);
    // Both forms carry 24 bytes after the opcode. The extended one holds the resolutions as
    // fixed-point numbers and the source rectangle as four words: 2 + 2 + 4 + 4 + 8 + 4.
    if (header) {
        Word(UInt16(kExtendedHeaderVersion));
        Word(0);
        Long(UInt32(header->hRes));
        Long(UInt32(header->vRes));
        WriteRect(header->srcRect);
        Long(0);
        return;
    }
    Word(UInt16(kHeaderVersion));
    Word(0xFFFF);
    // The plain header wants the frame as fixed-point numbers in the order left, top, right,
    // bottom, unlike WriteRect. An edge of 100 becomes 0x00640000. The total is again 24 bytes: 2
    // + 2 + 16 + 4.
    for (SInt16 edge : { frame.left, frame.top, frame.right, frame.bottom })
        Long(UInt32(SInt32(edge) << 16));
    Long(0);
}

// ---- Writing ---------------------------------------------------------------------------------------

void PictureRecorder::Align()
{
    // Version 2 opcodes start at even offsets. Padding is added just before the next opcode
    // instead of after odd-sized data, so methods may push single bytes without caring about the
    // length they leave.
    if (mData.size() & 1)
        mData.push_back(0);
}

// Every opcode has to go through here, not through Word, or one that follows odd-length data would
// be misaligned.
void PictureRecorder::Opcode(UInt16 op)
{
    Align();
    Word(op);
}

void PictureRecorder::Word(UInt16 value)
{
    BigEndianWriter(mData).Word(value);
}

void PictureRecorder::Long(UInt32 value)
{
    BigEndianWriter(mData).Long(value);
}

void PictureRecorder::Bytes(const void* data, size_t count)
{
    auto bytes = static_cast<const UInt8*>(data);
    mData.insert(mData.end(), bytes, bytes + count);
}

void PictureRecorder::WritePoint(Point pt)
{
    // Points are stored vertical coordinate first.
    Word(UInt16(pt.v));
    Word(UInt16(pt.h));
}

void PictureRecorder::WriteRect(const Rect& r)
{
    for (SInt16 edge : { r.top, r.left, r.bottom, r.right })
        Word(UInt16(edge));
}

void PictureRecorder::WriteColor(const RGBColor& c)
{
    Word(c.red);
    Word(c.green);
    Word(c.blue);
}

void PictureRecorder::WritePattern(const Pattern& pat)
{
    Bytes(pat.pat, sizeof(pat.pat));
}

void PictureRecorder::WriteRegion(RgnHandle rgn)
{
    // The region is flattened into a temporary handle, which is released on both paths. The opcode
    // that announces the region is already in the stream by now, so a failure cannot be undone; it
    // is latched for Close to report.
    Handle flat = NewHandle(0);
    if (!flat || RgnToHandle(rgn, flat) != noErr) {
        mFailed = true;
        DisposeHandle(flat);
        return;
    }
    Bytes(*flat, size_t(GetHandleSize(flat)));
    DisposeHandle(flat);
}

// ---- State -----------------------------------------------------------------------------------------

// The clip is recorded within the frame: nothing outside it belongs to the picture, and readers of
// picture files refuse the wide-open clip of a fresh port.
void PictureRecorder::SyncClip()
{
    toolbox::OwnedRegion clip;
    if (!clip) {
        mFailed = true;
        return;
    }
    // Starts from the frame as a region and narrows it by the port's clip, so clip changes that
    // make no difference inside the frame compare equal below and write nothing.
    RectRgn(clip.get(), &mFrame);
    SectRgn(clip.get(), mPort->clipRgn, clip.get());
    // mClip starts out empty, so an empty first clip would compare equal to it and go unrecorded;
    // the flag forces the first clip out whatever its shape.
    if (!mClipRecorded || !EqualRgn(mClip, clip.get())) {
        Opcode(kOpClip);
        WriteRegion(clip.get());
        CopyRgn(clip.get(), mClip);
        mClipRecorded = true;
    }
}

// Colours are compared with the recorded ones, which begin as black on white, so a port still
// using those writes no colour opcodes.
void PictureRecorder::SyncColors()
{
    if (!EqualColors(mState.fgColor, mPort->rgbFgColor)) {
        Opcode(kOpRGBFgCol);
        WriteColor(mPort->rgbFgColor);
        mState.fgColor = mPort->rgbFgColor;
    }
    if (!EqualColors(mState.bkColor, mPort->rgbBkColor)) {
        Opcode(kOpRGBBkCol);
        WriteColor(mPort->rgbBkColor);
        mState.bkColor = mPort->rgbBkColor;
    }
}

void PictureRecorder::SyncPen(GrafVerb verb)
{
    if (!EqualPoints(mState.pnSize, mPort->pnSize)) {
        Opcode(kOpPnSize);
        WritePoint(mPort->pnSize);
        mState.pnSize = mPort->pnSize;
    }
    if (mState.pnMode != mPort->pnMode) {
        Opcode(kOpPnMode);
        Word(UInt16(mPort->pnMode));
        mState.pnMode = mPort->pnMode;
    }
    struct PatternSlot {
        UInt16 op;
        Pattern RecordedState::*recorded;
        const Pattern& current;
    };
    // Only the pattern that the verb uses is brought up to date: fill and erase have their own,
    // while frame, paint and invert share the pen pattern. A changed pattern that is not needed
    // yet stays unwritten until a verb uses it. The pointer to member lets one comparison below
    // serve all three slots.
    PatternSlot slot = verb == kQDGrafVerbFill ? PatternSlot { kOpFillPat, &RecordedState::fillPat, mPort->fillPat }
        : verb == kQDGrafVerbErase             ? PatternSlot { kOpBkPat, &RecordedState::bkPat, mPort->bkPat }
                                               : PatternSlot { kOpPnPat, &RecordedState::pnPat, mPort->pnPat };
    if (!EqualPatterns(mState.*slot.recorded, slot.current)) {
        Opcode(slot.op);
        WritePattern(slot.current);
        mState.*slot.recorded = slot.current;
    }
}

void PictureRecorder::SyncForDrawing(GrafVerb verb)
{
    SyncClip();
    SyncColors();
    SyncPen(verb);
}

// Text depends on the clip and colours but not on the pen, so SyncPen is left out here. The
// scaling ratio comes from the caller, not from the port.
void PictureRecorder::SyncText(Point numer, Point denom)
{
    SyncClip();
    SyncColors();
    struct WordSetting {
        UInt16 op;
        SInt16 RecordedState::*recorded;
        SInt16 current;
    };
    for (const WordSetting& s : { WordSetting { kOpTxFont, &RecordedState::txFont, mPort->txFont },
             WordSetting { kOpTxSize, &RecordedState::txSize, mPort->txSize },
             WordSetting { kOpTxMode, &RecordedState::txMode, mPort->txMode } }) {
        if (mState.*s.recorded != s.current) {
            Opcode(s.op);
            Word(UInt16(s.current));
            mState.*s.recorded = s.current;
        }
    }
    if (mState.txFace != mPort->txFace) {
        Opcode(kOpTxFace);
        // The face is one byte, which leaves the stream at an odd length until the next opcode
        // pads it.
        mData.push_back(UInt8(mPort->txFace));
        mState.txFace = mPort->txFace;
    }
    if (!EqualPoints(mState.txNumer, numer) || !EqualPoints(mState.txDenom, denom)) {
        Opcode(kOpTxRatio);
        WritePoint(numer);
        WritePoint(denom);
        mState.txNumer = numer;
        mState.txDenom = denom;
    }
}

// Tells whether r repeats the last rectangle of this shape kind, and remembers r in any case.
// Because it changes that memory, call it only when the shape is certain to be written; otherwise
// a later "same" opcode would refer to a rectangle the reader never saw.
bool PictureRecorder::SameRect(UInt16 base, const Rect& r)
{
    // Shape kinds lie 0x10 apart from the rectangle opcodes on, so ovals at 0x50 give (0x50 -
    // 0x30) / 0x10 = 2.
    int kind = (base - kOpFrameRect) / 0x10;
    if (kind < 0 || kind >= kShapeKinds)
        return false;
    // Without mHaveLastRect, an all-zero first rectangle would match the initial array contents
    // and be written as a repeat of nothing.
    bool same = mHaveLastRect[kind] && EqualRect(&mLastRects[kind], &r);
    mLastRects[kind] = r;
    mHaveLastRect[kind] = true;
    return same;
}

// ---- Operations ------------------------------------------------------------------------------------

// Outlines drawn while a polygon or region is being defined only shape it (they are not drawn), so the
// picture leaves them out.
bool PictureRecorder::DefiningShape(GrafVerb verb) const
{
    // Only framing is left out: painting, erasing, inverting or filling is recorded even while a
    // polygon or region is open.
    return verb == kQDGrafVerbFrame && (mPort->polySave || mPort->rgnSave);
}

void PictureRecorder::Line(Point from, Point to)
{
    if (DefiningShape(kQDGrafVerbFrame))
        return;
    SyncForDrawing(kQDGrafVerbFrame);
    int dh = to.h - from.h;
    int dv = to.v - from.v;
    bool shortLine = FitsSignedByte(dh) && FitsSignedByte(dv);
    bool fromPen = EqualPoints(from, mState.penLoc);
    // When the line starts where the previous recorded one ended, the "from" opcodes omit the
    // start point, so connected lines cost only their offsets or end point.
    Opcode(shortLine ? (fromPen ? kOpShortLineFrom : kOpShortLine) : (fromPen ? kOpLineFrom : kOpLine));
    if (!fromPen)
        WritePoint(from);
    if (shortLine) {
        // Offsets go horizontal first, the reverse of WritePoint.
        mData.push_back(UInt8(SInt8(dh)));
        mData.push_back(UInt8(SInt8(dv)));
    } else {
        WritePoint(to);
    }
    mState.penLoc = to;
}

void PictureRecorder::Shape(UInt16 base, GrafVerb verb, const Rect& r)
{
    // The opcode is formed by adding the verb to base, so a verb outside frame to fill would
    // produce some other opcode. The test precedes all writes and the SameRect call.
    if (verb < kQDGrafVerbFrame || verb > kQDGrafVerbFill || DefiningShape(verb))
        return;
    SyncForDrawing(verb);
    if (SameRect(base, r)) {
        // A repeated rectangle is left out. For ovals, paint is 0x50 + 1 = 0x51 with a rectangle
        // and 0x50 + 8 + 1 = 0x59 without.
        Opcode(UInt16(base + kOpSameOffset + verb));
        return;
    }
    Opcode(UInt16(base + verb));
    WriteRect(r);
}

void PictureRecorder::RRect(GrafVerb verb, const Rect& r, short ovalWidth, short ovalHeight)
{
    // Point holds the vertical part first, hence height before width. The size is a state of its
    // own, written only on change, and it stays correct even if Shape then declines to write, as
    // mState changes along with the opcode.
    Point ovSize = { ovalHeight, ovalWidth };
    if (!EqualPoints(mState.ovSize, ovSize)) {
        Opcode(kOpOvSize);
        WritePoint(ovSize);
        mState.ovSize = ovSize;
    }
    Shape(kOpFrameRRect, verb, r);
}

void PictureRecorder::Arc(GrafVerb verb, const Rect& r, short startAngle, short arcAngle)
{
    if (verb < kQDGrafVerbFrame || verb > kQDGrafVerbFill || DefiningShape(verb))
        return;
    SyncForDrawing(verb);
    bool same = SameRect(kOpFrameArc, r);
    Opcode(UInt16(kOpFrameArc + (same ? kOpSameOffset : 0) + verb));
    if (!same)
        WriteRect(r);
    // The angles follow in both forms; only the rectangle can be omitted.
    Word(UInt16(startAngle));
    Word(UInt16(arcAngle));
}

void PictureRecorder::Poly(GrafVerb verb, PolyHandle poly)
{
    if (!poly || !*poly || verb < kQDGrafVerbFrame || verb > kQDGrafVerbFill || DefiningShape(verb))
        return;
    const Polygon& p = **poly;
    // polySize counts itself (2 bytes) and the bounding box (8 bytes) before the 4-byte points, so
    // 34 means (34 - 10) / 4 = 6 points. Reading it as unsigned keeps sizes above 32767 positive.
    long points = (long(UInt16(p.polySize)) - 10) / 4;
    // The handle must really hold the points that polySize claims, since the loop below reads them
    // all.
    if (points < 0 || GetHandleSize(reinterpret_cast<Handle>(poly)) < long(offsetof(Polygon, polyPoints)) + 4 * points)
        return;
    SyncForDrawing(verb);
    Opcode(UInt16(kOpFramePoly + verb));
    // The size is rebuilt from the point count so that it matches the bytes written, even if
    // polySize was not a whole number of points.
    Word(UInt16(10 + 4 * points));
    WriteRect(p.polyBBox);
    for (long i = 0; i < points; ++i)
        WritePoint(p.polyPoints[i]);
}

void PictureRecorder::Rgn(GrafVerb verb, RgnHandle rgn)
{
    if (!rgn || verb < kQDGrafVerbFrame || verb > kQDGrafVerbFill || DefiningShape(verb))
        return;
    SyncForDrawing(verb);
    Opcode(UInt16(kOpFrameRgn + verb));
    WriteRegion(rgn);
}

void PictureRecorder::Text(Point origin, short byteCount, const void* text, Point numer, Point denom)
{
    if (!text || byteCount <= 0)
        return;
    SyncText(numer, denom);
    // Offsets are measured from the origin of the previous text, not from its end.
    int dh = origin.h - mState.textLoc.h;
    int dv = origin.v - mState.textLoc.v;
    bool smallH = dh >= 0 && dh <= 255;
    bool smallV = dv >= 0 && dv <= 255;
    if (smallH && dv == 0) {
        Opcode(kOpDHText);
        mData.push_back(UInt8(dh));
    } else if (smallV && dh == 0) {
        Opcode(kOpDVText);
        mData.push_back(UInt8(dv));
    } else if (smallH && smallV) {
        Opcode(kOpDHDVText);
        mData.push_back(UInt8(dh));
        mData.push_back(UInt8(dv));
    } else {
        Opcode(kOpLongText);
        WritePoint(origin);
    }
    long count = std::min<long>(byteCount, kMaxTextBytes);
    mData.push_back(UInt8(count));
    Bytes(text, size_t(count));
    mState.textLoc = origin;
}

void PictureRecorder::Comment(short kind, short dataSize, Handle dataHandle)
{
    // A comment without data uses the short form, which has no size field.
    if (!dataHandle || dataSize <= 0) {
        Opcode(kOpShortComment);
        Word(UInt16(kind));
        return;
    }
    // Limited to what the handle holds, so a dataSize that is too large cannot read past its end.
    long size = std::min<long>(dataSize, GetHandleSize(dataHandle));
    Opcode(kOpLongComment);
    Word(UInt16(kind));
    Word(UInt16(size));
    Bytes(*dataHandle, size_t(size));
}

// The bytes go in as they are, with no opcode or padding of their own; the next Opcode call pads
// if they leave an odd length.
void PictureRecorder::RawBytes(const void* data, long count)
{
    if (data && count > 0)
        Bytes(data, size_t(count));
}

// ---- Pixels ----------------------------------------------------------------------------------------

void PictureRecorder::WritePixMapRecord(int depth, long rowBytes, const Rect& bounds, int packType)
{
    bool direct = depth > 8;
    // The high bit of the row bytes marks a pixel map, as opposed to a plain bitmap.
    Word(UInt16(0x8000 | rowBytes));
    WriteRect(bounds);
    Word(0); // pmVersion
    Word(UInt16(packType));
    Long(0); // packSize
    Long(UInt32(k72dpi));
    Long(UInt32(k72dpi));
    Word(direct ? RGBDirect : 0);
    Word(UInt16(depth));
    // Direct pixels have three components of 5 bits (depth 16) or 8 bits (depth 32); indexed ones
    // have a single component as wide as the pixel.
    Word(direct ? 3 : 1);
    Word(UInt16(depth == 16 ? 5 : (depth == 32 ? 8 : depth)));
    Long(0); // planeBytes
    Long(0); // pmTable
    Long(0); // pmReserved
}

void PictureRecorder::WriteColorTable(CTabHandle table)
{
    const ColorTable& t = **table;
    // ctSize is the index of the last entry, so 255 means 256 entries and -1 means none. The clamp
    // bounds the loop, and the size written back matches the entries that follow.
    int count = std::clamp<int>(t.ctSize, -1, 255) + 1;
    Long(UInt32(t.ctSeed));
    Word(UInt16(t.ctFlags));
    Word(UInt16(count - 1));
    for (int i = 0; i < count; ++i) {
        Word(UInt16(t.ctTable[i].value));
        WriteColor(t.ctTable[i].rgb);
    }
}

void PictureRecorder::WriteRows(const std::vector<UInt8>& rows, long rowBytes, int height, int depth, int packType)
{
    // Rows this short are stored unpacked and without byte counts. Bits tests the same limit when
    // choosing the opcode and pack type, so the two must stay in step.
    if (rowBytes < kMinPackedRowBytes) {
        Bytes(rows.data(), rows.size());
        return;
    }
    std::vector<UInt8> packed;
    int width = int(rowBytes / 4);
    for (int y = 0; y < height; ++y) {
        const UInt8* row = rows.data() + size_t(y) * size_t(rowBytes);
        packed.clear();
        // Planes drop the unused byte before packing: a row of 100 pixels has 400 row bytes, but
        // 300 bytes go to the packer.
        if (packType == kPackPlanes) {
            std::vector<UInt8> planes = Planes(row, width);
            PackByteRow(planes.data(), long(planes.size()), packed);
        } else if (depth == 16) {
            PackWordRow(row, rowBytes, packed);
        } else {
            PackByteRow(row, rowBytes, packed);
        }
        // The width of the count depends on the unpacked row bytes, not on the packed size,
        // because a reader knows only the former before it reads the count.
        if (rowBytes > kByteCountLimit)
            Word(UInt16(packed.size()));
        else
            mData.push_back(UInt8(packed.size()));
        Bytes(packed.data(), packed.size());
    }
}

void PictureRecorder::Bits(
    const BitMap* srcBits, const Rect& srcRect, const Rect& dstRect, short mode, RgnHandle maskRgn)
{
    PixelAccess src(srcBits);
    if (!src.IsValid())
        return;
    Rect area;
    // Only pixels that exist in the source can be stored; with none in srcRect, nothing is
    // written, not even state.
    if (!IntersectRects(srcRect, src.Bounds(), &area))
        return;
    // Shrinks the destination in proportion to the clipped source. If srcRect is 100 wide, dstRect
    // 200 wide and only the left 50 columns exist, the stored part covers the left 100, where it
    // would have landed anyway.
    Rect dst = MapRectBetween(area, srcRect, dstRect);
    int depth = src.Depth();
    bool pixMap = (srcBits->rowBytes & 0x8000) != 0;
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    long rowBytes = PictRowBytes(width, depth);

    // Starts zeroed, as EncodeRow requires for indexed pixels.
    std::vector<UInt8> rows(size_t(rowBytes) * size_t(height));
    std::vector<UInt32> values(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        src.ReadSpan(area.left, area.top + y, width, values.data());
        EncodeRow(values.data(), width, depth, rows.data() + size_t(y) * size_t(rowBytes));
    }

    SyncClip();
    SyncColors();
    bool direct = depth > 8;
    bool packed = rowBytes >= kMinPackedRowBytes;
    int packType = !direct ? kPackDefault : (!packed ? kPackNone : (depth == 32 ? kPackPlanes : kPackWords));
    UInt16 op = direct ? kOpDirectBitsRect : (packed ? kOpPackBitsRect : kOpBitsRect);
    // Each bits opcode is followed directly by its variant with a mask region.
    Opcode(UInt16(op + (maskRgn ? 1 : 0)));
    // Direct pixel data keeps a base address field ahead of the record; the indexed forms start at
    // the row bytes.
    if (direct)
        Long(0x000000FF);
    if (pixMap) {
        WritePixMapRecord(depth, rowBytes, area, packType);
        if (!direct)
            WriteColorTable(src.Table());
    } else {
        Word(UInt16(rowBytes));
        WriteRect(area);
    }
    // The source rectangle equals the bounds, since just the clipped area is stored. A reader
    // expects this order: bounds and colours, both rectangles, mode, mask, then pixels.
    WriteRect(area);
    WriteRect(dst);
    Word(UInt16(mode));
    if (maskRgn)
        WriteRegion(maskRgn);
    WriteRows(rows, rowBytes, height, depth, packType);
}

// ---- Closing ---------------------------------------------------------------------------------------

OSErr PictureRecorder::Close()
{
    Opcode(kOpEndPic);
    // The recorded clip is released here, so no drawing may be recorded after Close, and it must
    // not be called twice.
    DisposeRgn(mClip);
    mClip = nullptr;
    // The size word keeps only the low 16 bits: a picture of 0x12345 bytes stores 0x2345. The full
    // length is the size of the handle.
    mData[0] = UInt8(mData.size() >> 8);
    mData[1] = UInt8(mData.size());
    auto handle = reinterpret_cast<Handle>(mPicture);
    SetHandleSize(handle, Size(mData.size()));
    if (MemError() != noErr)
        return MemError();
    // The handle is dereferenced only after resizing, which may move its block.
    std::memcpy(*handle, mData.data(), mData.size());
    // A latched region failure gives paramErr although the bytes have been copied into the handle.
    return mFailed ? OSErr(paramErr) : OSErr(noErr);
}

} // namespace toolbox
