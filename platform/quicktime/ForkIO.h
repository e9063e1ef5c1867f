#pragma once

// FFmpeg's byte I/O over an open data fork of the File Manager, so that the demuxer and the muxer only ever see
// the file the caller opened (never a name FFmpeg would parse as a protocol or a device).

#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Files.h"

#include <cstdint>

struct AVIOContext;

namespace quicktime {

class ForkIO {
public:
    // forWriting: the muxer's writes and seeks; else reads and seeks. Throws std::bad_alloc without memory.
    ForkIO(FSIORefNum fork, bool forWriting);
    ForkIO(const ForkIO&) = delete;
    ForkIO& operator=(const ForkIO&) = delete;
    ~ForkIO();

    AVIOContext* Context() const { return mContext; }
    // The first File Manager error met, noErr when none.
    OSErr Error() const { return mError; }

private:
    static int Read(void* opaque, uint8_t* buffer, int size);
    static int Write(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    FSIORefNum mFork;
    AVIOContext* mContext = nullptr;
    SInt64 mPosition = 0;
    OSErr mError = noErr;
};

} // namespace quicktime
