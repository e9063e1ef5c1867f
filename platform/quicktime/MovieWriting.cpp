/*
 * Builds a new movie in an open data fork, with records for the movie, its tracks and their media
 * on top of a muxer that takes the sample bytes. A caller makes the movie, then its tracks and
 * media, brackets the samples of a media with BeginMediaEdits and EndMediaEdits, and ends with
 * AddMovieResource. A media's running duration is also the start time of its next sample, so
 * samples follow one another without gaps. Errors go into the value that GetMoviesError returns,
 * and calls that answer an OSErr return them as well.
 */
#include "quicktime/Movies.h"

#include "quicktime/Compressors.h"
#include "quicktime/ImageCompression.h"
#include "quicktime/MovieRecords.h"
#include "quicktime/TextSamples.h"

#include "toolbox/base/DateTimeUtils.h"
#include "toolbox/storage/MacMemory.h"

#include <new>

using quicktime::SetMoviesError;

namespace {

// NewMovieFromFile makes no muxer, so a media read from a file fails here even though its stream
// index is valid.
bool Writable(Media media)
{
    return media && media->track && media->track->movie->muxer && media->stream >= 0;
}

// Fixes the stream's format from the first sample's description. Once the muxer has a format, a
// later sample's description is not looked at and may even be null.
OSErr KnowVideoFormat(Media media, SampleDescriptionHandle description)
{
    auto* muxer = media->track->movie->muxer.get();
    if (muxer->HasFormat(media->stream))
        return noErr;
    // The handle is typed as the short SampleDescription, so its real size decides whether the
    // longer ImageDescription may be read from it.
    if (!description || GetHandleSize(reinterpret_cast<Handle>(description)) < Size(sizeof(ImageDescription)))
        return badImageDescription;
    const ImageDescription& image = **reinterpret_cast<ImageDescriptionHandle>(description);
    const quicktime::Compressor* compressor = quicktime::FindCompressor(image.cType, anyCodec);
    if (!compressor)
        return noCodecErr;
    if (image.width < 1 || image.height < 1)
        return badImageDescription;
    // Pixel format and depth both come from the entry chosen here, so they belong together; the
    // description's own depth only selects it.
    const quicktime::CompressorDepth& depth = quicktime::DepthFor(*compressor, image.depth);
    return muxer->SetVideoFormat(
        media->stream, { compressor->codecId, depth.pixelFormat, image.width, image.height, depth.depth });
}

} // namespace

// The record stays in a unique_ptr until the muxer has opened, so a refusal by the muxer frees it
// and leaves the caller's pointer null.
OSErr NewMovieForDataFork(FSIORefNum dataFork, Movie* theMovie)
{
    if (!theMovie)
        return SetMoviesError(paramErr);
    *theMovie = nullptr;
    auto movie = std::make_unique<MovieRecord>();
    movie->fork = dataFork;
    // One clock reading serves both the record and the muxer, so the two hold the same creation
    // time.
    UInt32 now = 0;
    GetDateTime(&now);
    movie->creationTime = now;
    try {
        movie->io = std::make_unique<quicktime::ForkIO>(dataFork, true);
        movie->muxer = std::make_unique<quicktime::MovieMuxer>();
    } catch (const std::bad_alloc&) {
        return SetMoviesError(memFullErr);
    }
    const OSErr err = movie->muxer->Open(*movie->io, now);
    if (err != noErr)
        return SetMoviesError(err);
    *theMovie = movie.release();
    return SetMoviesError(noErr);
}

Track NewMovieTrack(Movie theMovie, Fixed width, Fixed height, short)
{
    // Sizes are 16.16 fixed point: 0x10000 is one pixel, and anything smaller would become 0
    // below.
    if (!theMovie || !theMovie->muxer || width < 0x10000 || height < 0x10000) {
        SetMoviesError(paramErr);
        return nullptr;
    }
    auto track = std::make_unique<TrackRecord>();
    track->movie = theMovie;
    // The fraction is cut off: 0x01408000, which is 320.5, gives 320.
    track->width = int(width >> 16);
    track->height = int(height >> 16);
    theMovie->tracks.push_back(std::move(track));
    SetMoviesError(noErr);
    // The list holds pointers, so this address stays valid when later tracks make the list grow.
    return theMovie->tracks.back().get();
}

Media NewTrackMedia(Track theTrack, OSType mediaType, TimeScale timeScale, Handle, OSType)
{
    // A track takes one media. Tracks read from a file already have theirs, so this test also
    // keeps movies without a muxer away from AddSlot.
    if (!theTrack || theTrack->media || timeScale < 1) {
        SetMoviesError(paramErr);
        return nullptr;
    }
    if (mediaType != VideoMediaType && mediaType != TextMediaType) {
        SetMoviesError(noMediaHandler);
        return nullptr;
    }
    const int stream = theTrack->movie->muxer->AddSlot(timeScale);
    if (stream < 0) {
        SetMoviesError(invalidMovie); // tracks come before the first frame
        return nullptr;
    }
    theTrack->media = std::make_unique<MediaRecord>();
    MediaRecord& media = *theTrack->media;
    media.track = theTrack;
    media.type = mediaType;
    media.timeScale = timeScale;
    media.stream = stream;
    SetMoviesError(noErr);
    return &media;
}

