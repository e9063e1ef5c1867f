/*
 * Keeps a copy of the 256 counts and draws them as vertical bars inside a one-pixel frame, scaled
 * to the largest count.
 */
#include "imageops/CChannelHistogramPane.h"

#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>

CChannelHistogramPane::CChannelHistogramPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
    short hEncl, short vEncl, const RGBColor& colour)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
    , colour(colour)
{
}

void CChannelHistogramPane::SetCounts(const Counts& newCounts)
{
    counts = newCounts;
    Refresh();
}

void CChannelHistogramPane::Draw(const Rect*)
{
    Rect box = { 0, 0, short(height), short(width) };
    EraseRect(&box);
    FrameRect(&box);
    // At least 1, so that counts that are all zero do not divide by zero.
    const long most = std::max(1L, *std::ranges::max_element(counts));
    const int columns = width - 2, tallest = height - 2;
    RGBForeColor(&colour);
    for (int x = 0; x < columns; ++x) {
        // With 128 columns, column 5 covers values 10 and 11; with more than 256 columns, first +
        // 1 still gives each column one value.
        const auto first = counts.begin() + x * 256 / columns;
        const auto last = std::max(first + 1, counts.begin() + (x + 1) * 256 / columns);
        const int bar = int(*std::max_element(first, last) * tallest / most);
        if (bar > 0) {
            MoveTo(SInt16(1 + x), SInt16(height - 2));
            // Both ends are drawn, so the line is bar pixels long.
            LineTo(SInt16(1 + x), SInt16(height - 1 - bar));
        }
    }
    ForeColor(blackColor);
}
