#pragma once

// 32-bit points and rectangles, with the same edge rules as QuickDraw's: the top and left edges are inside, the
// bottom and right edges outside; a rectangle is empty when bottom <= top or right <= left.

#include "toolbox/base/MacTypes.h"

struct LongPt {
    SInt32 v;
    SInt32 h;
};

struct LongRect {
    SInt32 top;
    SInt32 left;
    SInt32 bottom;
    SInt32 right;
};

void QDToLongPt(Point qdPt, LongPt* longPt);
// Each coordinate clamped to the 16-bit range.
void LongToQDPt(const LongPt* longPt, Point* qdPt);
void SetLongPt(LongPt* pt, long h, long v);
void AddLongPt(const LongPt* src, LongPt* dst);
void SubLongPt(const LongPt* src, LongPt* dst);
Boolean EqualLongPt(const LongPt* a, const LongPt* b);
Boolean PtInQDSpace(const LongPt* pt);

void QDToLongRect(const Rect* qdRect, LongRect* longRect);
// Each side clamped to the 16-bit range.
void LongToQDRect(const LongRect* longRect, Rect* qdRect);
void SetLongRect(LongRect* r, long left, long top, long right, long bottom);
void OffsetLongRect(LongRect* r, long dh, long dv);
void InsetLongRect(LongRect* r, long dh, long dv);
Boolean EmptyLongRect(const LongRect* r);
// Least left and top, greatest right and bottom; empty rectangles count like any other. dst may be a or b.
void UnionLongRect(const LongRect* a, const LongRect* b, LongRect* dst);
// Stores the overlap as computed, even when it is empty; answers whether it is not.
Boolean SectLongRect(const LongRect* a, const LongRect* b, LongRect* dst);
Boolean PtInLongRect(const LongPt* pt, const LongRect* r);
void Pt2LongRect(const LongPt* a, const LongPt* b, LongRect* dst);
Boolean EqualLongRect(const LongRect* a, const LongRect* b);
Boolean RectInQDSpace(const LongRect* r);
// Maps r from one frame to another so that the result covers the image of every pixel of r; from must not be
// empty.
void MapLongRect(LongRect* r, const LongRect* from, const LongRect* to);