OSErr BeginMediaEdits(Media theMedia)
{
    if (!Writable(theMedia))
        return SetMoviesError(invalidMedia);
    theMedia->editing = true;
    return SetMoviesError(noErr);
}

// A duration of 0 can stand for "no samples" because both calls that add samples refuse a duration
// below 1.
OSErr EndMediaEdits(Media theMedia)
{
    if (!Writable(theMedia))
        return SetMoviesError(invalidMedia);
    theMedia->editing = false;
    // A media that got no samples has no track in the file.
    if (theMedia->duration == 0)
        theMedia->track->movie->muxer->Drop(theMedia->stream);
    return SetMoviesError(noErr);
}

// Stores nothing and only checks the request. The duration must equal the media's total, so the
// call belongs after the last sample: ten samples of 60 need 600.
OSErr InsertMediaIntoTrack(
    Track theTrack, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration, Fixed mediaRate)
{
    // The whole media at its own time and speed is the one edit a written movie has.
    if (!theTrack || !theTrack->media || trackStart != 0 || mediaTime != 0 || mediaRate != 0x10000
        || mediaDuration != TimeValue(theTrack->media->duration))
        return SetMoviesError(paramErr);
    return SetMoviesError(noErr);
}

OSErr AddMediaSample(Media theMedia, Handle dataIn, long inOffset, unsigned long size, TimeValue durationPerSample,
    SampleDescriptionHandle sampleDescriptionH, long numberOfSamples, short, TimeValue* sampleTime)
{
    if (!Writable(theMedia) || !theMedia->editing || theMedia->type != VideoMediaType)
        return SetMoviesError(invalidMedia);
    if (!dataIn || inOffset < 0 || numberOfSamples != 1 || Size(inOffset + size) > GetHandleSize(dataIn))
        return SetMoviesError(paramErr);
    if (durationPerSample < 1)
        return SetMoviesError(invalidDuration);
    // The format comes first, so that the stream is described before its first sample is written.
    OSErr err = KnowVideoFormat(theMedia, sampleDescriptionH);
    if (err == noErr)
        err = theMedia->track->movie->muxer->WriteSample(
            theMedia->stream, *dataIn + inOffset, size, theMedia->duration, durationPerSample);
    if (err != noErr)
        return SetMoviesError(err);
    if (sampleTime)
        *sampleTime = TimeValue(theMedia->duration);
    // Moves on only after a successful write, so a refused sample leaves no gap. Three samples of
    // 100 start at 0, 100 and 200 and leave a duration of 300.
    theMedia->duration += durationPerSample;
    return SetMoviesError(noErr);
}

// The media record doubles as its handler, so text samples advance the same duration that
// EndMediaEdits checks.
MediaHandler GetMediaHandler(Media theMedia)
{
    return theMedia;
}

ComponentResult TextMediaAddTextSample(MediaHandler mh, Ptr text, unsigned long size, short fontNumber, short fontSize,
    Style textFace, RGBColor* textColor, RGBColor* backColor, short textJustification, Rect* textBox, long displayFlags,
    TimeValue, short, short, RGBColor*, TimeValue duration, TimeValue* sampleTime)
{
    if (!Writable(mh) || !mh->editing || mh->type != TextMediaType)
        return SetMoviesError(invalidMedia);
    // Null text is accepted with a size of 0, but the box is required because the style copies it.
    if ((!text && size) || !textBox)
        return SetMoviesError(paramErr);
    if (duration < 1)
        return SetMoviesError(invalidDuration);
    // Null colours fall back to black text on a white background.
    const quicktime::TextStyle style
        = { displayFlags, textJustification, backColor ? *backColor : RGBColor { 0xFFFF, 0xFFFF, 0xFFFF }, *textBox,
              fontNumber, fontSize, textFace, textColor ? *textColor : RGBColor { 0, 0, 0 } };
    auto* muxer = mh->track->movie->muxer.get();
    OSErr err = noErr;
    // The first sample's style describes the whole stream; later samples still pass their own
    // style to TextSample.
    if (!muxer->HasFormat(mh->stream))
        err = muxer->SetTextFormat(mh->stream, mh->track->width, mh->track->height, quicktime::TextDescription(style));
    if (err == noErr) {
        const std::vector<UInt8> sample = quicktime::TextSample(std::string_view(text ? text : "", size), style);
        err = muxer->WriteSample(mh->stream, sample.data(), sample.size(), mh->duration, duration);
    }
    if (err != noErr)
        return SetMoviesError(err);
    if (sampleTime)
        *sampleTime = TimeValue(mh->duration);
    mh->duration += duration;
    return SetMoviesError(noErr);
}

OSErr AddMovieResource(Movie theMovie, short resRefNum, short* resId, ConstStr255Param)
{
    // The reference must be the fork the movie was made with. A resource ID may be left out; if
    // given, it is checked but not written.
    if (!theMovie || !theMovie->muxer || resRefNum != theMovie->fork || (resId && *resId != movieInDataForkResID))
        return SetMoviesError(paramErr);
    // The record outlives this call and still has to go to DisposeMovie.
    return SetMoviesError(theMovie->muxer->Finish());
}
