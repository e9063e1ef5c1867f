/*
 * Presents the frames of a movie's first video track as the images of a read-only data file. Open
 * loads the movie and works out once what the frames share: size, pixel layout, time scale and
 * creation time. The calls that take an index then turn it into a media time, by which a frame is
 * drawn or its layer stamped. They need the movie that Open left, and Close gives up the movie
 * before its file.
 */
#include "CQTLoadDataFile.h"

#include "MovieFormatGlobals.h"

#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "plugin-host/CPlugLoader.h"
#include "quicktime/ImageCompression.h"
#include "toolbox/storage/MacMemory.h"

#include <memory>

namespace {

// depth counts the bits of a whole pixel, not of one sample: 16 goes with three samples, 32 with
// four.
struct DepthLayout {
    long samples;
    long depth;
    bool grey;
};

// Depth 40 gives one grey sample of 40 - 32 = 8 bits. A depth not listed is treated as 32-bit
// colour.
DepthLayout LayoutOf(short depth)
{
    switch (depth) {
    case 1:
    case 2:
    case 4:
    case 8:
        return { 1, depth, false };
    case 16:
        return { 3, 16, false };
    case 24:
    case 32:
        return { 4, 32, false }; // 24-bit colour lies in 32-bit pixels, as QuickDraw keeps it
    case 34:
    case 36:
    case 40:
        return { 1, depth - 32, true };
    default:
        return { 4, 32, false };
    }
}

} // namespace

CQTLoadDataFile::CQTLoadDataFile(CFileFilter* filter)
    : CImageDataFile(filter, 3)
{
}

CQTLoadDataFile::~CQTLoadDataFile()
{
    DisposeMovie(mMovie);
}

short CQTLoadDataFile::Open(signed char permission)
{
    DisposeMovie(mMovie);
    mMovie = nullptr;
    // The reference stays 0 until the file is open, so a failure before that leaves Close no file
    // to close.
    mForkRef = 0;
    try {
        const FSSpec spec = mSpec.GetResolvedFSSpec(true);
        short reference = 0;
        FailIfOSErr(OpenMovieFile(&spec, &reference, permission));
        // Stored before OpenMovie runs, so that Close can close the file if loading the movie
        // fails.
        mForkRef = reference;
        OpenMovie();
    } catch (...) {
        Close();
        throw;
    }
    return mForkRef;
}

void CQTLoadDataFile::OpenMovie()
{
    FailIfOSErr(NewMovieFromFile(&mMovie, short(mForkRef), nullptr, nullptr, 0, nullptr));
    Rect box;
    GetMovieBox(mMovie, &box);
    mTemplate = CFileImageInfo();
    // The box need not start at 0, so the size is the difference of its edges. A box from -10 to
    // 32767 is 32777 wide, which the check below refuses.
    mTemplate.width = long(box.right) - box.left;
    mTemplate.height = long(box.bottom) - box.top;
    FindVideoTrack(mMovie, &mVideoMedia, &mVideoTrack);
    if (!mVideoMedia)
        MovieFailure(kMsgNoVideo);
    mCreationTime = GetMovieCreationTime(mMovie);
    mTimeScale = GetMediaTimeScale(mVideoMedia);
    // A frame size or time scale from the file that nothing could be made of is refused here, before anything
    // divides by it or allocates for it.
    if (mTimeScale < 1 || mTemplate.width < 1 || mTemplate.height < 1 || mTemplate.width > kMostFrameSide
        || mTemplate.height > kMostFrameSide)
        MovieFailure(kMsgBadGeometry);
    // With the movie on the media's time scale, DrawFrame can pass a media time to the movie
    // without converting it.
    SetMovieTimeScale(mMovie, mTimeScale);
    mFrames = GetMediaSampleCount(mVideoMedia);
    DescribeFrames();
}

void CQTLoadDataFile::DescribeFrames()
{
    // The handle starts empty and the toolbox sizes it to the description; the size is checked
    // before the depth is read. The first description's layout is used for all frames.
    std::unique_ptr<std::remove_pointer_t<Handle>, decltype(&DisposeHandle)> description(NewHandle(0), &DisposeHandle);
    FailIfNull(description.get());
    GetMediaSampleDescription(mVideoMedia, 1, reinterpret_cast<SampleDescriptionHandle>(description.get()));
    FailIfOSErr(GetMoviesError());
    if (GetHandleSize(description.get()) < Size(sizeof(ImageDescription)))
        Failure(badImageDescription, 0);
    const short depth = reinterpret_cast<ImageDescription*>(*description)->depth;
    const DepthLayout layout = LayoutOf(depth);
    mTemplate.samples = layout.samples;
    mTemplate.depth = layout.depth;
    mTemplate.grey = layout.grey;
}

