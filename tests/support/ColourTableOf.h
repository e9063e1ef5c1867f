#pragma once

// A colour table made for a test from a list of colours.

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"

#include <cstddef>
#include <vector>

namespace quorvex_test {

// A table of the given colours, entry values their indexes; the caller owns it.
inline CTabHandle ColourTableOf(const std::vector<RGBColor>& colours)
{
    auto table = reinterpret_cast<CTabHandle>(
        NewHandleClear(Size(offsetof(ColorTable, ctTable) + colours.size() * sizeof(ColorSpec))));
    (**table).ctSeed = GetCTSeed();
    (**table).ctSize = SInt16(colours.size() - 1);
    for (size_t i = 0; i < colours.size(); ++i)
        (**table).ctTable[i] = ColorSpec { SInt16(i), colours[i] };
    return table;
}

} // namespace quorvex_test
