#pragma once

// Finding out what a picture holds without drawing any of its pixels: its frame, the deepest pixel map it
// draws (128 + bits for deep grey data) and its first colour table.

#include "toolbox/quickdraw/Pictures.h"

struct PPInfo {
    Boolean haveColours;
    SInt16 maxDepth;
    CTabHandle colours;
    Boolean deepFound;
};

// Filled while a picture is examined; examining is not re-entrant.
extern PPInfo gPPInfo;

// The frame moved to (0, 0), the deepest depth and a copy of the first colour table or null (the caller
// disposes of it).
void GetPicParams(PicHandle picture, Rect* frame, short* depth, CTabHandle* colours);
// The image type code the picture would give.
short GetPicParams(PicHandle picture);
// The type code of a depth found by examining (128 + bits for deep data) and its colour table.
short PictureTypeCode(short depth, Boolean deepFound, CTabHandle colours);

// The bottlenecks used while examining: they record and draw nothing.
void PPGetBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, short mode, RgnHandle maskRgn);
void PPGetDeep(short kind, short size, Handle data);
