/*
 * Draws a ring or single sides around a frame rectangle and keeps the settings they are drawn
 * with. The flags choose the shape; pen size, pattern, margin, rounding and shadow refine it, and
 * they come from the setters, a 'PBrd' resource or a stream. CalcBorderRect grows the frame to the
 * border's outer rectangle and DrawBorder works inward from that result, so the two must change
 * together. SetShadow and SetRounding replace the flags with their own shape, so the last of these
 * calls decides what is drawn.
 */
#include "views/CPaneBorder.h"

#include "foundation/CStream.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "views/CView.h"

TCL_DEFINE_CLASS_INFO(CPaneBorder)

namespace {

constexpr short kBorderPenBrush = kThemeBrushBlackPen;

// The 'PBrd' record.
enum : int {
    // Byte offsets into the big-endian record. Pairs are stored vertical first, so the horizontal
    // value lies 2 bytes after the offset given here; the margin runs top, left, bottom, right.
    kRecordFlags = 0,
    kRecordPen = 4,
    kRecordShadowOffset = 8,
    kRecordShadowSize = 12,
    kRecordRounding = 16,
    kRecordPattern = 20,
    kRecordMargin = 22,
    kRecordSize = 30
};

short Word(const char* record, int offset)
{
    return toolbox::LoadSignedBE16(record + offset);
}

// Releases a loaded resource unless it is kept.
class ReleasedResource {
public:
    explicit ReleasedResource(Handle resource)
        : handle(resource)
    {
    }
    ~ReleasedResource()
    {
        if (handle)
            ReleaseResource(handle);
    }
    Handle Keep()
    {
        Handle kept = handle;
        handle = nullptr;
        return kept;
    }
    // A copy would release the same handle a second time.
    ReleasedResource(const ReleasedResource&) = delete;
    ReleasedResource& operator=(const ReleasedResource&) = delete;

private:
    Handle handle;
};

} // namespace

CPaneBorder::CPaneBorder()
    : borderFlags(0)
    , penV(1)
    , penH(1)
    , shadowOffsetV(2)
    , shadowOffsetH(2)
    , shadowSizeV(0)
    , shadowSizeH(0)
    , hasShadow(false)
    , roundingV(16)
    , roundingH(16)
    , pattern {}
    , margin { 0, 0, 0, 0 }
{
    // The zeroed pattern from the initializer would paint white, so black is fetched as the
    // default. With flags 0 no side is drawn until a shape is set.
    GetQDGlobalsBlack(&pattern);
}

CPaneBorder::CPaneBorder(long flags)
    : CPaneBorder()
{
    SetBorderFlags(flags);
}

void CPaneBorder::IPaneBorder(long flags)
{
    SetBorderFlags(flags);
}

void CPaneBorder::IResPaneBorder(short id)
{
    // SetBorderFlags keeps an existing shadow when the record's flags are 15, so one left from
    // earlier settings has to be cleared here.
    hasShadow = false;
    AllocationsMayFail mayFail;
    Handle resource = GetResourceCanFail('PBrd', id);
    if (!resource)
        FailIfNoResource(nullptr);
    ReleasedResource heldRecord(resource);
    // A shorter record is refused before the copy below, which reads a fixed 30 bytes.
    if (GetHandleSize(resource) < kRecordSize)
        Failure(resNotFound, 0);
    // Works on a local copy because the handle's block can move when later calls allocate memory,
    // such as the one that loads the pattern.
    char record[kRecordSize];
    std::memcpy(record, *resource, kRecordSize);
    short patternID = Word(record, kRecordPattern);
    Pattern loaded;
    GetQDGlobalsBlack(&loaded);
    // Id 0 means black. A missing pattern fails the load for a positive id, while a negative id
    // falls back to the black already in loaded.
    if (patternID != 0) {
        PatHandle patternHandle = ::GetPattern(patternID);
        if (patternHandle) {
            loaded = **patternHandle;
            // The pattern has been copied, so its block may be purged from now on.
            HPurge(reinterpret_cast<Handle>(patternHandle));
        } else if (patternID > 0) {
            FailIfNoResource(nullptr);
        }
    }
    SetPattern(&loaded);
    // The flags go in before the shadow and the rounding, since SetShadow and SetRounding
    // overwrite them.
    SetBorderFlags(toolbox::LoadSignedBE32(record + kRecordFlags));
    SetPenSize(Word(record, kRecordPen + 2), Word(record, kRecordPen));
    short sizeV = Word(record, kRecordShadowSize), sizeH = Word(record, kRecordShadowSize + 2);
    // A shadow in the record wins over its flags: SetShadow makes them 15, which has no kRounded
    // bit, so the rounding below is then skipped.
    if (sizeH > 0 && sizeV > 0)
        SetShadow(Word(record, kRecordShadowOffset + 2), Word(record, kRecordShadowOffset), sizeH, sizeV);
    if (borderFlags & kRounded)
        SetRounding(Word(record, kRecordRounding + 2), Word(record, kRecordRounding));
    Rect recordMargin { Word(record, kRecordMargin), Word(record, kRecordMargin + 2), Word(record, kRecordMargin + 4),
        Word(record, kRecordMargin + 6) };
    SetMargin(&recordMargin);
}

