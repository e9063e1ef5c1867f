/*
 * Lends a File Manager fork to FFmpeg as an AVIOContext, whose callbacks find their ForkIO through
 * the opaque pointer. The position is kept here and each transfer names it from the start of the
 * fork. FFmpeg gets its own error codes, while the File Manager's error stays in mError for the
 * caller.
 */
#include "quicktime/ForkIO.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <new>

namespace quicktime {

namespace {

constexpr int kBufferBytes = 1 << 16;

} // namespace

ForkIO::ForkIO(FSIORefNum fork, bool forWriting)
    : mFork(fork)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (!buffer)
        throw std::bad_alloc();
    // The context keeps this pointer, so the object must stay where it is; copying is deleted.
    mContext = avio_alloc_context(buffer, kBufferBytes, forWriting ? 1 : 0, this, forWriting ? nullptr : &Read,
        forWriting ? &Write : nullptr, &Seek);
    if (!mContext) {
        av_free(buffer);
        throw std::bad_alloc();
    }
}

ForkIO::~ForkIO()
{
    if (mContext) {
        // Freed through the context, since FFmpeg may have replaced the buffer it was given, and
        // avio_context_free doesn't free it.
        av_freep(&mContext->buffer);
        avio_context_free(&mContext);
    }
}

int ForkIO::Read(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<ForkIO*>(opaque);
    ByteCount done = 0;
    const OSErr err = FSReadFork(self->mFork, fsFromStart, self->mPosition, ByteCount(size), buffer, &done);
    self->mPosition += SInt64(done);
    // Bytes that arrived before an error or the end are delivered first.
    if (done > 0)
        return int(done);
    if (err != noErr && err != eofErr)
        self->mError = err;
    return AVERROR_EOF;
}

int ForkIO::Write(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<ForkIO*>(opaque);
    ByteCount done = 0;
    const OSErr err = FSWriteFork(self->mFork, fsFromStart, self->mPosition, ByteCount(size), buffer, &done);
    self->mPosition += SInt64(done);
    // A short write without an error code counts as a failure too, kept as ioErr.
    if (err != noErr || done != ByteCount(size)) {
        if (self->mError == noErr)
            self->mError = err != noErr ? err : OSErr(ioErr);
        return AVERROR(EIO);
    }
    return size;
}

int64_t ForkIO::Seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<ForkIO*>(opaque);
    SInt64 size = 0;
    // AVSEEK_FORCE is a flag added to the mode and is masked off. AVSEEK_SIZE only asks for the
    // length and moves nothing.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return FSGetForkSize(self->mFork, &size) == noErr ? size : AVERROR(EIO);
    case SEEK_SET:
        self->mPosition = offset;
        break;
    case SEEK_CUR:
        self->mPosition += offset;
        break;
    case SEEK_END:
        if (FSGetForkSize(self->mFork, &size) != noErr)
            return AVERROR(EIO);
        self->mPosition = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (self->mPosition < 0) {
        self->mPosition = 0;
        return AVERROR(EINVAL);
    }
    return self->mPosition;
}

} // namespace quicktime
