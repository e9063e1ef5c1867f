/*
 * Replays a recorded picture into a port. Play reads one opcode at a time, PlayOpcode hands it to
 * the method for its group, and that method reads the data, maps it from the picture's frame to
 * the destination rectangle and draws through the port's procs. The constructor saves the port's
 * state and the destructor puts it back, so the port must outlive the player. A method returns
 * false for malformed data and also sets mError when memory runs out; Play turns both into a
 * result code. The last pen position, text origin and shapes are kept in picture coordinates,
 * since later opcodes build on them.
 */
#include "toolbox/quickdraw/PicturePlayer.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/PackBits.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/base/WordPackBits.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PictOpcodes.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace toolbox {

namespace {

// Belongs to the newest player. Each player remembers the reader it displaced and restores it, so
// nested players must be destroyed in reverse order of creation.
OpcodeReader* gActiveReader = nullptr;

// A packed row of n bytes unpacks to at most this many times n bytes (a two-byte run gives 128
// bytes, a three-byte word run 256), which bounds what a picture may claim for its pixels.
constexpr long kMaxPackRatio = 128;
// A pixel map keeps 15 bits of row bytes under its flag (a 32-bit row of 4092 pixels or more needs them); a bit
// map keeps 14.
constexpr long kMaxPixMapRowBytes = 0x7FFF;
constexpr long kMaxBitMapRowBytes = 0x3FFF;
constexpr UInt16 kPixMapFlag = 0x8000;
// BuildTable also passes these seeds to GetCTable as the numbers of the tables to compare with.
constexpr SInt16 kSystemSeeds[] = { 1, 2, 4, 8, 33, 34, 36, 40 };
constexpr Pattern kBlack { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } };
constexpr Pattern kWhite { { 0, 0, 0, 0, 0, 0, 0, 0 } };

SInt16 ClampShort(long long value)
{
    // The range is symmetric: -32768 becomes -32767, so any result can be negated without
    // overflow.
    return SInt16(std::clamp<long long>(value, -32767, 32767));
}

bool IntersectRects(const Rect& a, const Rect& b, Rect* out)
{
    *out = Rect { std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
        std::min(a.right, b.right) };
    // Rectangles that merely share an edge do not count as meeting. The result is written in
    // either case, so it means something only when this is true.
    return out->top < out->bottom && out->left < out->right;
}

bool IsIndexedDepth(int depth)
{
    return depth == 1 || depth == 2 || depth == 4 || depth == 8;
}

// Starts from the standard procs and lays the port's own non-null ones over them, so the drawing
// methods can call a proc without testing it. The set is built once, at construction; later
// changes to the port's grafProcs do not reach it.
CQDProcs StandardProcs(GrafPtr port)
{
    CQDProcs procs {};
    SetStdCProcs(&procs);
    const CQDProcs* own = port->grafProcs;
    if (!own)
        return procs;
    auto pick = [](auto mine, auto standard) { return mine ? mine : standard; };
    procs.textProc = pick(own->textProc, procs.textProc);
    procs.lineProc = pick(own->lineProc, procs.lineProc);
    procs.rectProc = pick(own->rectProc, procs.rectProc);
    procs.rRectProc = pick(own->rRectProc, procs.rRectProc);
    procs.ovalProc = pick(own->ovalProc, procs.ovalProc);
    procs.arcProc = pick(own->arcProc, procs.arcProc);
    procs.polyProc = pick(own->polyProc, procs.polyProc);
    procs.rgnProc = pick(own->rgnProc, procs.rgnProc);
    procs.bitsProc = pick(own->bitsProc, procs.bitsProc);
    procs.commentProc = pick(own->commentProc, procs.commentProc);
    return procs;
}

// A table of the picture's colours for pixels of depth bits: entry i is the colour of pixel value i.
// The stored seed is kept only for a system table whose colours are unchanged, so that a seed from
// elsewhere never makes unrelated tables look alike.
CTabHandle BuildTable(int depth, SInt32 seed, bool deviceTable, const std::vector<ColorSpec>& entries)
{
    // With 4 bits there are 16 entries and ctSize is 15, the last index. The allocation counts one
    // entry inside ColorTable and adds the other 15.
    int count = 1 << depth;
    auto table = reinterpret_cast<CTabHandle>(
        NewHandleClear(Size(sizeof(ColorTable) + sizeof(ColorSpec) * size_t(count - 1))));
    if (!table)
        return nullptr;
    (**table).ctSize = SInt16(count - 1);
    for (int i = 0; i < count; ++i)
        (**table).ctTable[i].value = SInt16(i);
    for (size_t k = 0; k < entries.size(); ++k) {
        // Entries of a device table go by position, others by their value field. The UInt16 cast
        // keeps a negative value from indexing before the table, and an index past the end is
        // dropped: value 20 has no place in a 16-entry table. Entries that are never set stay
        // black from the cleared handle.
        long index = deviceTable ? long(k) : long(UInt16(entries[k].value));
        if (index < count)
            (**table).ctTable[index].rgb = entries[k].rgb;
    }
    (**table).ctSeed = GetCTSeed();
    if (std::find(std::begin(kSystemSeeds), std::end(kSystemSeeds), seed) != std::end(kSystemSeeds)) {
        CTabHandle system = GetCTable(SInt16(seed));
        if (system && (**system).ctSize == (**table).ctSize) {
            (**table).ctSeed = seed;
            bool same = SameColors(system, table);
            (**table).ctSeed = same ? seed : GetCTSeed();
        }
        DisposeCTable(system);
    }
    return table;
}

} // namespace