void CPaneBorder::SetPattern(const Pattern* newPattern)
{
    pattern = *newPattern;
}

void CPaneBorder::GetPattern(Pattern* out) const
{
    *out = pattern;
}

void CPaneBorder::SetBorderFlags(long flags)
{
    borderFlags = flags;
    // The shadow's sizes and offsets stay, but going back to 15 does not bring the shadow back;
    // that takes another SetShadow.
    if (flags != kFramed)
        hasShadow = false;
}

long CPaneBorder::GetBorderFlags() const
{
    return borderFlags;
}

void CPaneBorder::SetPenSize(short h, short v)
{
    penH = h;
    penV = v;
}

void CPaneBorder::GetPenSize(short* h, short* v) const
{
    *h = penH;
    *v = penV;
}

void CPaneBorder::SetShadow(short hOffset, short vOffset, short hSize, short vSize)
{
    SetBorderFlags(kFramed);
    // Assigned rather than just switched on, so a zero in either size also removes an earlier
    // shadow.
    hasShadow = hSize != 0 && vSize != 0;
    shadowOffsetH = hOffset;
    shadowOffsetV = vOffset;
    shadowSizeH = hSize;
    shadowSizeV = vSize;
}

void CPaneBorder::GetShadow(short* hOffset, short* vOffset, short* hSize, short* vSize) const
{
    *hOffset = shadowOffsetH;
    *vOffset = shadowOffsetV;
    *hSize = shadowSizeH;
    *vSize = shadowSizeV;
}

void CPaneBorder::SetRounding(short h, short v)
{
    SetBorderFlags(kRounded);
    roundingH = h;
    roundingV = v;
}

void CPaneBorder::GetRounding(short* h, short* v) const
{
    *h = roundingH;
    *v = roundingV;
}

void CPaneBorder::SetMargin(const Rect* newMargin)
{
    margin = *newMargin;
}

void CPaneBorder::GetMargin(Rect* out) const
{
    *out = margin;
}

void CPaneBorder::CalcBorderRect(Rect* r) const
{
    // Margins are signed offsets added to the edges: -3 on the left and 3 on the right both move
    // the border outward.
    r->top = short(r->top + margin.top);
    r->left = short(r->left + margin.left);
    r->bottom = short(r->bottom + margin.bottom);
    r->right = short(r->right + margin.right);
    // These shapes grow by the pen on four sides, and a shadow adds its size on the right and
    // bottom. A frame with edges 0, 0, 50, 100 (top, left, bottom, right), no margin, a 1 by 1 pen
    // and a 2 by 2 shadow gives -1, -1, 53, 103.
    if (borderFlags == kFramed || borderFlags == kOval || borderFlags == kRounded) {
        r->left = short(r->left - penH);
        r->right = short(r->right + penH);
        r->top = short(r->top - penV);
        r->bottom = short(r->bottom + penV);
        if (hasShadow) {
            r->right = short(r->right + shadowSizeH);
            r->bottom = short(r->bottom + shadowSizeV);
        }
        return;
    }
    // Separate sides grow just the edges that have a line, so the border covers nothing beyond an
    // edge without one.
    if (borderFlags & kLeft)
        r->left = short(r->left - penH);
    if (borderFlags & kRight)
        r->right = short(r->right + penH);
    if (borderFlags & kTop)
        r->top = short(r->top - penV);
    if (borderFlags & kBottom)
        r->bottom = short(r->bottom + penV);
}

