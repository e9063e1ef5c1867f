/*
 * Runs the caller's writer on a stream over an empty handle and closes it before the handle is
 * given out.
 */
#include "shared/entry/HandleWriting.h"

#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/StreamMakers.h"

#include <memory>

Handle HandleWrittenBy(const std::function<void(CStream&)>& write)
{
    Handle data = NewHandle(0);
    FailIfNull(data);
    std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(data));
    if (!stream) {
        DisposeHandle(data);
        Failure(memFullErr, 0);
    }
    try {
        write(*stream);
        // Inside the try, so a failure while closing also disposes of the handle.
        stream->Close();
    } catch (...) {
        stream.reset();
        DisposeHandle(data);
        throw;
    }
    return data;
}