// ---- Port state ------------------------------------------------------------------------------------

struct PicturePlayer::SavedState {
    // The constructor fills this structure by position, so a change to the order of the fields
    // must be made there too.
    Point pnLoc;
    Point pnSize;
    SInt16 pnMode;
    Pattern pnPat;
    Pattern fillPat;
    Pattern bkPat;
    RGBColor fgColor;
    RGBColor bkColor;
    RGBColor opColor;
    SInt16 txFont;
    Style txFace;
    SInt16 txMode;
    SInt16 txSize;
    Fixed spExtra;
    Fixed chExtra;
    // A region of its own, disposed of by the destructor. ApplyClip also uses it as the outer
    // limit for the picture's clips.
    RgnHandle clip;
};

// What precedes the pixels of a bits opcode.
struct PicturePlayer::BitsHeader {
    // False for a plain bit map, which has no further fields to read and keeps the defaults below.
    bool pixMap { false };
    bool direct { false };
    // As stored in the picture; the rows of direct pixels have another length in memory, worked
    // out in PlayBits.
    long rowBytes { 0 };
    Rect bounds {};
    int depth { 1 };
    int packType { 0 };
    int cmpCount { 1 };
    // In the coordinates of bounds, while dstRect is in the picture's and still has to be mapped.
    Rect srcRect {};
    Rect dstRect {};
    SInt16 mode { 0 };

    int Width() const { return bounds.right - bounds.left; }
    int Height() const { return bounds.bottom - bounds.top; }
};

// The initialiser list captures the previous active reader before the body replaces it. Creating
// the regions can fail, which a constructor cannot return, so Play tests them before it reads
// anything.
PicturePlayer::PicturePlayer(GrafPtr port, const UInt8* data, size_t size, const Rect& dstRect)
    : mPort(port)
    , mReader(data, size)
    , mPreviousReader(gActiveReader)
    , mDst(dstRect)
    , mProcs(StandardProcs(port))
    , mSaved(std::make_unique<SavedState>())
    , mLastRgn(NewRgn())
{
    GrafPort& p = *port;
    *mSaved = SavedState { p.pnLoc, p.pnSize, p.pnMode, p.pnPat, p.fillPat, p.bkPat, p.rgbFgColor, p.rgbBkColor,
        p.rgbOpColor, p.txFont, p.txFace, p.txMode, p.txSize, p.spExtra, p.chExtra, NewRgn() };
    CopyRgn(p.clipRgn, mSaved->clip);
    gActiveReader = &mReader;
}

PicturePlayer::~PicturePlayer()
{
    gActiveReader = mPreviousReader;
    GrafPort& p = *mPort;
    const SavedState& s = *mSaved;
    p.pnLoc = s.pnLoc;
    p.pnSize = s.pnSize;
    p.pnMode = s.pnMode;
    p.pnPat = s.pnPat;
    p.fillPat = s.fillPat;
    p.bkPat = s.bkPat;
    p.rgbFgColor = s.fgColor;
    p.rgbBkColor = s.bkColor;
    p.rgbOpColor = s.opColor;
    // Comes after the RGB colours are back, since the pixel colours follow from them.
    UpdatePortPixelColors(mPort);
    p.txFont = s.txFont;
    p.txFace = s.txFace;
    p.txMode = s.txMode;
    p.txSize = s.txSize;
    p.spExtra = s.spExtra;
    p.chExtra = s.chExtra;
    // Copied into the port's existing region rather than swapped with it, so the port keeps the
    // same handle.
    CopyRgn(s.clip, p.clipRgn);
    DisposeRgn(s.clip);
    DisposeRgn(mLastRgn);
}

OpcodeReader* PicturePlayer::ActiveReader()
{
    // Null while no player exists.
    return gActiveReader;
}

// Gives the picture a known start, whatever pen, patterns, colours and text settings the caller
// had. The pen location and the clip are left alone: lines and text set the location themselves,
// and the caller's clip holds until the picture sets one.
void PicturePlayer::SetPortDefaults()
{
    GrafPort& p = *mPort;
    p.pnSize = Point { 1, 1 };
    p.pnMode = patCopy;
    p.pnPat = kBlack;
    p.fillPat = kBlack;
    p.bkPat = kWhite;
    p.rgbFgColor = RGBColor { 0, 0, 0 };
    p.rgbBkColor = RGBColor { 0xFFFF, 0xFFFF, 0xFFFF };
    UpdatePortPixelColors(mPort);
    p.txFont = 0;
    p.txFace = 0;
    p.txSize = 0;
    p.txMode = srcOr;
    p.spExtra = 0;
    p.chExtra = 0;
}

// ---- Coordinates -----------------------------------------------------------------------------------

