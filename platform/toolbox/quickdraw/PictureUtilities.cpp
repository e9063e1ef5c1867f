/*
 * Gathers statistics on a picture by playing it into a temporary port whose bottlenecks count
 * instead of drawing. GetPictInfo clears the result, installs the counting procs, points the
 * file's globals at the result and calls DrawPicture, which reaches the counters through the port.
 * Comments can also be tallied by kind in a growing handle. The globals are valid only during that
 * playback, so two calls must not overlap.
 */
#include "toolbox/quickdraw/PictureUtilities.h"

#include "toolbox/storage/MacMemory.h"

#include <algorithm>

namespace {

// The bottleneck signatures have no room for a context argument, so the counters find their result
// here.
PictInfo* gInfo = nullptr;
bool gRecordComments = false;

void CountText(short, const void*, Point, Point)
{
    gInfo->textCount++;
}

void CountLine(Point)
{
    gInfo->lineCount++;
}

void CountRect(GrafVerb, const Rect*)
{
    gInfo->rectCount++;
}

void CountRRect(GrafVerb, const Rect*, short, short)
{
    gInfo->rRectCount++;
}

void CountOval(GrafVerb, const Rect*)
{
    gInfo->ovalCount++;
}

void CountArc(GrafVerb, const Rect*, short, short)
{
    gInfo->arcCount++;
}

void CountPoly(GrafVerb, PolyHandle)
{
    gInfo->polyCount++;
}

void CountRgn(GrafVerb, RgnHandle)
{
    gInfo->regionCount++;
}

void CountBits(const BitMap* bits, const Rect*, const Rect*, short, RgnHandle)
{
    // The high bit of rowBytes marks a PixMap; without it the record is a plain BitMap and has no
    // pixelSize to read.
    if (!(bits->rowBytes & 0x8000)) {
        gInfo->bitMapCount++;
        // depth ends as the deepest image met: a bit map followed by an 8-bit pixel map gives 8.
        gInfo->depth = std::max<SInt16>(gInfo->depth, 1);
        return;
    }
    gInfo->pixMapCount++;
    gInfo->depth = std::max(gInfo->depth, reinterpret_cast<const PixMap*>(bits)->pixelSize);
}

void AddCommentKind(short kind)
{
    CommentSpecHandle specs = gInfo->commentHandle;
    auto handle = reinterpret_cast<Handle>(specs);
    // The handle's size is the only record of the list's length: 12 bytes at 4 bytes an entry are
    // 3 kinds.
    long count = GetHandleSize(handle) / long(sizeof(CommentSpec));
    for (long i = 0; i < count; ++i) {
        if ((*specs)[i].ID == kind) {
            (*specs)[i].count++;
            return;
        }
    }
    // Resizing may move the block, so the entries are reached through the handle again afterwards.
    // If it fails, the kind is left out of both the list and uniqueComments.
    SetHandleSize(handle, Size((count + 1) * long(sizeof(CommentSpec))));
    if (MemError() != noErr)
        return;
    (*specs)[count] = CommentSpec { 1, kind };
    gInfo->uniqueComments++;
}

void CountComment(short kind, short, Handle)
{
    gInfo->commentCount++;
    if (gRecordComments && gInfo->commentHandle)
        AddCommentKind(kind);
}

} // namespace

OSErr GetPictInfo(PicHandle thePictHandle, PictInfo* thePictInfo, short verb, short, short, short)
{
    if (!thePictHandle || !*thePictHandle || !thePictInfo)
        return paramErr;
    *thePictInfo = PictInfo {};
    PictInfo& info = *thePictInfo;
    QDGetPictureBounds(thePictHandle, &info.sourceRect);
    // 72 dpi as a 16.16 fixed number (0x48 is 72), set for every picture.
    info.hRes = info.vRes = 0x00480000;
    if (verb & recordComments) {
        // Starts empty; AddCommentKind adds one entry for each new kind.
        info.commentHandle = reinterpret_cast<CommentSpecHandle>(NewHandle(0));
        if (!info.commentHandle)
            return memFullErr;
    }
    CGrafPtr saved;
    GDHandle savedDevice;
    GetGWorld(&saved, &savedDevice);
    CGrafPtr port = CreateNewPort();
    if (!port)
        return memFullErr;
    CQDProcs procs;
    // Fills the whole table first, so the entries not replaced below keep their standard procs.
    SetStdCProcs(&procs);
    procs.textProc = CountText;
    procs.lineProc = CountLine;
    procs.rectProc = CountRect;
    procs.rRectProc = CountRRect;
    procs.ovalProc = CountOval;
    procs.arcProc = CountArc;
    procs.polyProc = CountPoly;
    procs.rgnProc = CountRgn;
    procs.bitsProc = CountBits;
    procs.commentProc = CountComment;
    // The port keeps a pointer to the local procs, so it must be disposed of before this function
    // returns.
    SetPortGrafProcs(port, &procs);
    SetGWorld(port, nullptr);
    gInfo = &info;
    gRecordComments = (verb & recordComments) != 0;
    // The picture's own frame is the destination, so the coordinates are not scaled.
    DrawPicture(thePictHandle, &info.sourceRect);
    // Fetched before the port is restored, because later QuickDraw calls may set another error.
    OSErr err = QDError();
    gInfo = nullptr;
    SetGWorld(saved, savedDevice);
    DisposePort(port);
    return err;
}
