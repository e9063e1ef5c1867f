/*
 * Reads and writes a series of pictures as numbered resources. Reading counts them in
 * ReadFileHeader, opens the fork in StartRead, and then fetches each picture through
 * GetPICTResource, both to describe it and to draw it. Writing opens the fork in StartWrite, adds
 * one resource for each layer, and finishes with the icon in EndWrite. The current resource file
 * is global to the process, so the methods that change it put the previous one back on every way
 * out, throws included.
 */
#include "CPicsImageDataFile.h"

#include "PictFormatGlobals.h"
#include "StudiedPicture.h"

#include "files/OwnedHandle.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/storage/Resources.h"

namespace {

constexpr ResType kPictureType = 'PICT';
constexpr ResID kFirstPicture = 128;

void FailIfResError()
{
    FailIfOSErr(ResError());
}

} // namespace

CPicsImageDataFile::CPicsImageDataFile(CFileFilter* filter)
    : CImageDataFile(filter, 3)
{
}

void CPicsImageDataFile::ReadFileHeader()
{
    const ResFileRefNum previous = CurResFile();
    ScopeGuard restore([&] { UseResFile(previous); });
    OpenResources(false);
    mPictures = ResourcesAreOpen() ? int(Count1Resources(kPictureType)) : 0;
}

bool CPicsImageDataFile::ValidFile()
{
    return mPictures >= 1 && mPictures <= kMostPicsPictures;
}

bool CPicsImageDataFile::StartRead(CLayerManager*)
{
    const ResFileRefNum previous = CurResFile();
    ScopeGuard restore([&] { UseResFile(previous); });
    OpenResources(true);
    // Forgets the remembered picture, so the next GetImageInfo studies the fork afresh.
    mStudied = -1;
    return ResourcesAreOpen();
}

int CPicsImageDataFile::GetImageCount()
{
    return mPictures;
}

bool CPicsImageDataFile::SetImageCount(int count)
{
    if (count > kMostPicsPictures)
        PictFailure(kErrNoImagesInFile, kMsgPictureCount);
    mPictures = count;
    return true;
}

// Maps a zero-based index to a resource ID, so index 2 is resource 130. The result is null when
// the lookup finds nothing and reports no error.
PicHandle CPicsImageDataFile::GetPICTResource(int index)
{
    if (index < 0 || index >= mPictures)
        PictFailure(kErrNoImagesInFile, kMsgPictureCount);
    const ResFileRefNum previous = CurResFile();
    ScopeGuard restore([&] { UseResFile(previous); });
    UseResFile(mResFile);
    FailIfResError();
    // Only this file's pictures: a number it lacks must not find one of the program's.
    Handle picture = Get1Resource(kPictureType, ResID(kFirstPicture + index));
    FailIfResError();
    if (picture) {
        // Detaching makes the handle an ordinary one, which outlives the fork and which the caller
        // can dispose of without harming the resource map.
        DetachResource(picture);
        FailIfResError();
    }
    return reinterpret_cast<PicHandle>(picture);
}

void CPicsImageDataFile::GetImageInfo(CFileImageInfo* info, int index)
{
    // Only the last picture studied is remembered: asking for 0, 1 and 0 again studies three
    // times.
    if (index != mStudied) {
        const StudiedPicture picture(GetPICTResource(index));
        const Rect& frame = picture.frame;
        if (frame.right - frame.left < 1 || frame.bottom - frame.top < 1)
            PictFailure(kErrBadImageBlock, kMsgBadPicture);
        CFileImageInfo found;
        found.width = frame.right - frame.left;
        found.height = frame.bottom - frame.top;
        SetImageDepthInfo(&found, (unsigned long)picture.typeCode);
        // Stored only after every check has passed, so mInfo and mStudied always describe the same
        // picture.
        mInfo = found;
        mStudied = index;
    }
    *info = mInfo;
}

void CPicsImageDataFile::SetImageInfo(CFileImageInfo*, int)
{
}

void CPicsImageDataFile::SetupLayer(CFileImageInfo&, int, CLayer*)
{
}

void CPicsImageDataFile::ImageRead(CGWorld* image, int index, CFileImageInfo&)
{
    AsDamagedPicture([&] {
        image->Clear();
        // The picture's colour table is not taken: its colours are drawn as they are.
        const StudiedPicture picture(GetPICTResource(index));
        CGWLocker lock(image, false);
        image->CopyPicture(picture.Picture(), nullptr);
    });
}

bool CPicsImageDataFile::StartWrite(CLayerManager*)
{
    const ResFileRefNum previous = CurResFile();
    ScopeGuard restore([&] { UseResFile(previous); });
    OpenResources(true);
    return ResourcesAreOpen();
}

void CPicsImageDataFile::ImageWrite(CLayer* layer, int index)
{
    // The highest index allowed is 499, which becomes resource 627.
    if (index < 0 || index >= kMostPicsPictures)
        PictFailure(kErrNoImagesInFile, kMsgPictureCount);
    PicHandle picture = nullptr;
    layer->MakePicture(&picture);
    FailIfNull(picture);
    // Frees the picture if anything throws before the fork has taken it over.
    OwnedHandle owner(reinterpret_cast<Handle>(picture));
    const ResFileRefNum previous = CurResFile();
    ScopeGuard restore([&] { UseResFile(previous); });
    UseResFile(mResFile);
    FailIfResError();
    static const unsigned char kNoName[1] = { 0 };
    AddResource(owner.get(), kPictureType, ResID(kFirstPicture + index), kNoName);
    // Kept in a variable because a full fork gets its own message, while other errors are passed
    // on unchanged.
    const OSErr added = ResError();
    if (added == eofErr)
        PictFailure(kErrResourceForkFull, kMsgForkFull);
    FailIfOSErr(added);
    owner.release(); // the fork owns it now
    // Writes the fork out after each picture, so a failure shows up at the layer that caused it.
    UpdateResFile(mResFile);
    FailIfResError();
}

void CPicsImageDataFile::ImageWrite(CGWorld*, int, CFileImageInfo&)
{
}

bool CPicsImageDataFile::EndWrite(CLayerManager* manager)
{
    // Without a manager there is no document to draw an icon from, so the fork is left as it is.
    if (!manager)
        return true;
    const ResFileRefNum previous = CurResFile();
    ScopeGuard restore([&] { UseResFile(previous); });
    OpenResources(true);
    CreateIcon(manager, nullptr);
    CloseResources();
    return true;
}
