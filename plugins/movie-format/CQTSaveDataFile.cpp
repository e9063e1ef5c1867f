/*
 * Builds a movie in the temporary file of a safe save. OpenSafe creates the movie, StartWrite its
 * video track, ImagesWrite the optional text track before the frames, and EndWrite joins the media
 * to the track and writes the movie resource. For each frame, the layer overload of ImageWrite
 * leaves the duration and scale bar in members, where the image overload finds them. mFinished
 * tells CloseSafe whether the file may replace the old one.
 */
#include "CQTSaveDataFile.h"

#include "MovieFormatGlobals.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CScaleBarOverlay.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CImageView.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "quicktime/ImageCompression.h"

#include <algorithm>
#include <memory>

namespace {

constexpr TimeScale kMovieTimeScale = 600;
// A tenth of a second at 600 units a second. It serves where no usable next time stamp exists.
constexpr TimeValue kLastFrameDuration = 60;
constexpr UInt32 kRelativeTimeFormat = 0x2000;
constexpr short kTextFont = 3;
constexpr short kTextSize = 9;
constexpr long kTextDisplayFlags = dfClipToTextBox | dfShrinkTextBoxToFit;
constexpr short kFlushLeft = -2;
constexpr Fixed kRateOne = 0x10000;

using OwnedHandle = std::unique_ptr<std::remove_pointer_t<Handle>, decltype(&DisposeHandle)>;

// Media samples of no length cannot be stored: a frame lasts one unit at the least.
TimeValue Storable(TimeValue duration)
{
    // Two layers with the same time stamp give 0, which is stored as 1, a 600th of a second.
    return std::max<TimeValue>(duration, 1);
}

} // namespace

// The preferences are read once here, so a later change in the dialog does not reach this file.
// StartWrite fails if there was no memory for them.
CQTSaveDataFile::CQTSaveDataFile(CFileFilter* filter)
    : CImageDataFile(filter, 3)
    , mPrefs(GetMoviePrefs())
{
}

CQTSaveDataFile::~CQTSaveDataFile()
{
    DisposeOfMovie();
    if (mPrefs)
        DisposeHandle(reinterpret_cast<Handle>(mPrefs));
}

// The track and the media belong to the movie, so their references are dropped along with it.
void CQTSaveDataFile::DisposeOfMovie()
{
    DisposeMovie(mMovie);
    mMovie = nullptr;
    mVideoMedia = nullptr;
    mVideoTrack = nullptr;
}

void CQTSaveDataFile::OpenSafe()
{
    if (IsSafe())
        return;
    CImageDataFile::OpenSafe();
    // Cleared for each new movie, so that an earlier success cannot let an unfinished one through
    // CloseSafe.
    mFinished = false;
    const OSErr err = NewMovieForDataFork(mForkRef, &mMovie);
    if (err != noErr) {
        CleanUpSafeSaveOnException();
        Failure(err, 0);
    }
}

void CQTSaveDataFile::CloseSafe()
{
    if (!IsSafe())
        return;
    // The movie is given up first, before the file it was made in is either swapped in or thrown
    // away.
    DisposeOfMovie();
    if (!mFinished) {
        CleanUpSafeSaveOnException();
        return;
    }
    CImageDataFile::CloseSafe();
}

bool CQTSaveDataFile::StartWrite(CLayerManager* manager)
{
    CImageDataFile::StartWrite(manager);
    if (!mMovie || !mPrefs)
        Failure(memFullErr, 0);
    mManager = manager;
    Rect frame = { 0, 0, 0, 0 };
    if (manager && manager->GetPanorama())
        manager->GetPanorama()->GetImageSrcFrame(&frame);
    // Width and height are maximised separately: layers of 100 by 200 and 150 by 120 give a frame
    // of 150 by 200.
    if (frame.right < 1 || frame.bottom < 1) {
        // Without a panorama the movie takes the largest layer's size.
        for (long n = 1; manager && n <= manager->CountLayers(); ++n) {
            Rect bounds;
            manager->GetNthLayer(n)->GetLayerBounds(&bounds);
            frame.right = std::max<short>(frame.right, bounds.right);
            frame.bottom = std::max<short>(frame.bottom, bounds.bottom);
        }
    }
    // Track sizes are 16.16 fixed-point numbers, hence the shift: 640 becomes 640 * 65536.
    mVideoTrack = NewMovieTrack(mMovie, Fixed(frame.right) << 16, Fixed(frame.bottom) << 16, 0);
    FailIfOSErr(GetMoviesError());
    mVideoMedia = NewTrackMedia(mVideoTrack, VideoMediaType, kMovieTimeScale, nullptr, 0);
    FailIfOSErr(GetMoviesError());
    // The media must be open for edits before AddFrame can add samples; EndWrite ends the edits.
    FailIfOSErr(BeginMediaEdits(mVideoMedia));
    mDuration = kLastFrameDuration;
    mLayers = nullptr;
    return true;
}

