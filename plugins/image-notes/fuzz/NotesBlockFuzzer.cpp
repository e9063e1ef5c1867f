// Feeds arbitrary bytes to the notes pane as a notes block read from a file: the two commands, the text, the
// style table (its count and offsets) and the object soup, then writes the pane out again. Whatever the data,
// reading must end, fail only with the framework's failures, leave the pane whole and never touch memory it
// does not own.

#include "CWASTEText.h"

#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/StreamMakers.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

CWASTEText& Pane()
{
    static GWorldPtr world = [] {
        GWorldPtr made = nullptr;
        const Rect bounds { 0, 0, 200, 300 };
        NewGWorld(&made, 32, &bounds, nullptr, nullptr, 0);
        SetGWorld(made, nullptr);
        return made;
    }();
    (void)world;
    static CWASTEText* pane = new CWASTEText(
        nullptr, nullptr, 300, 200, 0, 0, sizELASTIC, sizELASTIC, -1, false, nullptr, true, true, false, false, false);
    return *pane;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CWASTEText& pane = Pane();
    Handle block = NewHandle(Size(size));
    if (!block)
        return 0;
    if (size > 0)
        std::memcpy(*block, data, size);
    try {
        std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(block));
        pane.GetDataFrom(*in);
    } catch (const CException&) {
    }
    Handle out = NewHandle(0);
    try {
        std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(out));
        pane.PutDataTo(*stream);
        stream->Close();
    } catch (const CException&) {
    }
    DisposeHandle(out);
    DisposeHandle(block);
    return 0;
}
