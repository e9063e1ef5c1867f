// Feeds arbitrary bytes to the Bio-Rad PIC reader as a file: the header, its checks against the file, and the
// rows of every image, read as deferred layers are and all at once. Whatever the data, reading must end, fail
// only with the framework's failures and never touch memory it does not own.

#include "CBioRadFileFilterDataFile.h"

#include "documents/CBenchMainDocument.h"
#include "files/fuzz/FuzzInputFile.h"
#include "foundation/CException.h"
#include "foundation/CTimeStamp.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"

#include <cstddef>
#include <cstdint>

namespace {

// Pixels of larger stacks are not read: the reader would rightly allocate them.
constexpr long kMostPixels = 1L << 20;

// The layers as a window shows them (each read when first drawn), or all read now.
void ReadLayers(CBioRadFileFilterDataFile& file, bool now)
{
    int width = 0, height = 0;
    file.GetSizes(&width, &height);
    if (long(width) * height * file.GetImageCount() > kMostPixels)
        return;
    CBenchMainDocument document(nullptr, short(width), short(height), &file);
    CLayerManager* manager = document.GetLayerManager();
    try {
        file.StartRead(manager);
        file.ImagesRead(manager, now);
        file.EndRead(manager);
    } catch (const CException&) {
    }
    for (long n = 1; !now && n <= manager->CountLayers(); ++n) {
        try {
            CLayerLocker pass(manager->GetNthLayer(n), false);
        } catch (const CException&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTimeStamp::InitTimeStamps();
    MFileSpec spec = fuzz_support::WriteInputFile("biorad-fuzz", "input.pic", data, size);
    // Without a filter the data file's layers wait in the file, as the PIC filter lets them.
    CBioRadFileFilterDataFile file(nullptr);
    fuzz_support::ReadInputFile(file, spec, [&] {
        ReadLayers(file, false);
        ReadLayers(file, true);
    });
    return 0;
}