SInt16 PicturePlayer::MapH(long h) const
{
    // Never zero, because ReadStart refuses an empty frame.
    long long span = mFrame.right - mFrame.left;
    long long q = (h - mFrame.left) * (long long)(mDst.right - mDst.left);
    // Rounds down on both sides of zero, where plain division would round towards it. With a frame
    // 100 wide drawn 50 wide, both starting at 0, h = 3 gives 150 / 100 = 1 and h = -3 gives
    // -((150 + 99) / 100) = -2.
    return ClampShort(mDst.left + (q >= 0 ? q / span : -((-q + span - 1) / span)));
}

SInt16 PicturePlayer::MapV(long v) const
{
    long long span = mFrame.bottom - mFrame.top;
    long long q = (v - mFrame.top) * (long long)(mDst.bottom - mDst.top);
    // Must round as MapH does, or shapes would shift differently in the two directions.
    return ClampShort(mDst.top + (q >= 0 ? q / span : -((-q + span - 1) / span)));
}

Point PicturePlayer::MapPoint(Point pt) const
{
    // Point and Rect both put the vertical coordinate first.
    return Point { MapV(pt.v), MapH(pt.h) };
}

Rect PicturePlayer::MapRect(const Rect& r) const
{
    return Rect { MapV(r.top), MapH(r.left), MapV(r.bottom), MapH(r.right) };
}

Point PicturePlayer::ScalePoint(Point size) const
{
    // A size has no position, so the origins of the two rectangles play no part. The fraction is
    // dropped: 5 at half scale gives 2.
    long long dh = mDst.right - mDst.left;
    long long dv = mDst.bottom - mDst.top;
    return Point { ClampShort(size.v * dv / (mFrame.bottom - mFrame.top)),
        ClampShort(size.h * dh / (mFrame.right - mFrame.left)) };
}

void PicturePlayer::ApplyClip(RgnHandle pictureClip)
{
    // Works in place, so pictureClip is in port coordinates afterwards.
    MapRgn(pictureClip, &mFrame, &mDst);
    // Intersects with the saved clip, not the current one, so a later clip may be wider than the
    // one before it but never reaches outside the caller's.
    SectRgn(pictureClip, mSaved->clip, mPort->clipRgn);
}

// ---- The opcode loop -------------------------------------------------------------------------------

bool PicturePlayer::ReadStart()
{
    // The size word is passed over; the reader was given the length of the data.
    mReader.Skip(2);
    mFrame = mReader.ReadRect();
    // Every mapping divides by the frame's width or height, so an empty frame must stop here.
    if (mReader.Failed() || mFrame.right <= mFrame.left || mFrame.bottom <= mFrame.top)
        return false;
    const UInt8* version = mReader.Take(2);
    if (!version)
        return false;
    // Version 1 opens with the bytes 0x11 0x01 and version 2 with the words 0x0011 0x02FF, so the
    // first byte tells them apart.
    if (version[0] == kOpVersion && version[1] == 1) {
        mVersion2 = false;
        return true;
    }
    return version[0] == 0 && version[1] == kOpVersion && mReader.Word() == kPictVersion2 && !mReader.Failed();
}

OSErr PicturePlayer::Play()
{
    if (!mSaved->clip || !mLastRgn)
        return memFullErr;
    if (!ReadStart())
        return paramErr;
    // Drawing into an empty rectangle succeeds without doing anything, but a malformed start has
    // already been reported by then.
    if (mDst.right <= mDst.left || mDst.bottom <= mDst.top)
        return noErr;
    SetPortDefaults();
    while (mError == noErr) {
        // Version 2 opcodes begin on even offsets. Text and other byte-sized data can end on an
        // odd one, so the step is taken here for all methods at once.
        if (mVersion2)
            mReader.AlignWord();
        UInt16 op = mVersion2 ? mReader.Word() : mReader.Byte();
        // Data that ends before kOpEndPic is an error; whatever was drawn up to then stays drawn.
        if (mReader.Failed())
            return paramErr;
        if (op == kOpEndPic)
            return noErr;
        // Many state opcodes return true without looking at the reader, so its failure is tested
        // here. A memory error takes precedence over the general paramErr.
        if (!PlayOpcode(op) || mReader.Failed())
            return mError != noErr ? mError : OSErr(paramErr);
    }
    return mError;
}

bool PicturePlayer::PlayOpcode(UInt16 op)
{
    if (op >= kOpLine && op <= kOpShortLineFrom)
        return PlayLine(op);
    if (op >= kOpLongText && op <= kOpDHDVText)
        return PlayText(op);
    if (op >= kOpFrameRect && op < kOpBitsRect)
        return PlayShape(op);
    if (op == kOpBitsRect || op == kOpBitsRgn || (op >= kOpPackBitsRect && op <= kOpDirectBitsRgn))
        return PlayBits(op);
    if (op == kOpShortComment || op == kOpLongComment)
        return PlayComment(op);
    // These three lie inside the state range tested next, so they have to be caught first.
    if (op >= kOpBkPixPat && op <= kOpFillPixPat)
        return PlayPixPat(op);
    if (op <= kOpOpColor)
        return PlayState(op);
    // The picture header and kOpFontName also end up here, to be passed over by length.
    return SkipUnknown(op);
}

