// Feeds arbitrary bytes to the movie reader as a file: the demuxer's and the track-header walk's reading of the
// atoms, the video track's description and frame count, and the decoding of every frame into its layer. Whatever
// the data, reading must end, fail only with the framework's failures and never touch memory it does not own.

#include "CQTLoadDataFile.h"

#include "documents/CBenchMainDocument.h"
#include "files/fuzz/FuzzInputFile.h"
#include "foundation/CTimeStamp.h"
#include "image/CLayerManager.h"
#include "quicktime/Movies.h"

namespace {

// Frames of larger movies are not decoded: the reader would rightly allocate them. The others are read now.
constexpr long kMostPixels = 1L << 20;

void ReadLayers(CQTLoadDataFile& file)
{
    int width = 0, height = 0;
    file.GetSizes(&width, &height);
    if (long(width) * height * file.GetImageCount() > kMostPixels)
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
    EnterMovies();
    MFileSpec spec = fuzz_support::WriteInputFile("movie-fuzz", "input.mov", data, size);
    CQTLoadDataFile file;
    fuzz_support::ReadInputFile(file, spec, [&] { ReadLayers(file); });
    return 0;
}
