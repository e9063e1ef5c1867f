// Feeds arbitrary bytes to the raw-stack reader as a file: the file header, the index of the image blocks, their
// headers and time stamps, and the rows of every image. Whatever the data, reading must end, fail only with the
// framework's failures and never touch memory it does not own.

#include "CQuorVexRawImageDataFile.h"

#include "documents/CBenchMainDocument.h"
#include "files/fuzz/FuzzInputFile.h"
#include "foundation/CTimeStamp.h"
#include "image/CLayerManager.h"

#include <cstddef>
#include <cstdint>

namespace {

// Pixels of larger stacks are not read: the reader would rightly allocate them.
constexpr long kMostPixels = 1L << 20;

void ReadLayers(CQuorVexRawImageDataFile& file)
{
    int width = 0, height = 0;
    file.GetSizes(&width, &height);
    if (long(width) * height * file.GetImageCount() > kMostPixels)
        return;
    CBenchMainDocument document(nullptr, short(width), short(height), &file);
    CLayerManager* manager = document.GetLayerManager();
    file.StartRead(manager);
    file.ImagesRead(manager, true);
    file.EndRead(manager);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTimeStamp::InitTimeStamps();
    MFileSpec spec = fuzz_support::WriteInputFile("raw-stack-fuzz", "input.quorvexraw", data, size);
    // Without a filter the layers are made as they wait in the file, and each is read right after.
    CQuorVexRawImageDataFile file(nullptr);
    fuzz_support::ReadInputFile(file, spec, [&] { ReadLayers(file); });
    return 0;
}