// Simple cases store what they read even if the data ran out: Play stops on the reader's failure,
// and the destructor restores the port. Cases that call a colour routine test the reader first.
bool PicturePlayer::PlayState(UInt16 op)
{
    GrafPort& p = *mPort;
    switch (op) {
    case kOpNop:
    case kOpHiliteMode:
    case kOpDefHilite:
        return true;
    case kOpClip: {
        // A temporary region, because ApplyClip maps it in place.
        toolbox::OwnedRegion clip;
        bool ok = clip && ReadRegion(clip.get());
        if (ok)
            ApplyClip(clip.get());
        return ok;
    }
    case kOpBkPat:
        p.bkPat = mReader.ReadPattern();
        return true;
    case kOpTxFont:
        p.txFont = mReader.Short();
        return true;
    case kOpTxFace:
        p.txFace = Style(mReader.Byte());
        return true;
    case kOpTxMode:
        p.txMode = mReader.Short();
        return true;
    case kOpSpExtra:
        p.spExtra = Fixed(mReader.Long());
        return true;
    case kOpPnSize:
        p.pnSize = ScalePoint(mReader.ReadPoint());
        return true;
    case kOpPnMode:
        p.pnMode = mReader.Short();
        return true;
    case kOpPnPat:
        p.pnPat = mReader.ReadPattern();
        return true;
    case kOpFillPat:
        p.fillPat = mReader.ReadPattern();
        return true;
    case kOpOvSize:
        // Kept in picture units; PlayShape scales it when it draws a round rectangle, whereas the
        // pen size above is scaled as it is read.
        mOvSize = mReader.ReadPoint();
        return true;
    case kOpOrigin:
        // The two offsets are passed over and move nothing.
        mReader.Skip(4);
        return true;
    case kOpTxSize:
        // Kept unscaled, since PlayText gives the scale to the text proc as a ratio.
        p.txSize = mReader.Short();
        return true;
    case kOpFgColor:
    case kOpBkColor: {
        long color = long(mReader.Long());
        if (!mReader.Failed())
            op == kOpFgColor ? ForeColor(color) : BackColor(color);
        return true;
    }
    case kOpTxRatio:
        mTxNumer = mReader.ReadPoint();
        mTxDenom = mReader.ReadPoint();
        // A zero or negative term would make a meaningless ratio in PlayText, whose halving loops
        // count on positive values.
        return mTxNumer.h > 0 && mTxNumer.v > 0 && mTxDenom.h > 0 && mTxDenom.v > 0;
    case kOpVersion:
        // The version number after the opcode is a word in version 2 and a byte in version 1.
        mReader.Skip(mVersion2 ? 2 : 1);
        return true;
    case kOpPnLocHFrac:
        mReader.Skip(2);
        return true;
    case kOpChExtra:
        p.chExtra = Fixed(UInt32(UInt16(mReader.Short())) << 16);
        return true;
    case kOpRGBFgCol:
    case kOpRGBBkCol:
    case kOpHiliteColor:
    case kOpOpColor: {
        // A highlight colour is read too, to get past it, but changes nothing.
        RGBColor c = mReader.ReadColor();
        if (mReader.Failed())
            return false;
        if (op == kOpRGBFgCol)
            RGBForeColor(&c);
        else if (op == kOpRGBBkCol)
            RGBBackColor(&c);
        else if (op == kOpOpColor)
            OpColor(&c);
        return true;
    }
    default:
        return SkipUnknown(op);
    }
}

// ---- Lines, text and shapes ------------------------------------------------------------------------

bool PicturePlayer::PlayLine(UInt16 op)
{
    // The "from" forms continue at mPen, the unmapped end of the last line, so rounding does not
    // build up over a chain of lines.
    Point from = (op == kOpLine || op == kOpShortLine) ? mReader.ReadPoint() : mPen;
    Point to;
    if (op == kOpLine || op == kOpLineFrom) {
        to = mReader.ReadPoint();
    } else {
        // Two signed bytes relative to the start, horizontal first.
        int dh = mReader.SignedByte();
        int dv = mReader.SignedByte();
        to = Point { ClampShort(from.v + dv), ClampShort(from.h + dh) };
    }
    if (mReader.Failed())
        return false;
    mPen = to;
    // A line proc draws from the port's pen to the point it is given, so the start must be in
    // place before the call.
    mPort->pnLoc = MapPoint(from);
    mProcs.lineProc(MapPoint(to));
    // Puts the pen at the end point wherever the proc has left it.
    mPort->pnLoc = MapPoint(to);
    return true;
}