void CQTLoadDataFile::FindVideoTrack(Movie movie, Media* media, Track* track)
{
    *media = nullptr;
    *track = nullptr;
    const long count = GetMovieTrackCount(movie);
    for (long n = 1; n <= count; ++n) {
        Track candidate = GetMovieIndTrack(movie, n);
        Media candidateMedia = GetTrackMedia(candidate);
        if (!candidateMedia)
            continue;
        OSType type = 0;
        GetMediaHandlerDescription(candidateMedia, &type, nullptr, nullptr);
        if (type == VideoMediaType) {
            *media = candidateMedia;
            *track = candidate;
            return;
        }
    }
}

void CQTLoadDataFile::Close()
{
    DisposeMovie(mMovie);
    mMovie = nullptr;
    mVideoMedia = nullptr;
    mVideoTrack = nullptr;
    CloseResources();
    if (mForkRef > 0) {
        const short reference = short(mForkRef);
        // Cleared before the call, so that a close that fails is not tried again on the same
        // reference.
        mForkRef = 0;
        FailIfOSErr(CloseMovieFile(reference));
    }
}

bool CQTLoadDataFile::ValidFile()
{
    return mMovie != nullptr;
}

int CQTLoadDataFile::GetImageCount()
{
    return int(mFrames);
}

void CQTLoadDataFile::GetImageInfo(CFileImageInfo* info, int index)
{
    *info = mTemplate;
    CPlugLoader loader(gModule);
    CBetterString name;
    name.LoadIndString(short(gRB + kMovieNamesList), kNameFrame);
    // Frames are numbered from 1 in their names, so index 0 gets the list's text followed by 1.
    name += long(index + 1);
    info->name = name;
}

void CQTLoadDataFile::SetImageInfo(CFileImageInfo*, int)
{
}

int CQTLoadDataFile::GetSizes(int* width, int* height)
{
    *width = int(mTemplate.width);
    *height = int(mTemplate.height);
    return 1;
}

TimeValue CQTLoadDataFile::MediaTimeOf(int index)
{
    TimeValue time = 0;
    // Sample numbers start at 1, so image index 0 is sample 1.
    SampleNumToMediaTime(mVideoMedia, index + 1, &time, nullptr);
    FailIfOSErr(GetMoviesError());
    return time;
}

void CQTLoadDataFile::ImageRead(CGWorld* image, int index, CFileImageInfo&)
{
    if (!mVideoMedia)
        MovieFailure(kMsgNoVideo);
    if (image->GetDepth() == 32 || image->GetDepth() == 16) {
        DrawFrame(image, MediaTimeOf(index));
        return;
    }
    PicHandle picture = GetTrackPict(mVideoTrack, MediaTimeOf(index));
    if (!picture)
        Failure(memFullErr, 0);
    // The picture is the caller's to dispose, and the owner does so even when the copying throws.
    std::unique_ptr<Picture*, decltype(&KillPicture)> owner(picture, &KillPicture);
    CGWLocker lock(image, false);
    image->CopyPicture(picture, nullptr);
}

void CQTLoadDataFile::DrawFrame(CGWorld* image, TimeValue time)
{
    CGWLocker lock(image, false);
    SetMovieGWorld(mMovie, image->GetGWorldPort(), nullptr);
    SetMovieTimeValue(mMovie, time);
    // Marks the movie as needing a redraw, so that MoviesTask draws the frame even if the movie
    // already stood at this time.
    UpdateMovie(mMovie);
    MoviesTask(mMovie, 0);
    // The error is fetched before the movie is detached, because GetMoviesError reports on the
    // latest toolbox call. The movie is detached in either case and keeps no reference to the
    // caller's image.
    const OSErr err = GetMoviesError();
    SetMovieGWorld(mMovie, nullptr, nullptr);
    if (err != noErr)
        Failure(memFullErr, 0);
}

void CQTLoadDataFile::SetupLayer(CFileImageInfo&, int index, CLayer* layer)
{
    const SInt64 time = MediaTimeOf(index);
    // The creation time is in seconds, the stamp in microseconds. Time 60 at scale 600 adds 60 *
    // 1000000 / 600 = 100000, a tenth of a second. The 64-bit time keeps the product from
    // overflowing.
    const SInt64 stamp = SInt64(mCreationTime) * 1000000 + time * 1000000 / mTimeScale;
    layer->GetTimeStamp()->SetMicroseconds(stamp);
}

void CQTLoadDataFile::ImageWrite(CGWorld*, int, CFileImageInfo&)
{
    Failure(paramErr, 0);
}

bool CQTLoadDataFile::CanOpenForWrite()
{
    return false;
}
