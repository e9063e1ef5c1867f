#pragma once

// Images of the FRET tests and the numpy reference of the FRET rules (fret_reference.py beside the tests).

#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "support/NumpyScript.h"
#include "support/TemporaryHome.h"

#include <memory>
#include <string>
#include <vector>

namespace fret_test {

// An 8-bit image with the grey table (index 0 white), or a deep grey image of 16 bits.
inline std::unique_ptr<CGWorld> MakeImage(int bits, short width, short height)
{
    const Rect bounds { 0, 0, height, width };
    if (bits == 8)
        return std::make_unique<CGWorld>(&bounds, short(8 | 0x80), nullptr, 0);
    return std::make_unique<CDeepGrayGWorld>(&bounds, short(16), nullptr, 0);
}

inline std::unique_ptr<CDeepGrayGWorld> MakeOutput(short width, short height)
{
    const Rect bounds { 0, 0, height, width };
    return std::make_unique<CDeepGrayGWorld>(&bounds, short(16), nullptr, 0);
}

// Stored values of an 8-bit (bytes) or deep (16-bit words) image.
inline void Store(CGWorld& image, int bits, const std::vector<UInt16>& values)
{
    if (bits == 8)
        imageops_test::SetValues(image, std::vector<UInt8>(values.begin(), values.end()));
    else
        imageops_test::SetValues(image, values);
}

inline std::unique_ptr<CGWorld> ImageOf(int bits, short width, short height, const std::vector<UInt16>& values)
{
    auto image = MakeImage(bits, width, height);
    Store(*image, bits, values);
    return image;
}

inline quorvex_test::NumpyArray ArrayOf(const std::string& name, int bits, const std::vector<UInt16>& values)
{
    if (bits == 8)
        return quorvex_test::ArrayOf(name, "uint8", std::vector<UInt8>(values.begin(), values.end()));
    return quorvex_test::ArrayOf(name, "uint16", values);
}

// What the script prints, with the reference module imported as "ref".
inline std::string Reference(const std::string& script, const std::vector<quorvex_test::NumpyArray>& arrays)
{
    const std::string prelude = "import sys\nsys.path.insert(0, '" + quorvex_test::TestDataPath(".") + "')\n"
        + "import fret_reference as ref\n";
    return quorvex_test::NumpyOutput(prelude + script, arrays);
}

} // namespace fret_test
