#pragma once

// What the engine's tests share: text streams, files in a folder of the test's own, stacks of plain images and
// the engine's module error codes.

#include "CDeconvolver.h"
#include "DeconvolutionGlobals.h"

#include "foundation/CBetterString.h"
#include "foundation/CHandleStream.h"
#include "foundation/MFileSpec.h"
#include "foundation/StreamMakers.h"
#include "image/CGWorld.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace haze_test {

constexpr short kBase = 17800;

inline long ModuleError(long offset)
{
    return kBase + offset;
}

// An input stream over a copy of the text; the handle goes with the stream.
class TextStream {
public:
    explicit TextStream(const std::string& text)
    {
        PtrToHand(text.data(), &handle, long(text.size()));
        stream.reset(NewInputHandleStream(handle));
    }
    ~TextStream()
    {
        stream.reset();
        DisposeHandle(handle);
    }
    CStream& operator*() { return *stream; }

private:
    Handle handle = nullptr;
    std::unique_ptr<CHandleStream> stream;
};

inline MFileSpec SpecOf(const std::string& folder, const std::string& name)
{
    FSRef ref;
    toolbox::FSRefOfPath(folder, &ref);
    return MFileSpec(MFileSpec(ref), CBetterString(name.c_str()));
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns a stack of plain images, in plane order.
struct ImageStack {
    CPtrArray<CGWorld> list;
    std::vector<std::unique_ptr<CGWorld>> images;
    void Add(CGWorld* image)
    {
        images.emplace_back(image);
        list.Add(image);
    }
};

} // namespace haze_test
