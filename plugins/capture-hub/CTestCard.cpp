/*
 * Draws a centred picture with a blinking icon, composed off screen and copied to the caller's
 * port in one step, so that the erasing never shows. The constructor loads the resources, and
 * drawing tries again for a picture that is missing or was purged. The icons are optional, the
 * picture is not.
 */
#include "CTestCard.h"

#include "CCaptureHub.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/VideoUtilities.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CDrawingEnvironment.h"

CTestCard::CTestCard()
{
    if (!gCaptureHub)
        return;
    CPlugLoader own(gCaptureHub);
    LoadPicture();
    iconA = GetCIcon(short(gRB + kIconOn));
    iconB = GetCIcon(short(gRB + kIconOff));
}

CTestCard::~CTestCard()
{
    if (picture)
        KillPicture(picture);
    if (iconA)
        DisposeCIcon(iconA);
    if (iconB)
        DisposeCIcon(iconB);
}

void CTestCard::LoadPicture()
{
    // A handle whose master pointer is null has been purged: the empty handle is disposed and the
    // picture read again.
    if (picture && *Handle(picture))
        return;
    if (picture)
        KillPicture(picture);
    picture = GetPicture(kPicture);
    if (picture) {
        // Ours to keep: the resource map may close before the card goes.
        DetachResource(Handle(picture));
        HNoPurge(Handle(picture));
    }
}

void CTestCard::DrawTestCard(Rect* r)
{
    CDrawingEnvironment saved;
    if (!picture || !*Handle(picture)) {
        if (gCaptureHub) {
            CPlugLoader own(gCaptureHub);
            LoadPicture();
        }
        if (!picture) {
            // GetPicture can return null while ResError reports no error, so a missing resource
            // still needs a code of its own.
            const OSErr error = ResError();
            Failure(error != noErr ? long(error) : long(resNotFound), 0);
        }
    }
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    CGWorld scratch(r, 8, nullptr, 0);
    Rect place = *r;
    {
        CGWLocker drawing(scratch, true);
        EraseRect(r);
        Rect whole;
        QDGetPictureBounds(picture, &whole);
        Rect frame = whole;
        CentreVideoRects(&frame, &place);
        // At its own size, so that a smaller place shows the picture's centre.
        Rect at = whole;
        // If the visible part of the picture starts at left 100, top 50 and place at 0, 0, the
        // whole picture moves by -100, -50, which brings that part to place's corner.
        OffsetRect(&at, short(place.left - frame.left), short(place.top - frame.top));
        DrawPicture(picture, &at);
        // Switched before the choice, so the first draw shows iconA.
        iconToggle = !iconToggle;
        if (CIconHandle icon = iconToggle ? iconA : iconB) {
            const Rect bounds = (**icon).iconPMap.bounds;
            const short width = short(bounds.right - bounds.left);
            const Rect corner
                = { place.top, short(place.right - width), short(place.top + bounds.bottom - bounds.top), place.right };
            PlotCIconHandle(&corner, kAlignAbsoluteCenter, kTransformNone, icon);
        }
    }
    SetGWorld(port, device);
    scratch.CopyOut(GrafPtr(port), r, r, srcCopy, nullptr);
}
