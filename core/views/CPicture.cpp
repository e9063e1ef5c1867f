#include "views/CPicture.h"

#include "foundation/CStream.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

TCL_DEFINE_CLASS_INFO(CPicture)

namespace {

constexpr ResType kPictureType = 'PICT';

// The 'PICT' id of a picture that is such a resource, else 0.
short PictureResourceID(PicHandle picture, Boolean fromResource)
{
    if (!picture || !fromResource)
        return 0;
    ResID id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(reinterpret_cast<Handle>(picture), &id, &type, name);
    return ResError() == noErr && type == kPictureType ? id : short(0);
}

} // namespace

CPicture::CPicture()
    : CPanorama()
    , macPicture(nullptr)
    , scaled(false)
    , fromResource(false)
    , ownsPicture(false)
{
    autoRefresh = false;
}

CPicture::CPicture(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing)
    : CPicture()
{
    IPicture(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
    autoRefresh = false;
}

CPicture::~CPicture()
{
    ReleasePicture();
}

void CPicture::IPicture(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing)
{
    IPanorama(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
}

void CPicture::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPanorama::IViewTemp(enclosure, supervisor, viewTemplate);
    short resourceID = toolbox::LoadSignedBE16(viewTemplate + 38);
    scaled = toolbox::LoadSignedBE16(viewTemplate + 40) != 0;
    autoRefresh = scaled;
    if (resourceID != 0)
        UsePICT(resourceID);
}

void CPicture::ReleasePicture()
{
    if (!macPicture || !ownsPicture)
        return;
    if (fromResource)
        HPurge(reinterpret_cast<Handle>(macPicture));
    else
        KillPicture(macPicture);
}

void CPicture::PictureBounds(LongRect* pictureBounds) const
{
    *pictureBounds = LongRect {};
    if (!macPicture)
        return;
    Rect r;
    QDGetPictureBounds(macPicture, &r);
    SetLongRect(pictureBounds, 0, 0, r.right - r.left, r.bottom - r.top);
}

void CPicture::SetMacPicture(PicHandle picture)
{
    if (picture != macPicture)
        ReleasePicture();
    macPicture = picture;
    ownsPicture = picture != nullptr;
    fromResource = false;
    if (picture) {
        Handle h = reinterpret_cast<Handle>(picture);
        ResID id;
        ResType type;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        fromResource = ResError() == noErr;
        if (!fromResource)
            HNoPurge(h);
        else if (GetResAttrs(h) & resPurgeable)
            ownsPicture = false;
    }
    LongRect pictureBounds;
    PictureBounds(&pictureBounds);
    SetBounds(&pictureBounds);
}

void CPicture::UsePICT(short resourceID)
{
    PicHandle picture;
    {
        AllocationsMayFail mayFail;
        picture = GetPicture(resourceID);
    }
    if (!picture) {
        OSErr error = ResError();
        Failure(error != noErr ? long(error) : long(resNotFound), 0);
    }
    SetMacPicture(picture);
}

PicHandle CPicture::GetMacPicture() const
{
    return macPicture;
}

void CPicture::SetScaled(Boolean scale)
{
    scaled = scale;
    autoRefresh = scale;
    if (scale) {
        SetLongPt(&position, frame.left, frame.top);
        bounds = frame;
        return;
    }
    PictureBounds(&bounds);
    LongPt current = position;
    SetPosition(&current);
}

Boolean CPicture::GetScaled() const
{
    return scaled;
}

void CPicture::FrameToBounds()
{
    frame = bounds;
    width = short(bounds.right - bounds.left);
    height = short(bounds.bottom - bounds.top);
}

void CPicture::ResizeFrame(const Rect* delta)
{
    CPanorama::ResizeFrame(delta);
    if (scaled)
        bounds = frame;
}

void CPicture::Draw(const Rect*)
{
    if (!macPicture) {
        Rect shown;
        FrameToQDR(&aperture, &shown);
        EraseRect(&shown);
        return;
    }
    Handle h = reinterpret_cast<Handle>(macPicture);
    HandleState state = HGetState(h);
    ScopeGuard restoreState([h, state] { HSetState(h, state); });
    if (fromResource) {
        {
            AllocationsMayFail mayFail;
            LoadResource(h);
        }
        FailIfOSErr(ResError());
        HNoPurge(h);
    }
    Rect target;
    LongToQDRect(scaled ? &frame : &bounds, &target);
    DrawPicture(macPicture, &target);
}

// ---- Streams -------------------------------------------------------------------------------------------------

void CPicture::PutTo(CStream& stream)
{
    short resourceID = PictureResourceID(macPicture, fromResource);
    stream << scaled << fromResource << ownsPicture << char(0);
    stream << SInt16(resourceID);
    if (resourceID == 0)
        stream.PutHandle(reinterpret_cast<Handle>(macPicture));
    CPanorama::PutTo(stream);
}

void CPicture::GetFrom(CStream& stream)
{
    char pad;
    SInt16 resourceID;
    stream >> scaled >> fromResource >> ownsPicture >> pad >> resourceID;
    ReleasePicture();
    macPicture = nullptr;
    if (resourceID == 0)
        macPicture = reinterpret_cast<PicHandle>(stream.GetHandle());
    else
        macPicture = GetPicture(resourceID);
    CPanorama::GetFrom(stream);
}
