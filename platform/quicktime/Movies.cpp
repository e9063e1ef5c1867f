/*
 * Opens QuickTime movies through FFmpeg's demuxer, answers questions about their tracks, media and
 * samples, and draws single video frames. NewMovieFromFile fills the records and sample tables in
 * one go, and the query calls then just read them. For a frame, SampleAt turns a time into a
 * sample and makes the track's decoder on first use; MoviesTask draws the result into the movie's
 * port, while GetTrackPict returns it as a picture. The last error sits in one variable that the
 * writing calls set too.
 */
#include "quicktime/Movies.h"

#include "quicktime/ImageCompression.h"
#include "quicktime/MovieRecords.h"
#include "quicktime/SampleTable.h"
#include "quicktime/TrackHeaders.h"

#include "toolbox/storage/MacMemory.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Shared by all movies, and left alone by simple queries such as GetMovieTrackCount, so a value
// can stem from an earlier call. Reading it does not clear it.
OSErr gMoviesError = noErr;

} // namespace

// Hands the error back so that a caller can record and return it in one statement.
OSErr quicktime::SetMoviesError(OSErr err)
{
    gMoviesError = err;
    return err;
}

namespace {

// Seconds from 1 January 1904 to 1 January 1970.
constexpr long long kMacToUnixSeconds = 2082844800LL;

OSErr Answer(OSErr err)
{
    return quicktime::SetMoviesError(err);
}

// Gives 0 when the date is missing, cannot be parsed or does not fit the unsigned 32-bit count of
// Mac seconds.
unsigned long CreationTimeOf(AVFormatContext* format)
{
    const AVDictionaryEntry* entry = av_dict_get(format->metadata, "creation_time", nullptr, 0);
    if (!entry)
        return 0;
    // Zeroed first because strptime sets just the fields its format names. Whatever follows the
    // seconds in the text is ignored.
    std::tm parts {};
    if (!strptime(entry->value, "%Y-%m-%dT%H:%M:%S", &parts))
        return 0;
    // timegm reads the parts as UTC, whatever the local time zone. One day after the Unix epoch
    // gives 86400 + 2082844800 = 2082931200.
    const long long seconds = (long long)timegm(&parts) + kMacToUnixSeconds;
    return seconds > 0 && seconds <= 0xFFFFFFFFLL ? (unsigned long)seconds : 0;
}

OSType MediaTypeOf(const AVStream* stream)
{
    // A stream of another kind still becomes a track, of type 'data', so track numbers keep
    // matching stream numbers.
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return VideoMediaType;
    case AVMEDIA_TYPE_AUDIO:
        return SoundMediaType;
    case AVMEDIA_TYPE_SUBTITLE:
        return TextMediaType;
    default:
        return 'data';
    }
}

// The QuickTime depth of a video stream's sample description as the demuxer left it (the grey bit included).
short DepthOf(const AVCodecParameters* parameters)
{
    const int depth = parameters->bits_per_coded_sample;
    // Depths run up to 40 because QuickTime marks grey by adding 32 to the bits: 8-bit grey is 40.
    // Anything outside the range counts as 24.
    return depth > 0 && depth <= 40 ? short(depth) : 24;
}

// Rebuilds an ImageDescription from the stream's parameters and returns it as raw bytes, which
// GetMediaSampleDescription later copies into the caller's handle.
std::vector<char> VideoDescription(const AVStream* stream, int width, int height, short fileDepth)
{
    const AVCodecParameters* parameters = stream->codecpar;
    ImageDescription description {};
    description.idSize = sizeof description;
    // FFmpeg keeps the first character of the code in the lowest byte, an OSType in the highest,
    // so the bytes are reversed: 0x20656C72 becomes 0x726C6520, 'rle '.
    description.cType = parameters->codec_tag
        ? OSType((parameters->codec_tag & 0xFF) << 24 | (parameters->codec_tag >> 8 & 0xFF) << 16
            | (parameters->codec_tag >> 16 & 0xFF) << 8 | parameters->codec_tag >> 24)
        : 0;
    description.dataRefIndex = 1;
    description.width = SInt16(std::clamp(width, 0, 32767));
    description.height = SInt16(std::clamp(height, 0, 32767));
    // 72 dots per inch as 16.16 fixed point.
    description.hRes = description.vRes = 72 << 16;
    description.frameCount = 1;
    // The depth from the file's own header wins; the demuxer's figure is used when that is 0.
    description.depth = fileDepth > 0 ? fileDepth : DepthOf(parameters);
    description.clutID = -1;
    const auto* bytes = reinterpret_cast<const char*>(&description);
    return std::vector<char>(bytes, bytes + sizeof description);
}

