#pragma once

// The bytes an object writes as a stream object: compared before and after a round trip.

#include "foundation/CHandleStream.h"
#include "foundation/CStream.h"
#include "foundation/StreamMakers.h"

#include <memory>
#include <string>

namespace quorvex_test {

template <class T> std::string StreamBytes(T* object)
{
    std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
    PutObject(*out, object);
    // The handle is the stream's buffer, a block larger than what was written, which ends where the writing
    // stopped; the stream's size counts the whole block while it is open.
    Handle h = out->GetStreamHandle();
    std::string bytes(*h, size_t(out->Position()));
    out->DisposeAll();
    out.release();
    return bytes;
}

} // namespace quorvex_test
