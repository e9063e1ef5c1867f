/*
 * Takes objects out of a private copy of the image: the scan stops at the first pixel still set, a
 * fill clears that pixel's whole object from the copy and lists its runs, and the next call scans
 * on from the same row, which may hold more objects.
 */
#include "CObjectSpans.h"

#include <algorithm>

CObjectSpans::CObjectSpans(const CBitPlane& image)
    : left(image)
{
}

short CObjectSpans::PercentDone() const
{
    return short(row * 100 / left.Height());
}

bool CObjectSpans::Next(std::vector<Span>& spans, Rect& bounds)
{
    spans.clear();
    for (; row < left.Height(); ++row) {
        const UInt64* words = left.Row(row);
        for (long i = 0; i < left.WordsPerRow(); ++i) {
            if (!words[i])
                continue;
            // The top bit of a word is its leftmost pixel: with i = 1 and three leading zeros, x
            // is 64 + 3 = 67.
            const long x = i * 64 + __builtin_clzll(words[i]);
            Fill(x, row, spans);
            bounds = Rect { SInt16(spans.front().y), SInt16(spans.front().left), SInt16(spans.front().y + 1),
                SInt16(spans.front().right) };
            for (const Span& s : spans) {
                bounds.top = std::min<short>(bounds.top, short(s.y));
                bounds.bottom = std::max<short>(bounds.bottom, short(s.y + 1));
                bounds.left = std::min<short>(bounds.left, short(s.left));
                bounds.right = std::max<short>(bounds.right, short(s.right));
            }
            return true;
        }
    }
    return false;
}

// A scan-line fill: each seed's run is taken whole, and the runs above and below it seed the next ones.
void CObjectSpans::Fill(long x, long y, std::vector<Span>& spans)
{
    seeds.assign(1, { x, y });
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        // Two runs can seed the same neighbour, which is already cleared when its second seed
        // comes up.
        if (!left.Get(sx, sy))
            continue;
        long l = sx, r = sx + 1;
        while (l > 0 && left.Get(l - 1, sy))
            --l;
        while (r < left.Width() && left.Get(r, sy))
            ++r;
        left.ClearSpan(sy, l, r);
        spans.push_back({ sy, l, r });
        for (long ny : { sy - 1, sy + 1 }) {
            if (ny < 0 || ny >= left.Height())
                continue;
            // Seeds only the start of each stretch: for l = 2, r = 6 and pixels 1 to 3 and 5 set
            // in row ny, the seeds are 2 and 5.
            for (long nx = l; nx < r; ++nx)
                if (left.Get(nx, ny) && (nx == l || !left.Get(nx - 1, ny)))
                    seeds.push_back({ nx, ny });
        }
    }
}
