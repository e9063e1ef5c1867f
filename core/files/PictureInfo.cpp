/*
 * Learns about a picture's pixel maps by playing it into a temporary port whose bits procedure
 * records instead of drawing. The notes gather in the global gPicInfo, which each call with a
 * usable port resets first.
 */
#include "files/PictureInfo.h"

#include "foundation/ScopeGuard.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"

picInfo gPicInfo = {};

void GetInfoBitsProc(const BitMap* source, const Rect* sourceRect, const Rect*, short, RgnHandle)
{
    // The top bit of rowBytes marks a PixMap; a plain BitMap lacks the fields read below.
    if (!source || !(source->rowBytes & 0x8000))
        return;
    const auto* pixels = reinterpret_cast<const PixMap*>(source);
    gPicInfo.hasPixels = true;
    gPicInfo.pixelSize = pixels->pixelSize;
    if (gPicInfo.colours) {
        DisposeHandle(reinterpret_cast<Handle>(gPicInfo.colours));
        gPicInfo.colours = nullptr;
    }
    if (pixels->pmTable) {
        Handle copy = reinterpret_cast<Handle>(pixels->pmTable);
        // HandToHand replaces the handle in copy with a duplicate, so the picture's own table is
        // not the one disposed of later.
        if (HandToHand(&copy) == noErr)
            gPicInfo.colours = reinterpret_cast<CTabHandle>(copy);
    }
    const short height = short(sourceRect->bottom - sourceRect->top);
    // Bands of heights 100, 100 and 50, the first 640 wide, give 0, 0, 250, 640.
    if (gPicInfo.bands++ == 0)
        gPicInfo.imageRect = { 0, 0, height, short(sourceRect->right - sourceRect->left) };
    else
        gPicInfo.imageRect.bottom = short(gPicInfo.imageRect.bottom + height);
}

OSErr GetPictureInfo(PicHandle picture, picInfo*)
{
    if (!picture)
        return paramErr;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    CGrafPtr port = CreateNewPort();
    if (!port)
        return memFullErr;
    ScopeGuard restore([&] {
        DisposePort(port);
        SetPort(saved);
    });
    RgnHandle empty = NewRgn();
    SetPortVisibleRegion(port, empty);
    SetPortClipRegion(port, empty);
    DisposeRgn(empty);
    CQDProcs procs;
    SetStdCProcs(&procs);
    procs.bitsProc = GetInfoBitsProc;
    SetPortGrafProcs(port, &procs);
    SetPort(port);

    if (gPicInfo.colours)
        DisposeHandle(reinterpret_cast<Handle>(gPicInfo.colours));
    // Resetting the band count makes the next band start a new imageRect.
    gPicInfo = {};
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    OffsetRect(&frame, short(-frame.left), short(-frame.top));
    gPicInfo.frame = frame;
    DrawPicture(picture, &frame);
    // procs is a local, so the port must let go of it before it goes out of scope.
    SetPortGrafProcs(port, nullptr);
    return noErr;
}
