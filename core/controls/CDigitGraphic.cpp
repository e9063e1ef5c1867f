/*
 * Holds a strip of digits in a one-bit offscreen image and copies single digits from it into the
 * current port. The constructor reads the strip's picture and cell measures from a resource; if
 * that fails there is no image and drawing does nothing. CopyDigit works only between
 * PrepareToDraw and FinishDrawing, which lock and unlock the pixels. Users are counted, and the
 * last to leave deletes the object.
 */
#include "controls/CDigitGraphic.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CDrawingEnvironment.h"

namespace {

constexpr ResType kDigitInfoType = 'DIGX';
constexpr long kDigitInfoSize = 10;

// The object constructed last; destroying it leaves null rather than going back to an earlier one.
CDigitGraphic* sGlobal = nullptr;

} // namespace

CDigitGraphic::CDigitGraphic(short resID)
    : glyphImage(nullptr)
    , digitRect { 0, 0, 0, 0 }
    , digitPitch(0)
    , rowOffset(0)
    , users(0)
    , locked(false)
    , lockedMap(nullptr)
{
    if (Handle resource = GetResource(kDigitInfoType, resID)) {
        if (GetHandleSize(resource) >= kDigitInfoSize) {
            // Locked so that bytes stays valid while the five two-byte values are read.
            MoveHHi(resource);
            HLock(resource);
            const char* bytes = *resource;
            using toolbox::LoadSignedBE16;
            tDigitInfo info { LoadSignedBE16(bytes), LoadSignedBE16(bytes + 2), LoadSignedBE16(bytes + 4),
                LoadSignedBE16(bytes + 6), LoadSignedBE16(bytes + 8) };
            HUnlock(resource);
            BuildDGWorld(&info);
        }
        ReleaseResource(resource);
    }
    sGlobal = this;
}

CDigitGraphic::~CDigitGraphic()
{
    // The pixels have to be unlocked while the image still exists.
    FinishDrawing();
    if (glyphImage)
        DisposeGWorld(glyphImage);
    if (sGlobal == this)
        sGlobal = nullptr;
}

CDigitGraphic* CDigitGraphic::GetGlobal()
{
    return sGlobal;
}

GWorldPtr CDigitGraphic::MakeStripImage(short pictID)
{
    PicHandle picture = GetPicture(pictID);
    if (!picture)
        return nullptr;
    // Keeps the picture from being purged while NewGWorld allocates memory.
    HNoPurge(reinterpret_cast<Handle>(picture));
    Rect bounds;
    QDGetPictureBounds(picture, &bounds);
    // Moves the picture to the origin: top 10, left 20, bottom 26, right 180 becomes 0, 0, 16,
    // 160.
    OffsetRect(&bounds, short(-bounds.left), short(-bounds.top));
    GWorldPtr image = nullptr;
    if (NewGWorld(&image, 1, &bounds, nullptr, nullptr, 0) != noErr)
        image = nullptr;
    if (image) {
        CDrawingEnvironment saved;
        SetGWorld(image, nullptr);
        LockPixels(GetGWorldPixMap(image));
        ForeColor(blackColor);
        BackColor(whiteColor);
        EraseRect(&bounds);
        DrawPicture(picture, &bounds);
        UnlockPixels(GetGWorldPixMap(image));
    }
    HPurge(reinterpret_cast<Handle>(picture));
    ReleaseResource(reinterpret_cast<Handle>(picture));
    return image;
}

void CDigitGraphic::BuildDGWorld(const tDigitInfo* info)
{
    glyphImage = MakeStripImage(info->pictID);
    digitRect = Rect { 0, 0, info->digitHeight, info->digitWidth };
    digitPitch = short(info->digitWidth + info->spacing);
    rowOffset = info->rowOffset;
}

void CDigitGraphic::AddUser()
{
    ++users;
}

void CDigitGraphic::RemoveUser()
{
    if (users > 0)
        --users;
    // The pointer is dead after the last user leaves, so a caller must not use it again. The
    // object has to come from new.
    if (users == 0)
        delete this;
}

void CDigitGraphic::PrepareToDraw()
{
    // Calls are not counted: after two of them, one FinishDrawing unlocks.
    if (locked || !glyphImage)
        return;
    lockedMap = GetGWorldPixMap(glyphImage);
    LockPixels(lockedMap);
    locked = true;
}

void CDigitGraphic::FinishDrawing()
{
    if (!locked)
        return;
    UnlockPixels(lockedMap);
    lockedMap = nullptr;
    locked = false;
}

void CDigitGraphic::CopyDigit(char code, const Rect* dst)
{
    if (!locked)
        return;
    // The low four bits pick the cell, so '7' (0x37) and 7 both give 7. With digits 10 wide and
    // spacing 2 the pitch is 12, left is 84, and the copy ends at 94, without the gap.
    short left = short((code & 0x0F) * digitPitch);
    Rect source { rowOffset, left, short(rowOffset + digitRect.bottom), short(left + digitRect.right) };
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    CopyBits(GetPortBitMapForCopyBits(glyphImage), GetPortBitMapForCopyBits(port), &source, dst, srcCopy, nullptr);
}

void CDigitGraphic::GetDigitRect(Rect* rect)
{
    *rect = digitRect;
}

void CDigitGraphic::GetDigitOffsets(short* pitch, short* offset)
{
    *pitch = digitPitch;
    *offset = rowOffset;
}