bool PicturePlayer::PlayText(UInt16 op)
{
    // Short forms are offset from the origin of the last text, not from where that text ended.
    Point origin = mTextLoc;
    if (op == kOpLongText) {
        origin = mReader.ReadPoint();
    } else {
        // kOpDVText has no horizontal byte and kOpDHText no vertical one. The bytes are unsigned,
        // so these forms move only right and down.
        int dh = op == kOpDVText ? 0 : mReader.Byte();
        int dv = op == kOpDHText ? 0 : mReader.Byte();
        origin = Point { ClampShort(origin.v + dv), ClampShort(origin.h + dh) };
    }
    UInt8 count = mReader.Byte();
    const UInt8* text = mReader.Take(count);
    if (mReader.Failed())
        return false;
    mTextLoc = origin;
    // The picture's own text ratio times the drawing scale. With a text ratio of 1:1, a frame 200
    // wide drawn 100 wide gives 100 / 200.
    long long numerH = (long long)mTxNumer.h * (mDst.right - mDst.left);
    long long numerV = (long long)mTxNumer.v * (mDst.bottom - mDst.top);
    long long denomH = (long long)mTxDenom.h * (mFrame.right - mFrame.left);
    long long denomV = (long long)mTxDenom.v * (mFrame.bottom - mFrame.top);
    // Halves both terms until they fit a Point's 16 bits, which nearly keeps their ratio: 40000 /
    // 20000 becomes 20000 / 10000. The lower limit of 1 keeps a small term from reaching zero.
    while (numerH > 32767 || denomH > 32767) {
        numerH = std::max<long long>(1, numerH / 2);
        denomH = std::max<long long>(1, denomH / 2);
    }
    while (numerV > 32767 || denomV > 32767) {
        numerV = std::max<long long>(1, numerV / 2);
        denomV = std::max<long long>(1, denomV / 2);
    }
    mPort->pnLoc = MapPoint(origin);
    // Empty text draws nothing, but its origin has already become the base for the next short
    // form.
    if (count)
        mProcs.textProc(
            count, text, Point { SInt16(numerV), SInt16(numerH) }, Point { SInt16(denomV), SInt16(denomH) });
    return true;
}

// Verbs 5 to 7 are reserved: their opcodes carry the data of their kind and draw nothing.
bool PicturePlayer::PlayShape(UInt16 op)
{
    // The high digit gives the kind, bit 3 the "same" form and the low three bits the verb. 0x59
    // is kind 2, an oval, in its "same" form with verb 1.
    int kind = (op - kOpFrameRect) / 0x10;
    bool same = (op & kOpSameOffset) != 0;
    auto verb = GrafVerb(op & 7);
    bool draw = verb <= kQDGrafVerbFill;
    if (op >= kOpFramePoly)
        return op >= kOpFrameRgn ? PlayRgn(verb, same, draw) : PlayPoly(verb, same, draw);
    // One rectangle is remembered for each kind, so a "same" oval reuses the last oval's and not
    // the last rectangle's.
    if (!same)
        mLastRects[kind] = mReader.ReadRect();
    short start = 0;
    short angle = 0;
    // Arcs carry both angles even in the "same" form.
    if (op >= kOpFrameArc) {
        start = mReader.Short();
        angle = mReader.Short();
    }
    if (mReader.Failed())
        return false;
    if (!draw)
        return true;
    Rect r = MapRect(mLastRects[kind]);
    switch (kind) {
    case 0:
        mProcs.rectProc(verb, &r);
        break;
    case 1: {
        Point oval = ScalePoint(mOvSize);
        mProcs.rRectProc(verb, &r, oval.h, oval.v);
        break;
    }
    case 2:
        mProcs.ovalProc(verb, &r);
        break;
    default:
        mProcs.arcProc(verb, &r, start, angle);
        break;
    }
    return true;
}

bool PicturePlayer::PlayPoly(GrafVerb verb, bool same, bool draw)
{
    if (!same) {
        UInt16 size = mReader.Word();
        // The size counts its own 2 bytes, the 8 of the box and 4 for each point, so 22 means
        // three points.
        if (size < 10 || (size - 10) % 4 != 0)
            return false;
        mLastPolyBox = mReader.ReadRect();
        size_t points = (size - 10) / 4;
        // Tested before the resize, so a short picture does not disturb the remembered points.
        if (mReader.Remaining() < points * 4)
            return false;
        mLastPoly.resize(points);
        for (Point& pt : mLastPoly)
            pt = mReader.ReadPoint();
    }
    if (mReader.Failed())
        return false;
    if (!draw)
        return true;
    // Leaves room for at least one point, so that an empty polygon still fills a whole Polygon
    // record.
    size_t bytes = offsetof(Polygon, polyPoints) + std::max<size_t>(1, mLastPoly.size()) * sizeof(Point);
    auto poly = reinterpret_cast<PolyHandle>(NewHandleClear(Size(bytes)));
    if (!poly) {
        // Set so that Play reports the lack of memory instead of bad data.
        mError = memFullErr;
        return false;
    }
    (**poly).polySize = SInt16(10 + 4 * mLastPoly.size());
    (**poly).polyBBox = MapRect(mLastPolyBox);
    // Maps into the temporary handle; mLastPoly stays in picture coordinates for the "same" forms.
    for (size_t i = 0; i < mLastPoly.size(); ++i)
        (**poly).polyPoints[i] = MapPoint(mLastPoly[i]);
    mProcs.polyProc(verb, poly);
    DisposeHandle(reinterpret_cast<Handle>(poly));
    return true;
}

bool PicturePlayer::PlayRgn(GrafVerb verb, bool same, bool draw)
{
    // Reads straight into mLastRgn, even for a verb that draws nothing, so a later "same" form
    // finds it.
    if (!same && !ReadRegion(mLastRgn))
        return false;
    if (!draw)
        return true;
    toolbox::OwnedRegion mapped;
    if (!mapped) {
        mError = memFullErr;
        return false;
    }
    // MapRgn changes its argument, so it gets a copy; mapping mLastRgn itself would scale it again
    // at each "same" form.
    CopyRgn(mLastRgn, mapped.get());
    MapRgn(mapped.get(), &mFrame, &mDst);
    mProcs.rgnProc(verb, mapped.get());
    return true;
}