void ReadSamples(AVFormatContext* format, int stream, MediaRecord& media)
{
    media.samples = quicktime::ReadSampleTable(format, stream);
    const long long end = format->streams[stream]->duration;
    // The samples are sorted by time, so the last one starts latest and the duration never ends
    // before it. If the stream says 500 and the last sample starts at 520, the duration is 520 and
    // that sample lasts 0.
    media.duration = media.samples.empty() ? 0 : std::max(end != AV_NOPTS_VALUE ? end : 0, media.samples.back().time);
}

// Needs movie.format set already. The index is kept as the media's stream number, by which the
// decoder later finds its stream.
std::unique_ptr<TrackRecord> ReadTrack(MovieRecord& movie, int index, const quicktime::TrackHeader& header)
{
    AVStream* stream = movie.format->streams[index];
    auto track = std::make_unique<TrackRecord>();
    track->movie = &movie;
    track->media = std::make_unique<MediaRecord>();
    MediaRecord& media = *track->media;
    media.track = track.get();
    media.type = MediaTypeOf(stream);
    media.stream = index;
    // Only a time base of the form 1/n has a whole time scale: 1/600 gives 600, while 1001/30000
    // gives 0.
    media.timeScale = stream->time_base.num == 1 && stream->time_base.den <= 0x7FFFFFFF ? stream->time_base.den : 0;
    // A time scale the file gives as 0 stays 0 for the caller to refuse, not the 1 the demuxer makes of it.
    if (header.timeScale == 0)
        media.timeScale = 0;
    if (media.type == VideoMediaType) {
        // The codec's size comes first; the header's fills in where the codec gives none.
        track->width = stream->codecpar->width > 0 ? stream->codecpar->width : header.width;
        track->height = stream->codecpar->height > 0 ? stream->codecpar->height : header.height;
        media.description = VideoDescription(stream, track->width, track->height, header.depth);
    }
    ReadSamples(movie.format, index, media);
    return track;
}

} // namespace

// The body runs before the members are destroyed, so the movie's io still exists while FFmpeg
// closes the context that reads through it.
MovieRecord::~MovieRecord()
{
    tracks.clear(); // decoders go before the demuxer
    if (format)
        avformat_close_input(&format);
}

OSErr EnterMovies()
{
    // This level holds for FFmpeg in the whole process, so failures show up just as error codes.
    av_log_set_level(AV_LOG_QUIET);
    return Answer(noErr);
}

void ExitMovies()
{
}

OSErr GetMoviesError()
{
    return gMoviesError;
}

OSErr OpenMovieFile(const FSSpec* fileSpec, short* resRefNum, SInt8 permission)
{
    if (!fileSpec || !resRefNum)
        return Answer(paramErr);
    // A local reference keeps the caller's variable untouched when opening fails.
    FSIORefNum fork = 0;
    const OSErr err = FSpOpenDF(fileSpec, permission, &fork);
    if (err == noErr)
        *resRefNum = fork;
    return Answer(err);
}

OSErr CloseMovieFile(short resRefNum)
{
    return Answer(FSCloseFork(resRefNum));
}

OSErr NewMovieFromFile(Movie* theMovie, short resRefNum, short*, StringPtr, short, Boolean* dataRefWasChanged)
{
    if (!theMovie)
        return Answer(paramErr);
    *theMovie = nullptr;
    if (dataRefWasChanged)
        *dataRefWasChanged = false;
    auto movie = std::make_unique<MovieRecord>();
    movie->fork = resRefNum;
    try {
        movie->io = std::make_unique<quicktime::ForkIO>(resRefNum, false);
    } catch (const std::bad_alloc&) {
        return Answer(memFullErr);
    }
    // The context stays in a local variable until it is open: a failed open frees it, and the
    // record's destructor must not close it again.
    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        return Answer(memFullErr);
    format->pb = movie->io->Context();
    // Tells FFmpeg that the I/O context is the caller's, so closing the format leaves it to the
    // movie's ForkIO.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Naming the demuxer skips format detection, so other kinds of file are refused rather than
    // opened by another demuxer.
    const AVInputFormat* mov = av_find_input_format("mov");
    // An error from the fork itself is reported before the general invalidMovie, so a failed read
    // is not taken for a bad file.
    if (avformat_open_input(&format, nullptr, mov, nullptr) < 0) // frees the context on failure
        return Answer(movie->io->Error() != noErr ? movie->io->Error() : OSErr(invalidMovie));
    // The movie atom tells everything the frames need; probing them would also spend the palette that the
    // demuxer hands out with the first packet only.
    movie->format = format;
    movie->creationTime = CreationTimeOf(format);
    // The demuxer makes one stream a track, in the file's order.
    const std::vector<quicktime::TrackHeader> headers = quicktime::TrackHeaders(resRefNum);
    // Headers are matched to streams by position; a stream beyond the last header gets a default
    // one.
    for (unsigned n = 0; n < format->nb_streams; ++n)
        movie->tracks.push_back(ReadTrack(*movie, int(n), n < headers.size() ? headers[n] : quicktime::TrackHeader()));
    *theMovie = movie.release();
    return Answer(noErr);
}

