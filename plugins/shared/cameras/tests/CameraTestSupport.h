#pragma once

// What the camera tests share: a captured image read back (a deep image's values, or a 32-bit image's pixel
// words, row by row without the rows' padding), a cooperative thread that runs a body once, the plug-in
// bundle's resources opened, a stream written into a handle and read back from it, and the session log's lines.

#include "app/CSessionLog.h"
#include "app/CTimeStampMsg.h"
#include "foundation/CHandleStream.h"
#include "foundation/CThread.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace camera_test {

class OnceThread : public CThread {
public:
    explicit OnceThread(std::function<void()> body)
        : CThread(0, 0)
        , body(std::move(body))
    {
    }
    void Do() override
    {
        itsDone = true;
        body();
    }
    std::function<void()> body;
};

// The resource file at path, opened read-only and made current; 0 when it cannot be opened.
inline ResFileRefNum OpenBundleResources(const char* path)
{
    FSRef ref;
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    ResFileRefNum file = 0;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) != noErr
        || FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &file) != noErr)
        return 0;
    UseResFile(file);
    return file;
}

inline std::vector<UInt16> DeepValues(CDeepGrayGWorld& image)
{
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    const auto* values = reinterpret_cast<const UInt16*>(*image.GetPixels());
    return std::vector<UInt16>(values, values + long(bounds.right - bounds.left) * (bounds.bottom - bounds.top));
}

inline std::vector<UInt32> Words(CGWorld& image)
{
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    std::vector<UInt32> words;
    const auto* base = reinterpret_cast<const UInt8*>(image.GetBaseAddress());
    for (long row = 0; row < bounds.bottom - bounds.top; ++row) {
        const auto* start = reinterpret_cast<const UInt32*>(base + row * image.GetRowBytes());
        words.insert(words.end(), start, start + (bounds.right - bounds.left));
    }
    return words;
}

// A new handle holding what write put into a stream over it; the caller disposes of it.
inline Handle Written(const std::function<void(CStream&)>& write)
{
    Handle handle = NewHandle(0);
    CHandleStream stream(handle, 64, false);
    stream.Open(kStreamWrite);
    write(stream);
    stream.Close();
    return handle;
}

inline void ReadBack(Handle handle, const std::function<void(CStream&)>& read)
{
    CHandleStream stream(handle, 64, false);
    stream.Open(kStreamRead);
    read(stream);
    stream.Close();
}

// The texts of the log's messages at a level.
inline std::vector<std::string> LogLines(const CSessionLog& log, short level)
{
    std::vector<std::string> lines;
    for (long index = 1; index <= log.CountMessages(); ++index)
        if (log.GetMessage(index)->GetLevel() == level)
            lines.emplace_back(log.GetMessage(index)->GetText().View());
    return lines;
}

inline bool SameBytes(Handle a, Handle b)
{
    return GetHandleSize(a) == GetHandleSize(b) && std::memcmp(*a, *b, std::size_t(GetHandleSize(a))) == 0;
}

} // namespace camera_test
