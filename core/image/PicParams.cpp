/*
 * Plays a picture into a scratch port whose bits and comment procedures only take notes, then
 * turns the notes into a depth, a colour table and a type code. The notes pass through the global
 * gPPInfo, which is reset before each playback; PPGetBits and PPGetDeep add to it while
 * DrawPicture runs. The GetPicParams that returns a type still reads deepFound from it afterwards.
 */
#include "image/PicParams.h"

#include "foundation/GraphicsUtilities.h"
#include "image/DeepPictureComments.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"

PPInfo gPPInfo = { false, 1, nullptr, false };

namespace {

constexpr short kDeepDepthFlag = 128;

CTabHandle CopyTable(CTabHandle table)
{
    Handle copy = reinterpret_cast<Handle>(table);
    if (HandToHand(&copy) != noErr)
        return nullptr;
    return reinterpret_cast<CTabHandle>(copy);
}

// Owns table from here on. A null table leaves haveColours as it was, so a later one in the
// picture can still be taken.
void TakeColours(CTabHandle table)
{
    if (!table)
        return;
    gPPInfo.colours = table;
    gPPInfo.haveColours = true;
}

} // namespace

void PPGetBits(const BitMap* srcBits, const Rect*, const Rect*, short, RgnHandle)
{
    // The top bit of rowBytes marks a PixMap; a plain BitMap is 1 bit deep, which maxDepth already
    // starts from.
    if (!srcBits || !(srcBits->rowBytes & 0x8000))
        return;
    const PixMap* map = reinterpret_cast<const PixMap*>(srcBits);
    if (map->pixelSize > gPPInfo.maxDepth)
        gPPInfo.maxDepth = map->pixelSize;
    if (!gPPInfo.haveColours && map->pmTable && map->pixelSize <= 8)
        TakeColours(CopyTable(map->pmTable));
}

void PPGetDeep(short kind, short size, Handle data)
{
    if (!data)
        return;
    if (kind == kDeepDataComment || kind == kDeepDataCommentOld) {
        DPCHeader header;
        if (ReadDPCHeader(data, size, &header) && IsDeepPixelHeader(header)) {
            // 12-bit data is stored as 12 + 128 = 140, above the depth of an ordinary pixel map,
            // so PPGetBits does not replace it later.
            gPPInfo.maxDepth = short(header.bitsDepth + kDeepDepthFlag);
            gPPInfo.deepFound = true;
        }
    } else if (kind == kDeepColoursComment && !gPPInfo.haveColours) {
        TakeColours(ColourTableFromComment(data, size));
    }
}

void GetPicParams(PicHandle picture, Rect* frame, short* depth, CTabHandle* colours)
{
    GetPictureFrame(picture, frame);
    *frame = Rect { 0, 0, short(frame->bottom - frame->top), short(frame->right - frame->left) };

    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    CGrafPtr scratch = CreateNewPort();
    gPPInfo = { false, 1, nullptr, false };
    if (scratch) {
        SetGWorld(scratch, GetMainDevice());
        // Empty regions keep the text, lines and shapes that still go through the standard
        // procedures from drawing.
        toolbox::OwnedRegion empty;
        SetPortVisibleRegion(scratch, empty.get());
        SetPortClipRegion(scratch, empty.get());
        CQDProcs procs;
        SetStdCProcs(&procs);
        procs.bitsProc = NewQDBitsUPP(PPGetBits);
        procs.commentProc = NewQDCommentUPP(PPGetDeep);
        SetPortGrafProcs(scratch, &procs);
        DrawPicture(picture, frame);
        SetPortGrafProcs(scratch, nullptr);
        DisposeQDBitsUPP(procs.bitsProc);
        DisposeQDCommentUPP(procs.commentProc);
        SetGWorld(savedPort, savedDevice);
        DisposePort(scratch);
    }
    *depth = gPPInfo.maxDepth;
    *colours = gPPInfo.colours;
    // The caller owns the table now; the global must not keep a second pointer to it.
    gPPInfo.colours = nullptr;
}

short PictureTypeCode(short depth, Boolean deepFound, CTabHandle colours)
{
    if (depth & kDeepDepthFlag)
        depth = short(depth - kDeepDepthFlag);
    // Without a table the seed is -1, which matches neither seed tested below.
    long seed = colours ? (**colours).ctSeed : -1;
    switch (depth) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return seed == 36 ? 3 : 4;
    case 8:
        return seed == 40 ? 5 : 6;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        return depth;
    case 15:
        return 7;
    case 16:
        return deepFound ? 16 : 7;
    case 32:
        return 8;
    default:
        return 0;
    }
}

short GetPicParams(PicHandle picture)
{
    Rect frame;
    short depth;
    CTabHandle colours;
    GetPicParams(picture, &frame, &depth, &colours);
    short type = PictureTypeCode(depth, gPPInfo.deepFound, colours);
    if (colours)
        DisposeCTable(colours);
    return type;
}
