#pragma once

// Finds the entry of a colour table nearest to a colour: exact colours of the table are found exactly,
// tables of greys by the colour's mean level, others through an inverse table of 5 bits per component
// whose cells are worked out as they are first asked for. A matcher keeps its own copy of the colours
// and is shared per table seed (ForTable), so a table whose colours change needs CTabChanged. The answers
// to recent colours are remembered, as images repeat few colours many times over.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace toolbox {

class ColorMatcher {
public:
    explicit ColorMatcher(CTabHandle table);

    // The matcher of the table, made on first use; null for an invalid table.
    static std::shared_ptr<const ColorMatcher> ForTable(CTabHandle table);

    UInt32 IndexOf(const RGBColor& color) const;

    // Fills cells (1 << 3 * res entries) with the index nearest to each cell's centre; red uses the most
    // significant res bits of the cell number.
    static void BuildInverseTable(CTabHandle table, int res, UInt8* cells);

private:
    static UInt64 Key(const RGBColor& c) { return (UInt64(c.red) << 32) | (UInt64(c.green) << 16) | c.blue; }
    UInt32 Match(const RGBColor& color, UInt64 key) const;

    std::vector<std::pair<UInt64, UInt8>> mExact; // by colour key
    bool mGreys = true;
    std::vector<RGBColor> mColors;
    std::vector<UInt8> mGreyLevels; // by the mean level's top 12 bits
    mutable std::vector<UInt16> mCells; // 5-bit inverse table, kUnknownCell until first asked for
    // Recent answers by a hash of the colour, each its colour's key, a filled flag and the index in one word
    // (zero when empty), so matchers shared between threads never read half an answer.
    std::unique_ptr<std::atomic<UInt64>[]> mMemo;
};

} // namespace toolbox
