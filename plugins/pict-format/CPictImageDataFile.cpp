/*
 * Reads and writes a single picture behind a fixed header. ReadFileHeader takes only the frame,
 * which is enough for ValidFile; GetImageInfo and ImageRead each load the whole picture through
 * ReadPicture. For writing, StartWrite must come first: it lays down the header, leaves the mark
 * where the picture begins, and remembers the top layer that ImagesWrite looks for.
 */
#include "CPictImageDataFile.h"

#include "PictFormatGlobals.h"
#include "StudiedPicture.h"

#include "files/OwnedHandle.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/BigEndian.h"

#include <vector>

namespace {

constexpr long long kPictHeaderBytes = 512;
constexpr long long kLeastPictureBytes = 11;

} // namespace

CPictImageDataFile::CPictImageDataFile(CFileFilter* filter)
    : CImageDataFile(filter, 3)
{
}

void CPictImageDataFile::ReadFileHeader()
{
    mFrame = {};
    // The size word and the frame take 10 bytes, so a file needs at least 522 bytes to have a
    // frame. A shorter one keeps the empty frame, which ValidFile refuses.
    if (GetLength() >= kPictHeaderBytes + 10) {
        UInt8 bytes[10];
        SetMark(kPictHeaderBytes, fsFromStart);
        ReadSome(reinterpret_cast<char*>(bytes), sizeof bytes);
        // The size word in bytes 0 and 1 is skipped; the four shorts follow in the order of Rect:
        // top, left, bottom, right.
        mFrame = { toolbox::LoadSignedBE16(bytes + 2), toolbox::LoadSignedBE16(bytes + 4),
            toolbox::LoadSignedBE16(bytes + 6), toolbox::LoadSignedBE16(bytes + 8) };
    }
    // Worked out as long, so a frame from -32768 to 32767 gives 65535 instead of wrapping to a
    // small or negative width.
    mWidth = long(mFrame.right) - mFrame.left;
    mHeight = long(mFrame.bottom) - mFrame.top;
}

bool CPictImageDataFile::ValidFile()
{
    return mWidth >= 1 && mWidth <= kMostPictureSide && mHeight >= 1 && mHeight <= kMostPictureSide;
}

bool CPictImageDataFile::StartRead(CLayerManager*)
{
    return true;
}

int CPictImageDataFile::GetImageCount()
{
    return 1;
}

bool CPictImageDataFile::SetImageCount(int)
{
    return true;
}

PicHandle CPictImageDataFile::GetPICTBlock(long long offset, long long size)
{
    if (offset < 1 || size < kLeastPictureBytes)
        Failure(paramErr, 0);
    // Comparing size first keeps the subtraction from going below zero, and no sum can overflow.
    // In a file of 600 bytes, 88 bytes at offset 512 just fit, while 89 fail because 512 is above
    // 511.
    if (size > GetLength() || offset > GetLength() - size)
        PictFailure(kErrBadImageBlock, kMsgBadPicture);
    OwnedHandle picture(NewHandle(Size(size)));
    FailIfNull(picture.get());
    SetMark(offset, fsFromStart);
    // Locked because ReadSome is given the bare pointer, which must stay valid until the bytes are
    // in.
    HLock(picture.get());
    ReadSome(*picture, size);
    HUnlock(picture.get());
    Rect frame;
    QDGetPictureBounds(reinterpret_cast<PicHandle>(picture.get()), &frame);
    if (frame.right <= frame.left || frame.bottom <= frame.top)
        PictFailure(kErrBadImageBlock, kMsgBadPicture);
    return reinterpret_cast<PicHandle>(picture.release());
}

PicHandle CPictImageDataFile::ReadPicture()
{
    // A file under 523 bytes leaves fewer than the 11 bytes GetPICTBlock asks for, and fails
    // there.
    return GetPICTBlock(kPictHeaderBytes, GetLength() - kPictHeaderBytes);
}

void CPictImageDataFile::GetImageInfo(CFileImageInfo* info, int)
{
    if (!mInfoKnown) {
        CFileImageInfo found;
        AsDamagedPicture([&] {
            const StudiedPicture picture(ReadPicture());
            found.width = mWidth;
            found.height = mHeight;
            found.name = GetName();
            SetImageDepthInfo(&found, (unsigned long)picture.typeCode);
        });
        // Reached only when the study succeeded, so a failed attempt is not remembered and the
        // next call tries again.
        mInfo = found;
        mInfoKnown = true;
    }
    *info = mInfo;
}

void CPictImageDataFile::SetImageInfo(CFileImageInfo*, int)
{
}

void CPictImageDataFile::SetupLayer(CFileImageInfo&, int, CLayer*)
{
}

void CPictImageDataFile::ImageRead(CGWorld* image, int, CFileImageInfo&)
{
    AsDamagedPicture([&] {
        image->Clear();
        const StudiedPicture picture(ReadPicture());
        CGWLocker lock(image, false);
        // The colours have to be in place before the drawing, which is done into the image as it
        // then stands; a picture without a table leaves the image's own.
        if (picture.Colours())
            image->SetColours(picture.Colours(), false);
        image->CopyPicture(picture.Picture(), nullptr);
    });
}

bool CPictImageDataFile::StartWrite(CLayerManager* manager)
{
    mTopLayer = manager ? manager->GetTopLayer() : nullptr;
    std::vector<char> header(size_t(kPictHeaderBytes), 0);
    SetMark(0, fsFromStart);
    WriteSome(header.data(), kPictHeaderBytes);
    return true;
}

void CPictImageDataFile::ImagesWrite(CPtrArray<CLayer>* layers)
{
    if (!layers || layers->GetNumItems() == 0)
        return;
    // The first layer is the fallback; the loop replaces it only if the top layer is among those
    // being saved. Items are numbered from 1.
    CLayer* layer = layers->FirstItem();
    for (long n = 1; n <= layers->GetNumItems(); ++n) {
        if (layers->NthItem(n) == mTopLayer)
            layer = mTopLayer;
    }
    try {
        ImageWrite(layer, 0);
    } catch (const CException& failure) {
        if (failure.error != userCanceledErr)
            throw;
    }
}

void CPictImageDataFile::ImageWrite(CLayer* layer, int)
{
    PicHandle picture = nullptr;
    layer->MakePicture(&picture);
    FailIfNull(picture);
    OwnedHandle owner(reinterpret_cast<Handle>(picture));
    const long long size = GetHandleSize(owner.get());
    HLock(owner.get());
    WriteSome(*owner, size);
    HUnlock(owner.get());
    // Cuts off whatever a longer earlier file would leave behind the new picture.
    SetLength(GetMark());
}

void CPictImageDataFile::ImageWrite(CGWorld*, int, CFileImageInfo&)
{
}
