/*
 * Converts 32-bit frame coordinates to 16-bit port coordinates and hands the result to QuickDraw.
 * Each call looks up the prepared view afresh, so the same numbers land elsewhere once another
 * view is prepared. The shape calls share one template that converts the rectangle and forwards
 * the other arguments unchanged.
 */
#include "views/LongQuickDraw.h"

#include "toolbox/quickdraw/Regions.h"
#include "views/CPane.h"

namespace {

CPane* PreparedPane()
{
    // Null both when nothing is prepared and when the prepared view is not a CPane; the converters
    // then use the plain long-to-QuickDraw conversion.
    return dynamic_cast<CPane*>(CView::cPreparedView);
}

Point ToQD(long h, long v)
{
    // LongPt takes v before h, the reverse of this function's parameters.
    LongPt frame { SInt32(v), SInt32(h) };
    Point qd;
    if (CPane* pane = PreparedPane())
        pane->FrameToQD(&frame, &qd);
    else
        LongToQDPt(&frame, &qd);
    return qd;
}

Rect ToQD(const LongRect* r)
{
    Rect qd;
    if (CPane* pane = PreparedPane())
        pane->FrameToQDR(r, &qd);
    else
        LongToQDRect(r, &qd);
    return qd;
}

// Calls a QuickDraw shape call with r in port coordinates, passing the rest of its arguments on.
template <class... Rest, class... Args> void OnQDRect(void (*call)(const Rect*, Rest...), LongRect* r, Args... args)
{
    Rect qd = ToQD(r);
    call(&qd, args...);
}

} // namespace

void LMoveTo(long h, long v)
{
    Point p = ToQD(h, v);
    MoveTo(p.h, p.v);
}

void LLineTo(long h, long v)
{
    // Only the end point is converted: the pen already holds port coordinates, so preparing
    // another view after LMoveTo does not move the line's start.
    Point p = ToQD(h, v);
    LineTo(p.h, p.v);
}

void LClipRect(LongRect* r)
{
    OnQDRect(ClipRect, r);
}
void LEraseRect(LongRect* r)
{
    OnQDRect(EraseRect, r);
}
void LFrameRect(LongRect* r)
{
    OnQDRect(FrameRect, r);
}
void LInvertRect(LongRect* r)
{
    OnQDRect(InvertRect, r);
}
void LPaintRect(LongRect* r)
{
    OnQDRect(PaintRect, r);
}
void LFillRect(LongRect* r, const Pattern* pat)
{
    OnQDRect(FillRect, r, pat);
}
void LEraseOval(LongRect* r)
{
    OnQDRect(EraseOval, r);
}
void LFrameOval(LongRect* r)
{
    OnQDRect(FrameOval, r);
}
void LInvertOval(LongRect* r)
{
    OnQDRect(InvertOval, r);
}
void LPaintOval(LongRect* r)
{
    OnQDRect(PaintOval, r);
}
void LFillOval(LongRect* r, const Pattern* pat)
{
    OnQDRect(FillOval, r, pat);
}
void LEraseRoundRect(LongRect* r, short ovalWidth, short ovalHeight)
{
    OnQDRect(EraseRoundRect, r, ovalWidth, ovalHeight);
}
void LFrameRoundRect(LongRect* r, short ovalWidth, short ovalHeight)
{
    OnQDRect(FrameRoundRect, r, ovalWidth, ovalHeight);
}
void LInvertRoundRect(LongRect* r, short ovalWidth, short ovalHeight)
{
    OnQDRect(InvertRoundRect, r, ovalWidth, ovalHeight);
}
void LPaintRoundRect(LongRect* r, short ovalWidth, short ovalHeight)
{
    OnQDRect(PaintRoundRect, r, ovalWidth, ovalHeight);
}
void LFillRoundRect(LongRect* r, short ovalWidth, short ovalHeight, const Pattern* pat)
{
    OnQDRect(FillRoundRect, r, ovalWidth, ovalHeight, pat);
}

void LCopyBits(BitMap* src, BitMap* dst, LongRect* srcRect, LongRect* dstRect, short mode, RgnHandle mask)
{
    // The source rectangle also goes through the prepared view, so give it in that view's frame
    // coordinates even when src is an offscreen bit map.
    Rect qdSrc = ToQD(srcRect);
    Rect qdDst = ToQD(dstRect);
    CopyBits(src, dst, &qdSrc, &qdDst, mode, mask);
}

void LRectRgn(RgnHandle rgn, LongRect* r)
{
    // The region ends up in port coordinates and does not follow later scrolling.
    Rect qd = ToQD(r);
    RectRgn(rgn, &qd);
}
