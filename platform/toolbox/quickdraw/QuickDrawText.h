#pragma once

// Text in the current port: font, size, face and transfer mode, drawing at the pen (which advances past
// the text) and measuring, both from the same outline faces (Fonts.h). Text goes through the port's text
// and measuring bottlenecks when it has them. It is drawn in the fore colour by the port's text mode
// (srcOr: the letters only; srcCopy: the letters over their line cell in the back colour; srcBic,
// srcXor and the arithmetic modes as CopyBits does with a one-bit image of the text), within the clip
// and visible regions. On 16- and 32-bit ports srcOr, srcCopy, srcBic and transparent text is smooth:
// the colour is laid over the destination by how much of each pixel the letters cover. Other ports and
// modes, and text scaled by the bottleneck, get plain letters, every pixel in or out. The pen location
// is the left end of the baseline; the letters stand on the row above it.

#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

void TextFont(short font);
void TextFace(StyleParameter face);
void TextMode(short mode);
void TextSize(short size);

void DrawChar(CharParameter ch);
void DrawString(ConstStr255Param s);
void DrawText(const void* textBuf, short firstByte, short byteCount);

short CharWidth(CharParameter ch);
short StringWidth(ConstStr255Param s);
short TextWidth(const void* textBuf, short firstByte, short byteCount);
void GetFontInfo(FontInfo* info);
// charLocs (count + 1 shorts) receives the left edge of every character and then the text's width.
void MeasureText(short count, const void* textAddr, void* charLocs);

// Shortening text to a width with an ellipsis (…) at its end or in its middle.
enum { smTruncEnd = 0, smTruncMiddle = 0x4000 };
enum { notTruncated = 0, truncated = 1, truncErr = -1 };
typedef short TruncCode;
// The text as it is when it fits in width pixels (current port font), otherwise the longest text with
// the ellipsis that fits (the ellipsis alone when nothing more does, an empty text when not even it).
short TruncString(short width, Str255 theString, TruncCode truncWhere);
short TruncText(short width, Ptr textPtr, short* length, TruncCode truncWhere);
