#pragma once

// What a picture holds of bitmaps: whether it draws a pixel map, at what depth, in how many bands and what size,
// found by drawing it into an invisible port whose bits procedure only takes notes.

#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"

struct picInfo {
    UInt8 hasPixels;
    Rect imageRect; // 0, 0, the total height of the bands, the first band's width
    Rect frame; // the picture's frame moved to the origin
    SInt16 pixelSize;
    SInt16 bands;
    CTabHandle colours; // a copy of the pixel map's table
};

extern picInfo gPicInfo;

// Fills gPicInfo from the picture; paramErr for a null picture, else noErr. A colour table a former call left
// in gPicInfo is disposed of first.
OSErr GetPictureInfo(PicHandle picture, picInfo* info);
// The bits procedure that takes the notes: draws nothing.
void GetInfoBitsProc(
    const BitMap* source, const Rect* sourceRect, const Rect* destinationRect, short mode, RgnHandle mask);