void CPaneBorder::DrawBorder(const Rect* r)
{
    Rect b = *r;
    // The Frame calls draw inside their rectangle, so growing it first puts the ring outside the
    // frame when the margin is 0.
    CalcBorderRect(&b);
    PenPat(&pattern);
    PenSize(penH, penV);
    PenMode(patCopy);
    // Depth and colour come from CView's static fields, which must describe the device being drawn
    // to before this call.
    if (OSStatus error = SetThemePen(kBorderPenBrush, CView::sBitDepth, CView::sDeviceHasColor))
        Failure(error, 0);
    if (borderFlags != kFramed) {
        if (borderFlags & kRounded) {
            FrameRoundRect(&b, roundingH, roundingV);
        } else if (borderFlags & kOval) {
            FrameOval(&b);
        } else {
            // The pen hangs below and to the right of its position. Pulling the bottom and right
            // back by the pen size makes lines there end exactly on the outer edge.
            b.bottom = short(b.bottom - penV);
            b.right = short(b.right - penH);
            struct Side {
                long bit;
                short fromH, fromV, toH, toV;
            };
            const Side sides[] = { { kTop, b.left, b.top, b.right, b.top }, { kLeft, b.left, b.top, b.left, b.bottom },
                { kRight, b.right, b.top, b.right, b.bottom }, { kBottom, b.left, b.bottom, b.right, b.bottom } };
            for (const Side& side : sides) {
                if (borderFlags & side.bit) {
                    MoveTo(side.fromH, side.fromV);
                    LineTo(side.toH, side.toV);
                }
            }
        }
    } else if (!hasShadow) {
        FrameRect(&b);
    } else {
        // Takes the shadow off again to get the body. In the example of CalcBorderRect, 53 and 103
        // become 51 and 101, and the body is framed there.
        b.right = short(b.right - shadowSizeH);
        b.bottom = short(b.bottom - shadowSizeV);
        FrameRect(&b);
        PenSize(shadowSizeH, shadowSizeV);
        // The shadow is two thick lines just outside the body that start shadowOffset in from the
        // left and top. With offsets of 2 the lower one runs at 51 from 1 to 101, and the 2 by 2
        // pen fills up to 53 and 103.
        MoveTo(short(b.left + shadowOffsetH), b.bottom);
        LineTo(b.right, b.bottom);
        MoveTo(b.right, short(b.top + shadowOffsetV));
        LineTo(b.right, b.bottom);
    }
    // Keeps the border's pen from carrying over into later drawing in the same port.
    PenNormal();
}

void CPaneBorder::PutTo(CStream& stream)
{
    // Vertical values go before horizontal ones, and GetFrom must read in this same order. The
    // flags are cut to 32 bits so that the stream does not depend on the size of long.
    stream << SInt32(borderFlags) << penV << penH << shadowOffsetV << shadowOffsetH << shadowSizeV << shadowSizeH
           << roundingV << roundingH;
    stream.PutRaw(pattern.pat, sizeof pattern.pat);
    stream << margin;
}

void CPaneBorder::GetFrom(CStream& stream)
{
    SInt32 flags;
    stream >> flags >> penV >> penH >> shadowOffsetV >> shadowOffsetH >> shadowSizeV >> shadowSizeH >> roundingV
        >> roundingH;
    stream.GetRaw(pattern.pat, sizeof pattern.pat);
    stream >> margin.top >> margin.left >> margin.bottom >> margin.right;
    borderFlags = flags;
    hasShadow = shadowSizeV != 0 && shadowSizeH != 0;
}
