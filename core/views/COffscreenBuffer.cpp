/*
 * Owns one graphics world and counts the locks on its pixels, so that nested Lock and Unlock pairs
 * reach the toolbox only at the outermost level. CopyOut and DrawPicture lock for themselves; a
 * caller that draws after MakeCurrent must lock first and set the saved port and device again when
 * done.
 */
#include "views/COffscreenBuffer.h"

#include "foundation/Failure.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "views/CSavedGWorld.h"
#include "views/PortClosing.h"

COffscreenBuffer::COffscreenBuffer(const Rect& bounds, short depth)
    : world(nullptr)
    , locks(0)
{
    FailIfOSErr(NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0));
    FailIfNull(world);
}

COffscreenBuffer::~COffscreenBuffer()
{
    // The event loop's yield must not make the port current again once it is gone.
    TellPortClosing(world);
    DisposeGWorld(world);
}

Rect COffscreenBuffer::GetBounds() const
{
    return (**GetPixMap()).bounds;
}

bool COffscreenBuffer::HasSizeOf(const Rect& bounds) const
{
    // Sizes alone are compared: a world over 10 to 110 across matches bounds of 0 to 100.
    Rect kept = GetBounds();
    return kept.right - kept.left == bounds.right - bounds.left && kept.bottom - kept.top == bounds.bottom - bounds.top;
}

void COffscreenBuffer::Lock()
{
    if (locks == 0 && !LockPixels(GetPixMap()))
        Failure(memFullErr, 0);
    ++locks;
}

void COffscreenBuffer::Unlock()
{
    // Testing the count first keeps an unmatched Unlock from taking it below zero.
    if (locks > 0 && --locks == 0)
        UnlockPixels(GetPixMap());
}

void COffscreenBuffer::MakeCurrent(GWorldPtr* savedPort, GDHandle* savedDevice) const
{
    GetGWorld(savedPort, savedDevice);
    SetGWorld(world, nullptr);
}

void COffscreenBuffer::SetBoundsOrigin(short h, short v)
{
    PlaceWorldBounds(world, h, v);
}

void COffscreenBuffer::CopyOut(const BitMap* destination, const Rect& from, const Rect& to, short mode)
{
    Lock();
    CopyBits(GetPortBitMapForCopyBits(world), destination, &from, &to, short(mode & ~ditherCopy), nullptr);
    Unlock();
}

void COffscreenBuffer::DrawPicture(PicHandle picture, const Rect& where)
{
    CSavedGWorld saved;
    SetGWorld(world, nullptr);
    Lock();
    ::DrawPicture(picture, &where);
    Unlock();
}

void PlaceWorldBounds(GWorldPtr world, short h, short v)
{
    // The pixel map and the port must get the same bounds, or local coordinates would no longer
    // meet the right pixels.
    Rect bounds = (**GetPortPixMap(world)).bounds;
    OffsetRect(&bounds, short(h - bounds.left), short(v - bounds.top));
    (**GetPortPixMap(world)).bounds = bounds;
    SetPortBounds(world, &bounds);
    CSavedGWorld saved;
    // ClipRect acts on the current port, so the world has to be current here.
    SetGWorld(world, nullptr);
    ClipRect(&bounds);
    toolbox::OwnedRegion visible;
    FailIfNull(visible.get());
    RectRgn(visible.get(), &bounds);
    SetPortVisibleRegion(world, visible.get());
}
