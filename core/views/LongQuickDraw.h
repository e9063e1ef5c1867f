#pragma once

// QuickDraw calls that take 32-bit frame coordinates of the view prepared for drawing: each converts its point or
// rectangles to port coordinates through that view and calls the QuickDraw call of the same name without the L.
// A view must have been prepared; when the prepared view has no frame of its own (a window), frame and port
// coordinates are the same and are only clamped to the 16-bit range.

#include "foundation/LongCoordinates.h"
#include "toolbox/quickdraw/QuickDraw.h"

void LMoveTo(long h, long v);
void LLineTo(long h, long v);
void LClipRect(LongRect* r);
void LEraseRect(LongRect* r);
void LFrameRect(LongRect* r);
void LInvertRect(LongRect* r);
void LPaintRect(LongRect* r);
void LFillRect(LongRect* r, const Pattern* pat);
void LEraseOval(LongRect* r);
void LFrameOval(LongRect* r);
void LInvertOval(LongRect* r);
void LPaintOval(LongRect* r);
void LFillOval(LongRect* r, const Pattern* pat);
void LEraseRoundRect(LongRect* r, short ovalWidth, short ovalHeight);
void LFrameRoundRect(LongRect* r, short ovalWidth, short ovalHeight);
void LInvertRoundRect(LongRect* r, short ovalWidth, short ovalHeight);
void LPaintRoundRect(LongRect* r, short ovalWidth, short ovalHeight);
void LFillRoundRect(LongRect* r, short ovalWidth, short ovalHeight, const Pattern* pat);
// Only the two rectangles are converted; the bit maps and the mask go as they are.
void LCopyBits(BitMap* src, BitMap* dst, LongRect* srcRect, LongRect* dstRect, short mode, RgnHandle mask);
void LRectRgn(RgnHandle rgn, LongRect* r);
