// Feeds arbitrary bytes to the LIFF reader as a file: the header, the index walk over the block chain, the
// block headers, the document's and the layers' blocks, and the decoding of every layer's pixels. Whatever the
// data, reading must end, fail only with the framework's failures and never touch memory it does not own.

#include "documents/CBenchMainDocument.h"
#include "files/CLiffImageDataFile.h"
#include "files/fuzz/FuzzInputFile.h"
#include "foundation/CException.h"
#include "foundation/CTimeStamp.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Pixels of larger documents are not read: the reader would rightly allocate them.
constexpr long kMostPixels = 1L << 20;

void ReadLayers(CLiffImageDataFile& file)
{
    int width = 0, height = 0;
    file.GetSizes(&width, &height);
    CBenchMainDocument document(nullptr, short(width), short(height), &file);
    CLayerManager* manager = document.GetLayerManager();
    file.ReadDocument(manager);
    if (long(width) * height > kMostPixels)
        return;
    for (long n = 1; n <= manager->CountLayers(); ++n) {
        try {
            CLayerLocker pass(manager->GetNthLayer(n), false);
        } catch (const CException&) {
        }
    }
}

// The same file loaded with every layer read now: the layers' pixels decoded together, on several threads.
void ReadLayersNow(CLiffImageDataFile& file)
{
    int width = 0, height = 0;
    file.GetSizes(&width, &height);
    if (long(width) * height > kMostPixels)
        return;
    CBenchMainDocument document(nullptr, short(width), short(height), &file);
    CLayerManager* manager = document.GetLayerManager();
    try {
        file.StartRead(manager);
        file.ImagesRead(manager, true);
        file.EndRead(manager);
    } catch (const CException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTimeStamp::InitTimeStamps();
    MFileSpec spec = fuzz_support::WriteInputFile("liff-fuzz", "input.liff", data, size);
    CLiffImageDataFile file;
    fuzz_support::ReadInputFile(file, spec, [&] {
        ReadLayers(file);
        ReadLayersNow(file);
    });
    return 0;
}