// A nonzero duration in the record applies to every frame: 0.1 gives 0.1 * 600 = 60. With 0, the
// gap to the next layer counts: stamps 500000 microseconds apart give 300, and a factor of 2 makes
// that 600, so a larger factor plays slower.
TimeValue CQTSaveDataFile::CalculateDuration(CLayer* layer, int index)
{
    const tQTMFilter_PrefsRec& prefs = **mPrefs;
    if (prefs.duration != 0)
        return TimeValue(prefs.duration * kMovieTimeScale);
    if (!mLayers)
        return 0;
    TimeValue duration = kLastFrameDuration;
    // index counts from 0 and NthItem from 1, so index + 2 is the layer after this one. The last
    // layer has none and keeps the default of 60.
    if (CLayer* next = mLayers->NthItem(index + 2)) {
        SInt64 from = 0;
        SInt64 to = 0;
        layer->GetTimeStamp()->GetMicroseconds(&from);
        next->GetTimeStamp()->GetMicroseconds(&to);
        const SInt64 dt = to - from;
        // A next layer stamped earlier than this one would give a negative duration, so the
        // default stays. Long gaps are capped at the largest 32-bit value.
        if (dt >= 0)
            duration = TimeValue(std::min<SInt64>(dt * kMovieTimeScale / 1000000, 0x7FFFFFFF));
    }
    return TimeValue(duration * prefs.factor);
}

void CQTSaveDataFile::WriteTextTrack()
{
    CLayer* first = mLayers->FirstItem();
    Rect box;
    first->GetLayerBounds(&box);
    InsetRect(&box, 2, 2);
    // The text goes into a strip 12 high at the bottom of the first layer. For a layer 640 wide
    // and 480 high the inset box ends at 638 and 478, and its top moves to 466.
    box.top = short(box.bottom - 12);
    Track track = NewMovieTrack(mMovie, Fixed(box.right) << 16, Fixed(box.bottom) << 16, 0);
    FailIfOSErr(GetMoviesError());
    Media media = NewTrackMedia(track, TextMediaType, kMovieTimeScale, nullptr, 0);
    FailIfOSErr(GetMoviesError());
    FailIfOSErr(BeginMediaEdits(media));
    MediaHandler handler = GetMediaHandler(media);
    for (long n = 1; n <= mLayers->GetNumItems(); ++n) {
        CLayer* layer = mLayers->NthItem(n);
        // The same calculation as for the video frames, so that each text lasts as long as its
        // frame.
        mDuration = CalculateDuration(layer, int(n - 1));
        CLayer* base = layer->GetManager() ? layer->GetManager()->GetTimeBaseLayer() : nullptr;
        if (!base)
            continue;
        CBetterString text;
        layer->GetTimeStamp()->GetRelTimeString(text, *base->GetTimeStamp(), kRelativeTimeFormat);
        std::string bytes(text.View());
        FailIfOSErr(OSErr(TextMediaAddTextSample(handler, bytes.data(), bytes.size(), kTextFont, kTextSize, normal,
            nullptr, nullptr, kFlushLeft, &box, kTextDisplayFlags, 0, 0, 0, nullptr, Storable(mDuration), nullptr)));
    }
    FailIfOSErr(EndMediaEdits(media));
    FailIfOSErr(InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), kRateOne));
}

void CQTSaveDataFile::ImagesWrite(CPtrArray<CLayer>* layers)
{
    // Set before any writing, since CalculateDuration finds the next layer's time stamp through
    // it, for the texts as for the frames.
    mLayers = layers;
    if (layers && layers->GetNumItems() > 0 && mPrefs && (**mPrefs).textTrack)
        WriteTextTrack();
    CImageDataFile::ImagesWrite(layers);
}

void CQTSaveDataFile::ImageWrite(CLayer* layer, int index)
{
    if (!layer)
        return;
    mDuration = CalculateDuration(layer, index);
    CBenchMainDocument* document = CBenchMainDocument::Of(layer->GetManager());
    mScaleBar = document ? document->GetScaleBar() : nullptr;
    CImageDataFile::ImageWrite(layer, index);
}

