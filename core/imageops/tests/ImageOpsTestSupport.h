#pragma once

// Images of the image-processing tests: made from values, read back as values, and handed to the numpy and
// scipy reference (imageops_reference.py beside the tests).

#include "foundation/CException.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"
#include "support/PureColours.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace imageops_test {

inline Rect Bounds(short width, short height)
{
    return Rect { 0, 0, height, width };
}

// Pixel values row after row: bytes for 1 to 8 bits (packed rows for fewer than 8), words for 16 and 32, deep
// values for deep grey images.
template <typename Value> std::vector<Value> ValuesOf(const CGWorld& image)
{
    CGWLocker lock(image, false);
    imageops::ImageSize size = imageops::SizeOf(image);
    std::vector<Value> values;
    if (auto deep = dynamic_cast<const CDeepGrayGWorld*>(&image)) {
        const UInt16* all = imageops::DeepValuesOf(*deep);
        values.assign(all, all + size.width * size.height);
        return values;
    }
    long perRow = image.GetDepth() >= 8 ? size.width : (size.width * image.GetDepth() + 7) / 8;
    for (long row = 0; row < size.height; ++row) {
        const Value* pixels = imageops::RowOf<Value>(image, row);
        values.insert(values.end(), pixels, pixels + perRow);
    }
    return values;
}

template <typename Value> void SetValues(CGWorld& image, const std::vector<Value>& values)
{
    {
        CGWLocker lock(image, false);
        imageops::ImageSize size = imageops::SizeOf(image);
        if (auto deep = dynamic_cast<CDeepGrayGWorld*>(&image)) {
            std::copy(values.begin(), values.end(), imageops::DeepValuesOf(*deep));
        } else {
            long perRow = image.GetDepth() >= 8 ? size.width : (size.width * image.GetDepth() + 7) / 8;
            for (long row = 0; row < size.height; ++row)
                std::copy_n(values.begin() + row * perRow, perRow, imageops::RowOf<Value>(image, row));
        }
    }
    if (auto deep = dynamic_cast<CDeepGrayGWorld*>(&image))
        deep->DeepBufferToGWorld();
}

template <typename Value> std::vector<Value> Noise(size_t count, unsigned seed, UInt32 mask)
{
    std::mt19937 random(seed);
    std::vector<Value> values(count);
    for (Value& v : values)
        v = Value(random() & mask);
    return values;
}

// Noise for pixels of that mask; for colour pixels (masks 0x7FFF and 0x00FFFFFF) its middle third is pure red,
// pure green and pure blue pixels in turn.
template <typename Value> std::vector<Value> NoiseWithPureColours(size_t count, unsigned seed, UInt32 mask)
{
    std::vector<Value> values = Noise<Value>(count, seed, mask);
    if (mask != toolbox::ComponentsMask(16) && mask != toolbox::ComponentsMask(32))
        return values;
    const int depth = mask == toolbox::ComponentsMask(16) ? 16 : 32;
    for (size_t i = count / 3; i < 2 * count / 3; ++i)
        values[i] = Value(quorvex_test::PureColourPixel(depth, i, seed));
    return values;
}

inline bool NumpyAvailable()
{
    return std::system("/usr/bin/python3 -c 'import numpy, scipy.ndimage' >/dev/null 2>&1") == 0;
}

// What the reference makes of the planes (each width x height values of dtype), as values of Out.
template <typename Out, typename In>
std::vector<Out> Reference(const std::string& operation, const std::vector<std::vector<In>>& planes, const char* dtype,
    long width, long height, const std::string& arguments = "")
{
    std::string folder
        = (std::filesystem::temp_directory_path() / ("quorvex-imageops-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    std::string input = folder + "/in", output = folder + "/out";
    {
        std::ofstream file(input, std::ios::binary);
        for (const auto& plane : planes)
            file.write(reinterpret_cast<const char*>(plane.data()), std::streamsize(plane.size() * sizeof(In)));
    }
    std::string command = "/usr/bin/python3 '" + quorvex_test::TestDataPath("imageops_reference.py") + "' " + operation
        + " '" + input + "' '" + output + "' " + dtype + " " + std::to_string(height) + " " + std::to_string(width)
        + " " + std::to_string(planes.size()) + " " + arguments;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(output, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(folder);
    std::vector<Out> values(bytes.size() / sizeof(Out));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(Out));
    return values;
}

#define SKIP_WITHOUT_NUMPY()                                                                                           \
    if (!imageops_test::NumpyAvailable())                                                                              \
    GTEST_SKIP() << "numpy and scipy are not available to /usr/bin/python3"

} // namespace imageops_test
