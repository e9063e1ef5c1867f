#pragma once

// What the camera tests share: a captured image read back (a deep image's values, or a 32-bit image's pixel
// words, row by row without the rows' padding), a cooperative thread that runs a body once, and the plug-in
// bundle's resources opened.

#include "foundation/CThread.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <functional>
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

} // namespace camera_test