bool PicturePlayer::ReadRegion(RgnHandle rgn)
{
    const UInt8* start = mReader.Take(2);
    if (!start)
        return false;
    // The size counts its own word and the 8-byte box, hence at least 10. The second Take follows
    // directly on the first, so start then covers all size bytes.
    size_t size = LoadBE16(start);
    if (size < 10 || !mReader.Take(size - 2))
        return false;
    return RegionFromFlattened(start, size, rgn) == noErr;
}

// ---- Pixels ----------------------------------------------------------------------------------------

CTabHandle PicturePlayer::ReadColorTable(int depth)
{
    auto seed = SInt32(mReader.Long());
    UInt16 flags = mReader.Word();
    UInt16 size = mReader.Word();
    // The stored size is one less than the number of entries, and an entry takes 8 bytes: 255
    // needs 2048 bytes. Null is returned for bad data and for lack of memory alike.
    if (mReader.Failed() || size > 255 || mReader.Remaining() < (size + 1u) * 8u)
        return nullptr;
    std::vector<ColorSpec> entries(size + 1u);
    for (ColorSpec& entry : entries) {
        entry.value = mReader.Short();
        entry.rgb = mReader.ReadColor();
    }
    // The top flag bit marks a device table. The caller owns the result and must dispose of it.
    return BuildTable(depth, seed, (flags & 0x8000) != 0, entries);
}

bool PicturePlayer::ReadBitsHeader(BitsHeader& h, bool direct)
{
    // Direct pixel maps put a four-byte base address, of no use here, before the row bytes.
    if (direct)
        mReader.Skip(4);
    UInt16 rowBytes = mReader.Word();
    // The top bit of the word tells a pixel map from a bit map; direct opcodes need no flag.
    h.pixMap = direct || (rowBytes & kPixMapFlag);
    h.direct = direct;
    h.rowBytes = rowBytes & kMaxPixMapRowBytes;
    h.bounds = mReader.ReadRect();
    if (h.pixMap) {
        mReader.Skip(2); // pmVersion
        h.packType = mReader.Short();
        mReader.Skip(12); // packSize, hRes, vRes
        mReader.Skip(2); // pixelType
        h.depth = mReader.Short();
        h.cmpCount = mReader.Short();
        mReader.Skip(14); // cmpSize, planeBytes, pmTable, pmReserved
    }
    // Rejects empty and oversized images before any memory is sized from these numbers.
    if (mReader.Failed() || h.Width() <= 0 || h.Height() <= 0 || h.Width() > kMaxPixelMapSide
        || h.Height() > kMaxPixelMapSide || h.rowBytes > (h.pixMap ? kMaxPixMapRowBytes : kMaxBitMapRowBytes))
        return false;
    // The opcode fixes the family of depths: 16 or 32 bits for direct pixels, 8 or fewer for
    // indexed ones.
    if (direct ? (h.depth != 16 && h.depth != 32) : !IsIndexedDepth(h.depth))
        return false;
    // ReadRow takes the last three planes of a packed 32-bit row; with fewer than three, the first
    // would lie before the row.
    if (h.depth == 32 && h.packType != kPackNone && h.rowBytes >= kMinPackedRowBytes && h.cmpCount != 3
        && h.cmpCount != 4)
        return false;
    // A row must hold all its pixels: 10 pixels of 4 bits are 40 bits, so at least 5 bytes.
    return h.rowBytes * 8 >= long(h.Width()) * h.depth;
}

// A packed row, its length first in a byte or a word, into row (sized to the unpacked length). The reader moves
// past it only when it unpacks.
bool PicturePlayer::UnpackRow(int depth, bool wordCount, std::vector<UInt8>& row)
{
    OpcodeReader trial = mReader;
    size_t count = wordCount ? trial.Word() : trial.Byte();
    const UInt8* data = trial.Take(count);
    if (!data)
        return false;
    long rowLength = long(row.size());
    // 16-bit rows are packed by words. The other depths, planes of 32-bit rows included, are
    // packed by bytes.
    bool ok = depth == 16 ? UnpackWordRow(data, count, row.data(), rowLength) : [&] {
        auto src = reinterpret_cast<Ptr>(const_cast<UInt8*>(data));
        auto dst = reinterpret_cast<Ptr>(row.data());
        return UnpackBitsChecked(&src, reinterpret_cast<const char*>(data + count), &dst, rowLength);
    }();
    if (ok)
        mReader = trial;
    return ok;
}

