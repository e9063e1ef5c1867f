/*
 * Keeps the styles of a text as a sorted list of runs, each reaching to the start of the next. The
 * list is never empty and its first run starts at 0, which RunAt relies on. The text's length is
 * not stored, so callers pass it in to close the last run. Apply is built from Extract and
 * Replace, and Replace tidies the seams with MergeAround.
 */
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

// Starts in the result count from start, as Replace expects of its inserted runs.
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

// The textLength is the length before the edit. With A at 0 and B at 5 in 10 characters, putting 2
// characters of C over [3, 7) gives delta -2 and the runs A at 0, C at 3 and B at 5.
void WEStyleRuns::Replace(
    SInt32 start, SInt32 end, SInt32 length, const std::vector<WERun>& inserted, SInt32 textLength)
{
    // Only the runs that [start, end) touches are rebuilt; those after it move by the change in length.
    const WERunStyle before = StyleBefore(start);
    const SInt32 delta = length - (end - start);
    const size_t first = RunAt(start);
    // A run that begins before start stays, and is cut short by whatever now starts at start.
    const size_t from = mRuns[first].start < start ? first + 1 : first;
    std::vector<WERun> middle;
    if (length > 0) {
        if (inserted.empty())
            middle.push_back(WERun { start, before, nullptr });
        for (const WERun& run : inserted)
            if (run.start < length)
                middle.push_back(WERun { start + run.start, run.style, run.object });
    }
    size_t to = from; // one past the last run replaced
    if (end < textLength) {
        const size_t last = RunAt(end);
        // The run that holds end begins again behind the new text, so its remainder keeps its
        // style.
        WERun rest = mRuns[last];
        rest.start = end + delta;
        middle.push_back(rest);
        to = std::max(from, last + 1);
    } else {
        to = mRuns.size();
    }
    for (size_t i = to; i < mRuns.size(); ++i)
        mRuns[i].start += delta;
    mRuns.erase(mRuns.begin() + long(from), mRuns.begin() + long(std::max(from, to)));
    mRuns.insert(mRuns.begin() + long(from), middle.begin(), middle.end());
    // Deleting the whole text empties the list; a run with the old style then takes its place.
    if (mRuns.empty() || mRuns.front().start != 0)
        mRuns.insert(mRuns.begin(), WERun { 0, mRuns.empty() ? before : mRuns.front().style, nullptr });
    MergeAround(from == 0 ? 0 : from - 1, from + middle.size() + 1);
}

void WEStyleRuns::Apply(SInt32 start, SInt32 end, SInt32 textLength, const std::function<void(WERunStyle&)>& change)
{
    // With no characters to restyle, the lone run is changed, so that text typed next picks the
    // style up.
    if (textLength == 0) {
        change(mRuns.front().style);
        return;
    }
    std::vector<WERun> middle = Extract(start, end, textLength);
    for (WERun& run : middle)
        change(run.style);
    Replace(start, end, end - start, middle, textLength);
}

void WEStyleRuns::MergeAround(size_t lo, size_t hi)
{
    hi = std::min(hi, mRuns.size());
    for (size_t i = std::max<size_t>(lo, 1); i < hi && i < mRuns.size();) {
        WERun& previous = mRuns[i - 1];
        const WERun& run = mRuns[i];
        const bool empty = previous.start == run.start;
        const bool same = !run.object && !previous.object && previous.style == run.style;
        // Two runs with one start mean the earlier covers nothing, so the later wins. Stepping
        // back compares it with its new neighbour. Object runs are not joined even when their
        // styles match, as each stands for its own object.
        if (empty) {
            mRuns.erase(mRuns.begin() + long(i - 1));
            i = std::max<size_t>(1, i - 1);
        } else if (same) {
            mRuns.erase(mRuns.begin() + long(i));
        } else {
            ++i;
        }
    }
}
