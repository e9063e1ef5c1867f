#pragma once

// What a Movie, a Track and a Media are: a movie read from or being written to a data fork, its tracks, and each
// track's one media with its sample table (read) or its running duration (written).

#include "quicktime/ForkIO.h"
#include "quicktime/FrameDecoder.h"
#include "quicktime/MovieMuxer.h"
#include "quicktime/Movies.h"

#include <memory>
#include <vector>

struct AVFormatContext;

namespace quicktime {

// Sets what GetMoviesError answers and answers it.
OSErr SetMoviesError(OSErr err);

} // namespace quicktime

struct MediaSample {
    long long time; // media time at which it is shown
    long long keyTime; // decoding time of the key frame it is decoded from
};

struct MediaRecord {
    TrackRecord* track = nullptr;
    OSType type = 0;
    TimeScale timeScale = 0;
    long long duration = 0;
    std::vector<MediaSample> samples; // in presentation order
    std::vector<char> description; // the first sample description as a handle holds it
    int stream = -1; // the stream in the file (read) or the slot in the muxer (written)
    bool editing = false;
};

struct TrackRecord {
    MovieRecord* movie = nullptr;
    int width = 0;
    int height = 0;
    std::unique_ptr<MediaRecord> media;
    std::unique_ptr<quicktime::FrameDecoder> decoder;
};

struct MovieRecord {
    FSIORefNum fork = 0;
    std::unique_ptr<quicktime::ForkIO> io;
    AVFormatContext* format = nullptr; // read
    std::unique_ptr<quicktime::MovieMuxer> muxer; // written
    std::vector<std::unique_ptr<TrackRecord>> tracks;
    unsigned long creationTime = 0;
    TimeScale timeScale = 600;
    CGrafPtr port = nullptr; // where MoviesTask draws
    TimeValue time = 0;
    bool needsDrawing = false;

    MovieRecord() = default;
    MovieRecord(const MovieRecord&) = delete;
    MovieRecord& operator=(const MovieRecord&) = delete;
    ~MovieRecord();
};
