/*
 * Gives the layer interface a body that holds no pixels: drawing, copying and caching do nothing,
 * and the readiness and opacity queries answer false. What it does produce is a thumbnail, which
 * MakePicture hands out as a copy.
 */
#include "image/CVideoLayer.h"

#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

namespace {

// A camera outline, for when the symbol picture is not among the resources.
PicHandle DrawVideoSymbol()
{
    Rect frame = { 0, 0, 32, 32 };
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    PicHandle picture = OpenPicture(&frame);
    // Rect fields run top, left, bottom, right: the body fills columns 3 to 20, and the lines
    // after it start at column 21, against its right side.
    Rect body = { 9, 3, 25, 21 };
    FrameRect(&body);
    MoveTo(21, 14);
    LineTo(29, 10);
    LineTo(29, 24);
    LineTo(21, 20);
    ClosePicture();
    SetGWorld(port, device);
    return picture;
}

} // namespace

CVideoLayer::CVideoLayer(CLayerManager* manager)
    : CLayer(manager, kVideoLayer, 1)
{
    transparent = true;
    opacity = 0;
    Lock();
}

Boolean CVideoLayer::PrepareToDrawToImage()
{
    return false;
}

Boolean CVideoLayer::PrepareToDrawFromImage()
{
    return false;
}

Boolean CVideoLayer::IsPrepared() const
{
    return false;
}

void CVideoLayer::FinishDrawing()
{
}

void CVideoLayer::Render(Rect*, Rect*)
{
}

void CVideoLayer::MakePicture(PicHandle* picture)
{
    *picture = nullptr;
    if (!itsThumbnail)
        return;
    // HandToHand puts a new handle in copy, so the caller's picture is separate from the
    // thumbnail; if it fails, the result stays null.
    Handle copy = reinterpret_cast<Handle>(itsThumbnail);
    if (HandToHand(&copy) == noErr)
        *picture = reinterpret_cast<PicHandle>(copy);
}

void CVideoLayer::CopyTo(CLayer*)
{
}

void CVideoLayer::MakeThumbnail(Rect*)
{
    if (itsThumbnail)
        KillPicture(itsThumbnail);
    itsThumbnail = GetPicture(kVideoSymbolPicture);
    if (itsThumbnail) {
        // Detaching takes the handle from the Resource Manager, so that KillPicture above may
        // dispose of it on the next call.
        DetachResource(reinterpret_cast<Handle>(itsThumbnail));
        HNoPurge(reinterpret_cast<Handle>(itsThumbnail));
    } else {
        itsThumbnail = DrawVideoSymbol();
    }
}

void CVideoLayer::SetLayerName(ConstStr255Param name)
{
    // The lock is off only during the base class call and returns even when that throws.
    Unlock();
    try {
        CLayer::SetLayerName(name);
    } catch (...) {
        Lock();
        throw;
    }
    Lock();
}

Boolean CVideoLayer::IsOpaque() const
{
    return false;
}

long CVideoLayer::GetMemUsage() const
{
    return 0;
}

void CVideoLayer::InstallPicture(PicHandle, Rect*, short, CTabHandle, Boolean, Boolean)
{
}

void CVideoLayer::CopyFrom(CLayer*)
{
}

void CVideoLayer::CacheImage()
{
}
