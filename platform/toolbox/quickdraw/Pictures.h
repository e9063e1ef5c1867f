#pragma once

// QuickDraw pictures: recording what is drawn in a port as version 2 picture opcodes, and playing a
// picture back through the current port's bottlenecks.
//
// A picture handle holds the picture exactly as a 'PICT' resource or file stores it (a PICT file is the
// same bytes behind a 512-byte header): big-endian throughout, so read the frame with
// QDGetPictureBounds rather than from the record. picSize holds the low 16 bits of the size; the handle
// size is the real one.

#include "toolbox/quickdraw/QuickDraw.h"

struct Picture {
    SInt16 picSize;
    Rect picFrame;
};
typedef Picture* PicPtr;
typedef PicPtr* PicHandle;

struct OpenCPicParams {
    Rect srcRect;
    Fixed hRes;
    Fixed vRes;
    SInt16 version;
    SInt16 reserved1;
    SInt32 reserved2;
};

// Picture comment kinds the system uses.
enum { picLParen = 0, picRParen = 1 };

// Starts recording into a new picture in the current port: an extended version 2 header at the
// resolution given (the frame is srcRect at 72 dpi). The pen is hidden until ClosePicture, so nothing is
// drawn meanwhile unless the caller shows it. Null (QDError paramErr or memFullErr) when the port
// already records a picture or memory runs out.
PicHandle OpenCPicture(const OpenCPicParams* newHeader);
// The same with a plain version 2 header at 72 dpi.
PicHandle OpenPicture(const Rect* picFrame);
// Ends the picture of the current port; the handle holds it from now on.
void ClosePicture();
void KillPicture(PicHandle myPicture);
// Plays the picture into dstRect of the current port: every coordinate is mapped from the picture's
// frame onto dstRect and each operation goes through the port's bottlenecks. The port's pen, colours,
// text state and clip come back afterwards. Malformed data stops playback with QDError() set
// (paramErr); what was drawn before it stays.
void DrawPicture(PicHandle myPicture, const Rect* dstRect);
// The 'PICT' resource of that id from the resource chain, or null.
PicHandle GetPicture(short picID);
// Sends a comment (data may be null) to the current port's comment bottleneck; a picture being
// recorded keeps it.
void PicComment(short kind, short dataSize, Handle dataHandle);
Rect* QDGetPictureBounds(PicHandle picH, Rect* outRect);
