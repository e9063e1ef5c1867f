// Feeds arbitrary bytes to the TIFF reader as a file: the header, the directory chain, the tag check, every
// image's description and layer, and the reading of every layer's pixels. Whatever the data, reading must end,
// fail only with the framework's failures and never touch memory it does not own.

#include "CTiffImageDataFile.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "files/fuzz/FuzzInputFile.h"
#include "foundation/CTimeStamp.h"
#include "image/CCalibration.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"

namespace {

// Pixels of larger documents are not read: the reader would rightly allocate them.
constexpr long kMostPixels = 1L << 20;

void ReadLayers(CTiffImageDataFile& file)
{
    int width = 0, height = 0;
    file.GetSizes(&width, &height);
    if (long(width) * height > kMostPixels)
        return;
    CBenchMainDocument document(nullptr, short(width), short(height), &file);
    CCalibration calibration(document.GetPanorama());
    document.GetPanorama()->SetCalibration(&calibration);
    CLayerManager* manager = document.GetLayerManager();
    try {
        file.StartRead(manager);
        file.ImagesRead(manager, false);
        file.EndRead(manager);
        for (long n = 1; n <= manager->CountLayers(); ++n) {
            try {
                CLayerLocker pass(manager->GetNthLayer(n), false);
            } catch (const CException&) {
            }
        }
    } catch (const CException&) {
    }
    document.GetPanorama()->SetCalibration(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTimeStamp::InitTimeStamps();
    MFileSpec spec = fuzz_support::WriteInputFile("tiff-fuzz", "input.tif", data, size);
    CTiffImageDataFile file;
    fuzz_support::ReadInputFile(file, spec, [&] { ReadLayers(file); });
    return 0;
}