void CQTSaveDataFile::ImageWrite(CGWorld* image, int, CFileImageInfo&)
{
    if (!mVideoMedia)
        MovieFailure(kMsgNoVideo);
    Rect bounds;
    image->GetSize(&bounds);
    // A 32-bit image with no scale bar to draw over it is compressed as it is.
    std::unique_ptr<CGWorld> copy;
    if (image->GetDepth() != 32 || (mScaleBar && mScaleBar->IsShown()))
        copy = DrawnFrame(image, bounds);
    CGWorld* frame = copy ? copy.get() : image;
    // The lock lasts until AddFrame returns, because the compressor reads the pixels directly.
    CGWLocker lock(frame, false);
    AddFrame(frame->GetPixMap(false), bounds);
}

std::unique_ptr<CGWorld> CQTSaveDataFile::DrawnFrame(CGWorld* image, const Rect& bounds)
{
    auto copy = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    CGWLocker drawing(copy.get(), true);
    image->CopyOut(copy.get(), &bounds, &bounds, srcCopy, nullptr);
    if (mScaleBar && mScaleBar->IsShown()) {
        mScaleBar->ScaleForZoom(false);
        mScaleBar->DrawInArea(bounds);
        mScaleBar->ScaleForZoom(true);
    }
    return copy;
}

void CQTSaveDataFile::AddFrame(PixMapHandle pixels, const Rect& bounds)
{
    const tQTMFilter_PrefsRec& prefs = **mPrefs;
    long most = 0;
    // This is the upper limit for the compressed size, not the size the frame will have.
    FailIfOSErr(GetMaxCompressionSize(pixels, &bounds, prefs.depth, prefs.quality, prefs.type, prefs.component, &most));
    // One buffer for every frame of the movie, grown when a frame needs more.
    if (!mBuffer || GetHandleSize(mBuffer.get()) < most)
        mBuffer.reset(NewHandle(most));
    if (!mBuffer)
        Failure(memFullErr, 0);
    OwnedHandle description(NewHandleClear(sizeof(ImageDescription)), &DisposeHandle);
    FailIfNull(description.get());
    // FCompressImage writes through a plain pointer, so the handle must not move meanwhile. The
    // error is checked only after the unlock, so a failure does not leave the buffer locked.
    HLock(mBuffer.get());
    const OSErr compressed = FCompressImage(pixels, &bounds, prefs.depth, prefs.quality, prefs.type, prefs.component,
        nullptr, most, 0, nullptr, nullptr, reinterpret_cast<ImageDescriptionHandle>(description.get()), *mBuffer);
    HUnlock(mBuffer.get());
    FailIfOSErr(compressed);
    // The compressor records the bytes it really produced in the description; only these go into
    // the media, not the whole buffer.
    const long size = (*reinterpret_cast<ImageDescriptionHandle>(description.get()))->dataSize;
    FailIfOSErr(AddMediaSample(mVideoMedia, mBuffer.get(), 0, (unsigned long)size, Storable(mDuration),
        reinterpret_cast<SampleDescriptionHandle>(description.get()), 1, 0, nullptr));
}

bool CQTSaveDataFile::EndWrite(CLayerManager* manager)
{
    if (!mVideoMedia)
        MovieFailure(kMsgNoVideo);
    // The edits must end before the media is inserted into the track, and the insertion must come
    // before the movie resource that describes it is written.
    FailIfOSErr(EndMediaEdits(mVideoMedia));
    FailIfOSErr(InsertMediaIntoTrack(mVideoTrack, 0, 0, GetMediaDuration(mVideoMedia), kRateOne));
    short resource = movieInDataForkResID;
    FailIfOSErr(AddMovieResource(mMovie, short(mForkRef), &resource, nullptr));
    // Reached only when each step above succeeded; after a failure CloseSafe discards the
    // temporary file.
    mFinished = true;
    return CImageDataFile::EndWrite(manager);
}

int CQTSaveDataFile::GetImageCount()
{
    // This class only writes, so it offers no images to read.
    return 0;
}

void CQTSaveDataFile::ImageRead(CGWorld*, int, CFileImageInfo&)
{
    Failure(paramErr, 0);
}

void CQTSaveDataFile::SetImageInfo(CFileImageInfo*, int)
{
}

void CQTSaveDataFile::GetImageInfo(CFileImageInfo*, int)
{
}

bool CQTSaveDataFile::CanOpenForRead()
{
    return false;
}
