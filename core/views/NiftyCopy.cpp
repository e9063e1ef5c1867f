/*
 * Sends drawing into an off-screen world and puts it on the port in a single CopyBits.
 * BeginNiftyCopy notes the current port and device and leaves the world current; EndNiftyCopy
 * takes the same record, switches back, copies and frees. The record carries all state between the
 * two, so it must stay unchanged until the end.
 */
#include "views/NiftyCopy.h"

#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/quickdraw/Regions.h"

namespace {

constexpr short kWorldDepth = 8;

void FreeParts(NiftyCopyRec* theRec)
{
    if (theRec->world)
        DisposeGWorld(theRec->world);
    if (theRec->clip)
        DisposeRgn(theRec->clip);
    theRec->world = nullptr;
    theRec->pixels = nullptr;
    theRec->clip = nullptr;
}

} // namespace

void BeginNiftyCopy(const Rect* srcRect, NiftyCopyRec* theRec, RgnHandle clip)
{
    QX_ASSERT(theRec);
    QX_ASSERT(srcRect);
    *theRec = NiftyCopyRec {};
    theRec->bounds = *srcRect;
    GetGWorld(&theRec->savedPort, &theRec->savedDevice);
    // Each early return frees what was made so far and nulls the world, which tells EndNiftyCopy
    // to do nothing.
    ScopeGuard giveUp([theRec] { FreeParts(theRec); });
    if (clip) {
        theRec->clip = NewRgn();
        if (!theRec->clip)
            return;
        CopyRgn(clip, theRec->clip);
    }
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    if (NewGWorld(&theRec->world, kWorldDepth, &theRec->bounds, nullptr, nullptr, 0) != noErr || !theRec->world)
        return;
    theRec->pixels = GetGWorldPixMap(theRec->world);
    if (!LockPixels(theRec->pixels))
        return;
    SetGWorld(theRec->world, nullptr);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    BackColor(whiteColor);
    // The white ground adds nothing in the source-or copy, so only what was drawn reaches the
    // port.
    EraseRect(&theRec->bounds);
    giveUp.Dismiss();
}

void EndNiftyCopy(NiftyCopyRec* theRec)
{
    QX_ASSERT(theRec);
    if (!theRec->world)
        return;
    SetGWorld(theRec->savedPort, theRec->savedDevice);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    // CopyBits tints by the port's colours; black on white keeps the world's own.
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(GetPortBitMapForCopyBits(theRec->world), GetPortBitMapForCopyBits(theRec->savedPort), &theRec->bounds,
        &theRec->bounds, srcOr, theRec->clip);
    UnlockPixels(theRec->pixels);
    FreeParts(theRec);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}