// Frees the tracks and media too, so Track and Media pointers taken from the movie end with it.
// Null does nothing.
void DisposeMovie(Movie theMovie)
{
    delete theMovie;
}

void GetMovieBox(Movie theMovie, Rect* boxRect)
{
    if (!boxRect)
        return;
    int width = 0;
    int height = 0;
    if (theMovie) {
        for (const auto& track : theMovie->tracks) {
            // Width and height are maximised separately: tracks of 320 by 100 and 200 by 240 give
            // a box of 320 by 240.
            width = std::max(width, track->width);
            height = std::max(height, track->height);
        }
    }
    // A box beyond QuickDraw's coordinates comes back empty.
    if (width > 32767 || height > 32767)
        width = height = 0;
    *boxRect = { 0, 0, SInt16(height), SInt16(width) };
}

long GetMovieTrackCount(Movie theMovie)
{
    return theMovie ? long(theMovie->tracks.size()) : 0;
}

// Success leaves the stored error as it was, so the null result is what tells a failure.
Track GetMovieIndTrack(Movie theMovie, long index)
{
    if (!theMovie || index < 1 || size_t(index) > theMovie->tracks.size()) {
        gMoviesError = invalidTrack;
        return nullptr;
    }
    return theMovie->tracks[size_t(index - 1)].get();
}

Media GetTrackMedia(Track theTrack)
{
    return theTrack ? theTrack->media.get() : nullptr;
}

unsigned long GetMovieCreationTime(Movie theMovie)
{
    return theMovie ? theMovie->creationTime : 0;
}

// A scale below 1 is ignored. Setting one does not convert the movie's time, which MoviesTask
// compares with sample times directly.
void SetMovieTimeScale(Movie theMovie, TimeScale timeScale)
{
    if (theMovie && timeScale > 0)
        theMovie->timeScale = timeScale;
}

TimeScale GetMovieTimeScale(Movie theMovie)
{
    return theMovie ? theMovie->timeScale : 0;
}

void GetMediaHandlerDescription(Media theMedia, OSType* mediaType, Str255 creatorName, OSType* creatorManufacturer)
{
    if (mediaType)
        *mediaType = theMedia ? theMedia->type : 0;
    // A Pascal string starts with its length, so one zero byte makes the name empty.
    if (creatorName)
        creatorName[0] = 0;
    if (creatorManufacturer)
        *creatorManufacturer = 'appl';
}

TimeScale GetMediaTimeScale(Media theMedia)
{
    return theMedia ? theMedia->timeScale : 0;
}

long GetMediaSampleCount(Media theMedia)
{
    return theMedia ? long(theMedia->samples.size()) : 0;
}

TimeValue GetMediaDuration(Media theMedia)
{
    // Held in 64 bits inside; a longer duration is reported as the largest TimeValue.
    return theMedia ? TimeValue(std::clamp<long long>(theMedia->duration, 0, 0x7FFFFFFF)) : 0;
}

void GetMediaSampleDescription(Media theMedia, long index, SampleDescriptionHandle descH)
{
    // Each media has one description at most, and ReadTrack fills it for video only, so a sound or
    // text media ends here with paramErr.
    if (!theMedia || !descH || index != 1 || theMedia->description.empty()) {
        gMoviesError = paramErr;
        return;
    }
    Handle handle = reinterpret_cast<Handle>(descH);
    SetHandleSize(handle, Size(theMedia->description.size()));
    // SetHandleSize reports through MemError. Copying without this check could write past a handle
    // that did not grow.
    if (MemError() != noErr) {
        gMoviesError = memFullErr;
        return;
    }
    // The handle is dereferenced only now, since resizing may have moved its block.
    std::memcpy(*handle, theMedia->description.data(), theMedia->description.size());
    gMoviesError = noErr;
}

