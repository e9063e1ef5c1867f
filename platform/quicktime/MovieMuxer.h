#pragma once

// Writes a QuickTime movie into an open data fork through FFmpeg's muxer. Each media of the movie has a slot,
// which learns its format with its first sample, or is dropped when its edits end without one. The file's header
// can only be written once every slot is settled, so samples that come before that (a text track filled before
// the first video frame) wait in memory and go out in the order they came; the tracks keep the slots' order.

#include "toolbox/storage/Files.h"

#include <deque>
#include <memory>
#include <vector>

struct AVFormatContext;

namespace quicktime {

class ForkIO;

class MovieMuxer {
public:
    struct VideoFormat {
        int codecId; // AVCodecID
        int pixelFormat; // AVPixelFormat
        int width;
        int height;
        short depth; // QuickTime depth
    };

    MovieMuxer() = default;
    MovieMuxer(const MovieMuxer&) = delete;
    MovieMuxer& operator=(const MovieMuxer&) = delete;
    ~MovieMuxer();

    // creationTime: seconds since 1904.
    OSErr Open(ForkIO& io, unsigned long creationTime);
    // A new slot of the time scale; -1 once the header is out.
    int AddSlot(int timeScale);
    OSErr SetVideoFormat(int slot, const VideoFormat& format);
    OSErr SetTextFormat(int slot, int width, int height, const std::vector<UInt8>& description);
    bool HasFormat(int slot) const;
    // The slot will have no samples: its track is left out.
    void Drop(int slot);
    OSErr WriteSample(int slot, const void* data, size_t size, long long time, long long duration);
    // Writes what still waits and the movie atom; the movie is whole after it.
    OSErr Finish();

private:
    struct Slot {
        int timeScale = 0;
        bool known = false;
        bool dropped = false;
        bool video = false;
        VideoFormat videoFormat {};
        int width = 0;
        int height = 0;
        std::vector<UInt8> description;
        int stream = -1;
    };
    struct Waiting {
        int slot;
        std::vector<UInt8> data;
        long long time;
        long long duration;
    };

    bool Settled() const;
    OSErr AddStreams();
    OSErr WriteHeader();
    OSErr WritePacket(int slot, const UInt8* data, size_t size, long long time, long long duration);

    ForkIO* mIO = nullptr;
    AVFormatContext* mFormat = nullptr;
    std::vector<Slot> mSlots;
    std::deque<Waiting> mWaiting;
    bool mHeaderWritten = false;
    bool mFinished = false;
};

} // namespace quicktime