// One row into out (the row in memory): indexed rows as they are stored, direct pixels as words in the
// processor's order.
bool PicturePlayer::ReadRow(const BitsHeader& h, std::vector<UInt8>& row, UInt8* out)
{
    int width = h.Width();
    // ReadPixels repeats this test to bound the data, so the two must change together.
    bool packed = h.rowBytes >= kMinPackedRowBytes && h.packType != kPackNone && h.packType != kPackDropAlpha;
    bool planes = h.depth == 32 && packed;
    // For 100 pixels of 32 bits, three planes or pixels without their first byte take 300 bytes,
    // and whole pixels 400.
    long rowLength = planes ? long(h.cmpCount) * width : (h.packType == kPackDropAlpha ? 3L * width : h.rowBytes);
    row.resize(size_t(rowLength));
    if (!packed) {
        const UInt8* data = mReader.Take(size_t(rowLength));
        if (!data)
            return false;
        std::memcpy(row.data(), data, size_t(rowLength));
    } else {
        // Rows of more than 250 bytes give their packed length in a word, shorter ones in a byte. Some writers
        // switch to words at another length, so a row that does not unpack is read again with the other size.
        bool wordCount = h.rowBytes > kByteCountLimit;
        // The second try starts at the same byte, since a failed one leaves the reader where it
        // was.
        if (!UnpackRow(h.depth, wordCount, row) && !UnpackRow(h.depth, !wordCount, row))
            return false;
    }
    if (h.depth <= 8) {
        std::memcpy(out, row.data(), size_t(h.rowBytes));
    } else if (h.depth == 16) {
        for (int x = 0; x < width; ++x)
            reinterpret_cast<UInt16*>(out)[x] = LoadBE16(&row[2 * x]);
    } else {
        for (int x = 0; x < width; ++x) {
            UInt32 r, g, b;
            if (planes) {
                // Skips the leading plane when there are four. With 4 components, width 10 and x =
                // 2, red is at 12, green at 22 and blue at 32.
                size_t first = size_t(h.cmpCount - 3) * size_t(width) + size_t(x);
                r = row[first];
                g = row[first + size_t(width)];
                b = row[first + 2 * size_t(width)];
            } else {
                // Whole pixels start with an unused byte, hence the + 1; the three-byte form has
                // no such byte.
                size_t at = h.packType == kPackDropAlpha ? 3 * size_t(x) : 4 * size_t(x) + 1;
                r = row[at];
                g = row[at + 1];
                b = row[at + 2];
            }
            reinterpret_cast<UInt32*>(out)[x] = Pixel32(r, g, b);
        }
    }
    return true;
}

bool PicturePlayer::ReadPixels(const BitsHeader& h, std::vector<UInt8>& pixels, long nativeRowBytes)
{
    bool packed = h.rowBytes >= kMinPackedRowBytes && h.packType != kPackNone && h.packType != kPackDropAlpha;
    long long stored = (long long)h.rowBytes * h.Height();
    long long available = (long long)mReader.Remaining();
    // Checks the claimed size against the data left, before allocating. Packed rows need at least
    // a byte each and grow at most 128 times, so 100 rows of 1000 bytes need 782 bytes. Unpacked
    // data may come to three quarters of the row bytes, as with dropped alpha, so 300 bytes left
    // admit up to 404.
    if (packed ? (stored > available * kMaxPackRatio || available < h.Height()) : stored > available * 4 / 3 + 4)
        return false;
    pixels.assign(size_t(nativeRowBytes) * size_t(h.Height()), 0);
    std::vector<UInt8> row;
    for (int y = 0; y < h.Height(); ++y) {
        if (!ReadRow(h, row, pixels.data() + size_t(y) * size_t(nativeRowBytes)))
            return false;
    }
    return true;
}

void PicturePlayer::DrawBits(
    const BitsHeader& h, std::vector<UInt8>& pixels, long nativeRowBytes, CTabHandle table, RgnHandle mask)
{
    Rect src;
    // A source outside the image draws nothing and is no error, as the pixels have already been
    // read.
    if (!IntersectRects(h.srcRect, h.bounds, &src))
        return;
    long long sw = h.srcRect.right - h.srcRect.left;
    long long sh = h.srcRect.bottom - h.srcRect.top;
    Rect dst = h.dstRect;
    auto along = [](long x, long lo, long long span, long dlo, long dhi) {
        return ClampShort(dlo + (x - lo) * (long long)(dhi - dlo) / span);
    };
    // When the source sticks out of the image, the destination is cut in the same proportion. A
    // source from 0 to 100 in an image ending at 50, with a destination from 0 to 200, ends at 50
    // * 200 / 100 = 100. PlayBits has refused an empty source, so the spans are not zero.
    dst = Rect { along(src.top, h.srcRect.top, sh, h.dstRect.top, h.dstRect.bottom),
        along(src.left, h.srcRect.left, sw, h.dstRect.left, h.dstRect.right),
        along(src.bottom, h.srcRect.top, sh, h.dstRect.top, h.dstRect.bottom),
        along(src.right, h.srcRect.left, sw, h.dstRect.left, h.dstRect.right) };
    Rect mapped = MapRect(dst);
    if (mask)
        MapRgn(mask, &mFrame, &mDst);
    auto base = reinterpret_cast<Ptr>(pixels.data());
    if (!h.pixMap) {
        // ReadBitsHeader limits a bit map's row bytes to 14 bits, so they fit the signed field.
        BitMap bits { base, SInt16(nativeRowBytes), h.bounds };
        mProcs.bitsProc(&bits, &src, &mapped, h.mode, mask);
        return;
    }
    PixMapHandle pm = MakePixMap(h.depth, h.bounds, nativeRowBytes, base, table);
    if (!pm) {
        // PlayBits still returns true after this; the mError test in Play's loop ends the
        // playback.
        mError = memFullErr;
        return;
    }
    mProcs.bitsProc(reinterpret_cast<const BitMap*>(*pm), &src, &mapped, h.mode, mask);
    DisposePixMap(pm);
}

