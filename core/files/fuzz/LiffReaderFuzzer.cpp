// Feeds arbitrary bytes to the LIFF reader as a file: the header, the index walk over the block chain, the
// block headers, the document's and the layers' blocks, and the decoding of every layer's pixels. Whatever the
// data, reading must end, fail only with the framework's failures and never touch memory it does not own.

#include "documents/CBenchMainDocument.h"
#include "files/CLiffImageDataFile.h"
#include "foundation/CException.h"
#include "foundation/CTimeStamp.h"
#include "foundation/LException.h"
#include "foundation/MFileSpec.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pixels of larger documents are not read: the reader would rightly allocate them.
constexpr long kMostPixels = 1L << 20;

const std::string& Folder()
{
    static const std::string folder = [] {
        std::string path = "/tmp/liff-fuzz-" + std::to_string(getpid());
        mkdir(path.c_str(), 0700);
        return path;
    }();
    return folder;
}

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
    std::string path = Folder() + "/input.liff";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    FSRef folder;
    toolbox::FSRefOfPath(Folder(), &folder);
    CLiffImageDataFile file;
    try {
        file.OpenDataLoad(MFileSpec(MFileSpec(folder), CBetterString("input.liff")));
        file.ReadFileHeader();
        if (file.ValidFile()) {
            ReadLayers(file);
            ReadLayersNow(file);
        }
    } catch (const CException&) {
    } catch (const LException&) {
    }
    try {
        file.Close();
    } catch (const CException&) {
    }
    return 0;
}
