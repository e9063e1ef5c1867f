#pragma once

// Images of the ratio tests, made from values and read back as values, and the numpy reference of the ratio rules
// (ratio_reference.py beside the tests).

#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "support/NumpyScript.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ratio_test {

inline Rect Bounds(short width, short height)
{
    return Rect { 0, 0, height, width };
}

// An 8-bit image with the grey table (index 0 white), or a 32-bit image.
inline std::unique_ptr<CGWorld> MakeImage(short depth, short width, short height)
{
    const Rect bounds = Bounds(width, height);
    return std::make_unique<CGWorld>(&bounds, short(depth == 8 ? 8 | 0x80 : depth), nullptr, 0);
}

inline std::unique_ptr<CDeepGrayGWorld> MakeDeep(short bits, short width, short height)
{
    const Rect bounds = Bounds(width, height);
    return std::make_unique<CDeepGrayGWorld>(&bounds, bits, nullptr, 0);
}

using imageops_test::Noise;
using imageops_test::SetValues;
using imageops_test::ValuesOf;

// What the script prints, with the reference module imported as "ref".
inline std::string Reference(const std::string& script, const std::vector<quorvex_test::NumpyArray>& arrays)
{
    const std::string prelude = "import sys\nsys.path.insert(0, '" + quorvex_test::TestDataPath(".") + "')\n"
        + "import ratio_reference as ref\n";
    return quorvex_test::NumpyOutput(prelude + script, arrays);
}

template <typename Value> std::string Hex(const std::vector<Value>& values)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (Value v : values) {
        for (int shift = int(sizeof(Value)) * 8 - 4; shift >= 0; shift -= 4)
            text += digits[(UInt32(v) >> shift) & 0xF];
    }
    return text;
}

// numpy's hex of an integer array, digit for digit as Hex.
inline std::string HexScript(const std::string& expression, int bytes)
{
    return "print(''.join('%0" + std::to_string(bytes * 2) + "x' % v for v in (" + expression + ").ravel()))\n";
}


} // namespace ratio_test
