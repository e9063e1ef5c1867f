#pragma once

// A seed fill a bit a pixel: which pixels may be reached is a bit map of 64-bit words (bit i of a word is pixel
// 64 * word + i), and the pixels reached are a second one. The flood fills whole runs of a row a word at a time
// and spreads from each row whose reached pixels changed to the rows above and below it.

#include "toolbox/quickdraw/PixelAccess.h"

#include <cstdint>
#include <vector>

namespace toolbox {

class BitFlood {
public:
    BitFlood(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // The open pixels: those of the source rectangle starting at (left, top) whose value is value. The source
    // must have 8, 16 or 32 bits a pixel and hold the rectangle.
    void MatchValue(const PixelAccess& source, int left, int top, UInt32 value);
    // Reaches every open pixel connected to (x, y); nothing when that pixel is not open.
    void Fill(int x, int y);
    bool Reached(int x, int y) const;
    // Writes the reached pixels into the 1-bit map from (left, top), byte-aligned, one bit each, leaving the bits
    // beyond the width as they were.
    void StoreReached(const PixelAccess& mask, int left, int top) const;

private:
    // Words first to last of a row; empty when last < first.
    struct Range {
        int first;
        int last;
    };
    // Reaches the whole open runs of row y that hold a seed of words; answers the words whose reached pixels
    // changed.
    Range FillRuns(int y, const std::uint64_t* seeds, Range words);
    // Reaches the open runs of row to that touch the reached pixels of words of row from.
    Range Spread(int from, int to, Range words);

    int mWidth;
    int mHeight;
    int mWords;
    std::vector<std::uint64_t> mOpen;
    std::vector<std::uint64_t> mReached;
    std::vector<std::uint64_t> mSeeds;
};

} // namespace toolbox
