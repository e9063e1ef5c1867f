#include "kits/waste/WEStyleRuns.h"

#include <algorithm>

WEStyleRuns::WEStyleRuns(const WERunStyle& initial)
{
    mRuns.push_back(WERun { 0, initial, nullptr });
}

size_t WEStyleRuns::RunAt(SInt32 offset) const
{
    auto it = std::upper_bound(
        mRuns.begin(), mRuns.end(), offset, [](SInt32 o, const WERun& run) { return o < run.start; });
    return it == mRuns.begin() ? 0 : size_t(it - mRuns.begin() - 1);
}

SInt32 WEStyleRuns::RunEnd(size_t run, SInt32 textLength) const
{
    return run + 1 < mRuns.size() ? mRuns[run + 1].start : textLength;
}

std::vector<WERun> WEStyleRuns::Extract(SInt32 start, SInt32 end, SInt32 textLength) const
{
    std::vector<WERun> out;
    if (end <= start)
        return out;
    for (size_t i = RunAt(start); i < mRuns.size() && mRuns[i].start < end; ++i) {
        if (RunEnd(i, textLength) <= start)
            continue;
        WERun piece = mRuns[i];
        piece.start = std::max(piece.start, start) - start;
        out.push_back(piece);
    }
    return out;
}

void WEStyleRuns::Replace(
    SInt32 start, SInt32 end, SInt32 length, const std::vector<WERun>& inserted, SInt32 textLength)
{
    const WERunStyle before = StyleBefore(start);
    const SInt32 delta = length - (end - start);
    std::vector<WERun> runs;
    runs.reserve(mRuns.size() + inserted.size() + 1);
    for (const WERun& run : Extract(0, start, textLength))
        runs.push_back(run);
    if (length > 0) {
        if (inserted.empty())
            runs.push_back(WERun { start, before, nullptr });
        for (const WERun& run : inserted)
            if (run.start < length)
                runs.push_back(WERun { start + run.start, run.style, run.object });
    }
    for (WERun run : Extract(end, textLength, textLength)) {
        run.start += end + delta;
        runs.push_back(run);
    }
    if (runs.empty() || runs.front().start != 0)
        runs.insert(runs.begin(), WERun { 0, runs.empty() ? before : runs.front().style, nullptr });
    mRuns.swap(runs);
    Merge();
}

void WEStyleRuns::Apply(SInt32 start, SInt32 end, SInt32 textLength, const std::function<void(WERunStyle&)>& change)
{
    if (textLength == 0) {
        change(mRuns.front().style);
        return;
    }
    std::vector<WERun> middle = Extract(start, end, textLength);
    for (WERun& run : middle)
        change(run.style);
    Replace(start, end, end - start, middle, textLength);
}

void WEStyleRuns::Merge()
{
    std::vector<WERun> merged;
    merged.reserve(mRuns.size());
    for (WERun& run : mRuns) {
        if (!merged.empty() && merged.back().start == run.start)
            merged.pop_back();
        if (!merged.empty() && !run.object && !merged.back().object && merged.back().style == run.style)
            continue;
        merged.push_back(std::move(run));
    }
    mRuns.swap(merged);
}
