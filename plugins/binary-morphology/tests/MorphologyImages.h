#pragma once

// Images of the binary-morphology tests, made from and read back as one byte (0 or 1) a pixel, a listener that
// records what a tool tells its dependants, and the numpy and scipy reference.

#include "BinaryOperResources.h"

#include "foundation/CCollaborator.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "support/NumpyScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace morphology_test {

using Bits = std::vector<UInt8>;

inline Rect Bounds(short width, short height)
{
    return Rect { 0, 0, height, width };
}

inline std::unique_ptr<CGWorld> MakeImage(short depth, short width, short height)
{
    const Rect bounds = Bounds(width, height);
    auto image = std::make_unique<CGWorld>(&bounds, short(depth == 8 ? 8 | 0x80 : depth), nullptr, 0);
    image->Clear();
    return image;
}

inline Bits BitsOf(const CGWorld& image)
{
    Rect b;
    image.GetSize(&b);
    Bits bits;
    CGWLocker lock(image, false);
    const UInt8* base = reinterpret_cast<const UInt8*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes() & 0x3FFF;
    for (long y = 0; y < b.bottom - b.top; ++y)
        for (long x = 0; x < b.right - b.left; ++x)
            bits.push_back((base[y * rowBytes + x / 8] >> (7 - x % 8)) & 1);
    return bits;
}

inline void SetBits(CGWorld& image, const Bits& bits)
{
    Rect b;
    image.GetSize(&b);
    CGWLocker lock(image, false);
    UInt8* base = reinterpret_cast<UInt8*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes() & 0x3FFF;
    const long width = b.right - b.left;
    for (long y = 0; y < b.bottom - b.top; ++y)
        for (long x = 0; x < width; ++x) {
            UInt8& byte = base[y * rowBytes + x / 8];
            const UInt8 bit = UInt8(0x80 >> (x % 8));
            byte = bits[size_t(y * width + x)] ? byte | bit : byte & ~bit;
        }
    image.SetStatus(dirtyNotCached);
}

inline std::unique_ptr<CGWorld> MakeBinary(short width, short height, const Bits& bits)
{
    auto image = MakeImage(1, width, height);
    SetBits(*image, bits);
    return image;
}

// Each pixel set with the probability.
inline Bits RandomBits(short width, short height, unsigned seed, double set = 0.5)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution on(set);
    Bits bits(size_t(width) * height);
    for (UInt8& b : bits)
        b = on(random) ? 1 : 0;
    return bits;
}

// Pixels as text of '0' and '1', row after row, as the reference prints them.
inline std::string Text(const Bits& bits)
{
    std::string text;
    for (UInt8 b : bits)
        text += b ? '1' : '0';
    return text;
}

// What the script prints, with scipy.ndimage imported as ndi and show(a) printing an array as Text does.
inline std::string Reference(const std::string& script, const std::vector<quorvex_test::NumpyArray>& arrays)
{
    return quorvex_test::NumpyOutput("import scipy.ndimage as ndi\n"
                                     "def show(a): print(''.join('1' if v else '0' for v in np.asarray(a).ravel()))\n"
            + script,
        arrays);
}

inline quorvex_test::NumpyArray Array(const std::string& name, const Bits& bits)
{
    return quorvex_test::ArrayOf(name, "uint8", bits);
}

// Records the changes a tool sends.
class ToolListener : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        if (reason == kToolFinished)
            ++finished;
        else if (reason == kToolFailed) {
            ++failed;
            lastError = *static_cast<SInt16*>(info);
        }
    }
    int finished = 0;
    int failed = 0;
    SInt16 lastError = 0;
};

} // namespace morphology_test