bool PicturePlayer::PlayBits(UInt16 op)
{
    BitsHeader h;
    bool direct = op >= kOpDirectBitsRect;
    if (!ReadBitsHeader(h, direct))
        return false;
    // Stays null for bit maps and direct pixels. Once a table exists, failures go through ok
    // instead of returning, so that it is disposed of at the end.
    CTabHandle table = nullptr;
    if (h.pixMap && !direct && !(table = ReadColorTable(h.depth)))
        return false;
    h.srcRect = mReader.ReadRect();
    h.dstRect = mReader.ReadRect();
    h.mode = mReader.Short();
    // The odd opcodes are the region forms, with a mask stored between the mode and the pixels.
    toolbox::OwnedRegion mask((op & 1) ? NewRgn() : nullptr);
    // An empty source is refused because DrawBits divides by its width and height.
    bool ok = !mReader.Failed() && h.srcRect.right > h.srcRect.left && h.srcRect.bottom > h.srcRect.top
        && (!(op & 1) || (mask && ReadRegion(mask.get())));
    // Direct rows are rebuilt with whole pixels, so 100 pixels of 32 bits take 400 bytes however
    // they were stored. Indexed rows keep their stored length.
    long nativeRowBytes = h.depth > 8 ? long(h.Width()) * (h.depth / 8) : h.rowBytes;
    std::vector<UInt8> pixels;
    if (ok)
        ok = ReadPixels(h, pixels, nativeRowBytes);
    if (ok)
        DrawBits(h, pixels, nativeRowBytes, table, mask.get());
    DisposeCTable(table);
    return ok;
}

bool PicturePlayer::PlayPixPat(UInt16 op)
{
    SInt16 patType = mReader.Short();
    // This plain pattern comes with each type and is the part that ends up in the port; colours
    // and pixels after it are read only to get past them.
    Pattern pat = mReader.ReadPattern();
    if (mReader.Failed())
        return false;
    if (patType == 2) {
        // Type 2 holds just an RGB colour, three words.
        mReader.Skip(6);
    } else if (patType == 1) {
        BitsHeader h;
        if (!ReadBitsHeader(h, false) || h.depth > 8 || !h.pixMap)
            return false;
        CTabHandle table = ReadColorTable(h.depth);
        std::vector<UInt8> pixels;
        // The pixels must be unpacked although they are dropped: packed rows give their lengths
        // one by one, so the end is found only by reading them.
        bool ok = table && ReadPixels(h, pixels, h.rowBytes);
        DisposeCTable(table);
        if (!ok)
            return false;
    } else {
        return false;
    }
    // Reached only when the data before it was complete, so a broken pixel pattern leaves the
    // port's pattern unchanged.
    if (op == kOpBkPixPat)
        mPort->bkPat = pat;
    else if (op == kOpPnPixPat)
        mPort->pnPat = pat;
    else
        mPort->fillPat = pat;
    return !mReader.Failed();
}

// ---- Comments and the rest -------------------------------------------------------------------------

bool PicturePlayer::PlayComment(UInt16 op)
{
    SInt16 kind = mReader.Short();
    if (op == kOpShortComment) {
        if (mReader.Failed())
            return false;
        // The short form has no data, which the proc sees as size 0 and a null handle.
        mProcs.commentProc(kind, 0, nullptr);
        return true;
    }
    UInt16 size = mReader.Word();
    const UInt8* data = mReader.Take(size);
    if (!data)
        return false;
    if (size > 0x7FFF)
        return true; // larger than a comment can be: passed over
    // The proc gets a temporary copy that is disposed of as soon as it returns, so it must not
    // keep the handle.
    Handle h = NewHandle(size);
    if (!h) {
        mError = memFullErr;
        return false;
    }
    std::memcpy(*h, data, size);
    mProcs.commentProc(kind, SInt16(size), h);
    DisposeHandle(h);
    return true;
}

// Passes over an opcode by the data length that its number implies: none, a count in a word or a
// long, or a number of words taken from its high byte. The reader must land exactly on the next
// opcode, or the rest of the picture would be misread.
bool PicturePlayer::SkipUnknown(UInt16 op)
{
    if (op == kOpHeader) {
        // The high byte rule below gives the same length, 0x0C * 2 = 24.
        mReader.Skip(kHeaderDataBytes);
    } else if ((op >= 0x0017 && op <= 0x0019) || (op >= 0x00B0 && op <= 0x00CF) || (op >= 0x8000 && op <= 0x80FF)) {
    } else if ((op >= 0x0024 && op <= 0x002F) || (op >= 0x0092 && op <= 0x0097) || (op >= 0x009C && op <= 0x009F)
        || (op >= 0x00A2 && op <= 0x00AF)) {
        // Takes in kOpFontName, so font names are ignored.
        mReader.Skip(mReader.Word());
    } else if ((op >= 0x00D0 && op <= 0x00FE) || op >= 0x8100) {
        mReader.Skip(mReader.Long());
    } else if (op >= 0x0100 && op <= 0x7FFF) {
        // The high byte counts words: 0x0200 is followed by 4 bytes.
        mReader.Skip(size_t(op >> 8) * 2);
    } else {
        // With no known length the next opcode cannot be found, so playback ends with an error.
        return false;
    }
    return !mReader.Failed();
}

} // namespace toolbox