void SampleNumToMediaTime(Media theMedia, long logicalSampleNum, TimeValue* sampleTime, TimeValue* sampleDuration)
{
    TimeValue time = -1;
    TimeValue duration = -1;
    if (theMedia && logicalSampleNum >= 1 && size_t(logicalSampleNum) <= theMedia->samples.size()) {
        const size_t n = size_t(logicalSampleNum - 1);
        const long long start = theMedia->samples[n].time;
        // A sample lasts until the next one starts, the last until the media ends. With starts 0,
        // 100 and 250 and a duration of 300, sample 2 lasts 150 and sample 3 lasts 50.
        const long long end = n + 1 < theMedia->samples.size() ? theMedia->samples[n + 1].time : theMedia->duration;
        time = TimeValue(std::clamp<long long>(start, -0x7FFFFFFF, 0x7FFFFFFF));
        duration = TimeValue(std::clamp<long long>(end - start, 0, 0x7FFFFFFF));
    }
    // Both must be negative to mean "no such sample": a real sample may start before 0, but its
    // duration is clamped to at least 0.
    gMoviesError = time < 0 && duration < 0 ? OSErr(paramErr) : OSErr(noErr);
    if (sampleTime)
        *sampleTime = time;
    if (sampleDuration)
        *sampleDuration = duration;
}

namespace {

// The sample of the video track shown at the time (0-based), with its decoder made; -1 when there is none.
long SampleAt(Track track, TimeValue time)
{
    // A movie being written has no demuxer, so its frames cannot be shown.
    if (!track || !track->media || track->media->type != VideoMediaType || !track->movie->format)
        return -1;
    const auto& samples = track->media->samples;
    // Finds the first sample that starts after the time; the one before it is on show. With starts
    // 0, 100 and 250, time 120 gives index 1. This relies on the table being sorted.
    const auto after = std::upper_bound(samples.begin(), samples.end(), (long long)time,
        [](long long t, const MediaSample& sample) { return t < sample.time; });
    // A time before the first sample has no frame, while one past the end still gets the last
    // sample.
    if (after == samples.begin() || track->width < 1 || track->height < 1)
        return -1;
    // Made on the first request and kept with the track, so later frames reuse it.
    if (!track->decoder) {
        const auto& description = track->media->description;
        short depth = 24;
        if (description.size() >= sizeof(ImageDescription))
            depth = reinterpret_cast<const ImageDescription*>(description.data())->depth;
        track->decoder = std::make_unique<quicktime::FrameDecoder>(
            track->movie->format, track->media->stream, track->width, track->height, depth);
    }
    return long(after - samples.begin()) - 1;
}

} // namespace

// Only the pointer is kept, so the port must still exist when MoviesTask next draws.
void SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle)
{
    if (theMovie)
        theMovie->port = port;
}

// Asks for no drawing by itself; the new time shows after UpdateMovie and MoviesTask.
void SetMovieTimeValue(Movie theMovie, TimeValue newtime)
{
    if (theMovie)
        theMovie->time = newtime;
}

void UpdateMovie(Movie theMovie)
{
    if (theMovie)
        theMovie->needsDrawing = true;
}

void MoviesTask(Movie theMovie, long)
{
    if (!theMovie || !theMovie->needsDrawing)
        return;
    // Cleared before decoding, so a frame that fails is not tried again until the next
    // UpdateMovie.
    theMovie->needsDrawing = false;
    Track video = nullptr;
    for (const auto& track : theMovie->tracks) {
        if (track->media && track->media->type == VideoMediaType) {
            video = track.get();
            break;
        }
    }
    // The track may be null here; SampleAt then answers -1, so an index of 0 or more proves that
    // the track, its media and its decoder exist.
    const long index = SampleAt(video, theMovie->time);
    if (index < 0 || !theMovie->port) {
        gMoviesError = index < 0 ? OSErr(invalidDuration) : OSErr(paramErr);
        return;
    }
    const MediaSample& sample = video->media->samples[size_t(index)];
    // The key time tells the decoder where it can start when the frame depends on earlier ones.
    gMoviesError = video->decoder->Draw(index, sample.time, sample.keyTime, GetGWorldPixMap(theMovie->port));
}

// Works on the given track and time alone, without the movie's port, current time or drawing flag.
PicHandle GetTrackPict(Track theTrack, TimeValue time)
{
    const long index = SampleAt(theTrack, time);
    if (index < 0) {
        gMoviesError = invalidDuration;
        return nullptr;
    }
    const MediaSample& sample = theTrack->media->samples[size_t(index)];
    OSErr err = noErr;
    PicHandle picture = theTrack->decoder->Picture(index, sample.time, sample.keyTime, &err);
    // Stored on success as well, so an older error does not linger.
    gMoviesError = err;
    return picture;
}
