#pragma once

// Picture Utilities: what a picture holds, found by playing it into an invisible port.

#include "toolbox/quickdraw/Pictures.h"

// Verbs of GetPictInfo.
enum { returnColorTable = 1, returnPalette = 2, recordComments = 4, recordFontInfo = 8, suppressBlackAndWhite = 16 };

struct CommentSpec {
    SInt16 count;
    SInt16 ID;
};
typedef CommentSpec* CommentSpecPtr;
typedef CommentSpecPtr* CommentSpecHandle;

struct PictInfo {
    SInt16 version;
    SInt32 uniqueColors;
    Handle thePalette;
    CTabHandle theColorTable;
    Fixed hRes;
    Fixed vRes;
    SInt16 depth;
    Rect sourceRect;
    SInt32 textCount;
    SInt32 lineCount;
    SInt32 rectCount;
    SInt32 rRectCount;
    SInt32 ovalCount;
    SInt32 arcCount;
    SInt32 polyCount;
    SInt32 regionCount;
    SInt32 bitMapCount;
    SInt32 pixMapCount;
    SInt32 commentCount;
    SInt32 uniqueComments;
    CommentSpecHandle commentHandle;
    SInt32 uniqueFonts;
    Handle fontHandle;
    Handle fontNamesHandle;
    SInt32 reserved1;
    SInt32 reserved2;
};

// Counts what the picture draws; with recordComments, commentHandle lists every comment kind met and how
// often (the caller disposes of it). Colour tables, palettes and fonts are not gathered. noErr, paramErr
// (null arguments or a malformed picture), memFullErr.
OSErr GetPictInfo(PicHandle thePictHandle, PictInfo* thePictInfo, short verb, short colorsRequested,
    short colorPickMethod, short version);
