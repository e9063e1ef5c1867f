#pragma once

// A seed fill a bit a pixel: which pixels may be reached is a bit map of 64-bit words (bit i of a word is pixel
// 64 * word + i), and the flood follows horizontal and vertical neighbours a word at a time, marking the pixels it
// reaches in a second bit map.

#include "toolbox/quickdraw/PixelAccess.h"

#include <cstdint>
#include <utility>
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
    std::uint64_t Open(int y, int word) const;
    int RunLeft(int x, int y) const;
    int RunRight(int x, int y) const;
    void MarkRun(int y, int left, int right);
    // One seed for each open run of row y that meets [left, right].
    void PushRuns(int y, int left, int right);

    int mWidth;
    int mHeight;
    int mWords;
    std::vector<std::uint64_t> mOpen;
    std::vector<std::uint64_t> mReached;
    std::vector<std::pair<int, int>> mStack;
};

} // namespace toolbox
