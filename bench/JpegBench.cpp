// Speed of opening a 4080 by 4080 JPEG file (the largest image a layer takes) into a document with the pict-format
// plug-in's JPEG filter, against libjpeg-turbo's own decompression of the same file into 0x00RRGGBB pixels in the same
// run (the "ratio" counter: our time over libjpeg-turbo's), after rounds of both that are not timed. Goal: a ratio of
// 1.1.

#include "Alternating.h"

#include "CJPEGImageDataFile.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/LargeBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kJpegSide = 4080;

// libjpeg-turbo decompresses the file into 0x00RRGGBB pixels, the form our layer takes, in fresh memory of the kind
// a layer gets, as a program opening a file makes a new image: a buffer kept from one run to the next would leave
// out the kernel's clearing of the new pages, which every open pays.
void ReferenceJpeg(const std::vector<UInt8>& bytes)
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX; // 0x00RRGGBB words on a little-endian machine
    jpeg_start_decompress(&info);
    const size_t bytesOfPixels = size_t(info.output_width) * info.output_height * 4;
    auto* pixels = static_cast<UInt8*>(toolbox::AllocateLargeBlock(bytesOfPixels));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + size_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels);
    toolbox::FreeLargeBlock(pixels, bytesOfPixels);
}

void BM_OpenJpeg(benchmark::State& state)
{
    std::string pattern = (std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm") : std::string("/tmp"))
        + "/jpegbench-XXXXXX";
    const std::string folder = mkdtemp(pattern.data());
    FSRef ref;
    toolbox::FSRefOfPath(folder, &ref);
    const MFileSpec spec(MFileSpec(ref), CBetterString("photo.jpg"));
    CTimeStamp::InitTimeStamps();
    const std::string ppm = folder + "/in.ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << kJpegSide << " " << kJpegSide << "\n255\n";
        std::mt19937 random(3);
        std::string row(size_t(kJpegSide) * 3, '\0');
        for (int y = 0; y < kJpegSide; ++y) {
            for (int x = 0; x < kJpegSide; ++x) {
                row[size_t(x) * 3] = char(x / 16);
                row[size_t(x) * 3 + 1] = char(y / 16);
                row[size_t(x) * 3 + 2] = char(random() & 0x3F);
            }
            out << row;
        }
    }
    const std::string jpeg = folder + "/photo.jpg";
    if (std::system(("cjpeg -quality 90 '" + ppm + "' > '" + jpeg + "'").c_str()) != 0) {
        state.SkipWithError("cjpeg is missing");
        std::filesystem::remove_all(folder);
        return;
    }
    std::ifstream in(jpeg, std::ios::binary);
    const std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)), {});
    TimeAgainstWarm(
        state,
        [&] {
            CJPEGImageDataFile file;
            file.OpenDataLoad(spec);
            file.ReadFileHeader();
            CBenchMainDocument read(nullptr, kJpegSide, kJpegSide, &file);
            file.StartRead(read.GetLayerManager());
            file.ImagesRead(read.GetLayerManager(), true);
            file.EndRead(read.GetLayerManager());
            file.Close();
        },
        [&] {
            // Read from the file as ours reads it.
            std::ifstream again(jpeg, std::ios::binary);
            const std::vector<UInt8> read((std::istreambuf_iterator<char>(again)), {});
            ReferenceJpeg(read);
        });
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OpenJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
