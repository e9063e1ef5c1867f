/*
 * Edits styled text and keeps its runs, paragraph alignments, lines, selection and a single undo
 * record in step. Text changes go through ReplaceRaw, which updates runs, text, alignments and
 * lines in that order, while its callers look after mUndo, mTyping and the caret. ChangeStyle and
 * SetAlignment leave the text alone. Offsets are bytes into mText, and paragraphs end at '\r'.
 */
#include "kits/waste/WEEngine.h"

#include "kits/waste/WEPainter.h"

#include <algorithm>

namespace {

WERunStyle PortStyle()
{
    GrafPtr port = nullptr;
    GetPort(&port);
    WERunStyle style;
    if (port) {
        style.font = GetPortTextFont(CGrafPtr(port));
        style.face = GetPortTextFace(CGrafPtr(port));
        style.size = GetPortTextSize(CGrafPtr(port));
        GetForeColor(&style.color);
    }
    if (style.size <= 0)
        style.size = 12;
    return style;
}

} // namespace

// The class declares mText, mRuns and mMeasurer before mLayout, so they exist when mLayout is
// given them; that order must stay.
WEEngine::WEEngine(const WELongRect& destRect, const WELongRect& viewRect, UInt32 features)
    : dest(destRect)
    , view(viewRect)
    , mFeatures(features)
    , mRuns(PortStyle())
    , mLayout(mText, mRuns, mMeasurer)
{
    mLayout.SetWidth(dest.right - dest.left);
    mLayout.LayoutAll();
}

SInt16 WEEngine::SetFeature(SInt16 feature, SInt16 action)
{
    if (feature < 0 || feature > 31)
        return 0;
    const bool was = Feature(feature);
    if (action == weBitSet)
        mFeatures |= UInt32(1) << feature;
    else if (action == weBitClear)
        mFeatures &= ~(UInt32(1) << feature);
    // ReplaceRaw and ChangeStyle only set layoutStale while recalculation is inhibited, so the
    // lines are caught up when the bit goes from set to clear.
    if (feature == weFInhibitRecal && was && !Feature(feature) && layoutStale)
        Recalculate();
    return was ? 1 : 0;
}

void WEEngine::Recalculate()
{
    mLayout.SetWidth(dest.right - dest.left);
    mLayout.LayoutAll();
    layoutStale = false;
}

void WEEngine::Redraw()
{
    if (!Feature(weFInhibitRedraw))
        WEPainter(*this).Draw(nullptr);
}

void WEEngine::Select(SInt32 start, SInt32 end)
{
    start = Clamp(start);
    end = Clamp(end);
    if (start > end)
        std::swap(start, end);
    // Selecting the same range again keeps the typing sequence, the null style and the input area;
    // a real change ends all three.
    if (start != mSelStart || end != mSelEnd) {
        mTyping = false;
        mHasNullStyle = false;
        StopInput();
    }
    mSelStart = start;
    mSelEnd = end;
}

WERunStyle WEEngine::TypingStyle() const
{
    return mHasNullStyle ? mNullStyle : mRuns.StyleBefore(mSelStart);
}

void WEEngine::SetNullStyle(const WERunStyle& style)
{
    mNullStyle = style;
    mHasNullStyle = true;
}

// Expects start <= end, both within the text, and leaves the undo record and the selection to the
// caller.
void WEEngine::ReplaceRaw(SInt32 start, SInt32 end, const std::string& text, const std::vector<WERun>& runs)
{
    const SInt32 before = Length();
    const SInt32 length = SInt32(text.size());
    mRuns.Replace(start, end, length, runs, before);
    mText.replace(size_t(start), size_t(end - start), text);
    ShiftAlignments(start, end, length - (end - start));
    if (Feature(weFInhibitRecal))
        layoutStale = true;
    else
        mLayout.Relayout(start, end, start + length);
    ++mModCount;
}

// True while the caret sits right after the text typed so far: a record with start 5 and length 3
// is continued at 8 and nowhere else. A record that has been undone is not extended, since its
// length then covers the restored text.
bool WEEngine::ContinuesTyping(SInt32 at) const
{
    return mTyping && mUndo.kind == weAKTyping && !mUndo.redo && at == mUndo.start + mUndo.length;
}

void WEEngine::Replace(
    SInt32 start, SInt32 end, const std::string& text, const std::vector<WERun>& runs, WEActionKind kind)
{
    start = Clamp(start);
    end = Clamp(end);
    if (end < start)
        std::swap(start, end);
    std::vector<WERun> styled = runs;
    if (styled.empty() && !text.empty() && mHasNullStyle && start == mSelStart)
        styled.push_back(WERun { 0, mNullStyle, nullptr });
    // The record must be taken before ReplaceRaw, while the old text and runs are still there.
    if (kind != weAKNone && Feature(weFUndo)) {
        mUndo = WEUndoRecord { kind, start, SInt32(text.size()), mText.substr(size_t(start), size_t(end - start)),
            mRuns.Extract(start, end, Length()), false };
    } else if (kind != weAKTyping) {
        mUndo = WEUndoRecord();
    }
    ReplaceRaw(start, end, text, styled);
    mTyping = false;
    mHasNullStyle = false;
    StopInput();
    mSelStart = mSelEnd = start + SInt32(text.size());
}

void WEEngine::Type(char c)
{
    StopInput();
    const SInt32 at = mSelStart;
    if (mSelEnd == mSelStart && ContinuesTyping(at)) {
        std::vector<WERun> styled;
        if (mHasNullStyle)
            styled.push_back(WERun { 0, mNullStyle, nullptr });
        ReplaceRaw(at, at, std::string(1, c), styled);
        ++mUndo.length;
        mHasNullStyle = false;
        mSelStart = mSelEnd = at + 1;
        return;
    }
    Replace(mSelStart, mSelEnd, std::string(1, c), {}, weAKTyping);
    mTyping = true;
}

void WEEngine::Move(SInt32 start, SInt32 end, SInt32 to)
{
    start = Clamp(start);
    end = Clamp(end);
    to = Clamp(to);
    if (start >= end || (to >= start && to <= end))
        return;
    // The span from the moved text to the place it goes becomes the two pieces the other way round.
    const SInt32 low = std::min(start, to);
    // For "abcdef" with start 1, end 3 and to 5, low is 1 and high is 5; the pieces are "de" then
    // "bc", giving "adebcf" with [3, 5) selected.
    const SInt32 high = std::max(end, to);
    const SInt32 split = to < start ? start : end;
    const SInt32 firstEnd = to < start ? end : high;
    const SInt32 firstStart = to < start ? start : end;
    const SInt32 secondStart = to < start ? low : start;
    const SInt32 secondEnd = to < start ? split : end;
    std::string text = mText.substr(size_t(firstStart), size_t(firstEnd - firstStart));
    std::vector<WERun> runs = mRuns.Extract(firstStart, firstEnd, Length());
    const SInt32 shift = SInt32(text.size());
    text += mText.substr(size_t(secondStart), size_t(secondEnd - secondStart));
    // Runs of the second piece count from its own beginning and must be moved past the first
    // piece: by 2 in the example above.
    for (WERun run : mRuns.Extract(secondStart, secondEnd, Length())) {
        run.start += shift;
        runs.push_back(run);
    }
    Replace(low, high, text, runs, weAKDrag);
    const SInt32 length = end - start;
    if (to < start)
        Select(to, to + length);
    else
        Select(to - length, to);
}

void WEEngine::UpdateInput(const std::string& text, SInt32 fixLength)
{
    if (!InInput()) {
        // A session starts a typing action of its own over the selection.
        Replace(mSelStart, mSelEnd, std::string(), {}, weAKTyping);
        mTyping = true;
        mInputStart = mInputEnd = mSelStart;
    }
    // Say the area is [10, 10) and "abc" arrives with fixLength 1: the undo length grows by 3 and
    // the area becomes [11, 13). If "xyzw" then arrives with fixLength 4, only [11, 13) is
    // replaced, the undo length grows by 2, and the empty area at 15 ends the session.
    const SInt32 length = SInt32(text.size());
    std::vector<WERun> styled;
    if (mHasNullStyle)
        styled.push_back(WERun { 0, mNullStyle, nullptr });
    ReplaceRaw(mInputStart, mInputEnd, text, styled);
    if (mUndo.kind == weAKTyping && Feature(weFUndo))
        mUndo.length += length - (mInputEnd - mInputStart);
    mInputEnd = mInputStart + length;
    mInputStart += std::clamp<SInt32>(fixLength, 0, length);
    mSelStart = mSelEnd = mInputEnd;
    if (mInputStart == mInputEnd)
        StopInput();
}

void WEEngine::DeleteKey(bool forward)
{
    StopInput();
    SInt32 start = mSelStart;
    SInt32 end = mSelEnd;
    if (start == end) {
        if (forward ? end >= Length() : start <= 0)
            return;
        if (forward)
            ++end;
        else
            --start;
    }
    if (!forward && mSelStart == mSelEnd && ContinuesTyping(end) && Feature(weFUndo)) {
        if (mUndo.length > 0) {
            --mUndo.length;
        } else {
            // Backspacing past the point where typing began eats older text, which Undo must
            // restore. With start 5 and length 0, the character at 4 goes in front of mUndo.text,
            // the saved runs move up by 1 and start becomes 4.
            mUndo.text.insert(0, 1, mText[size_t(start)]);
            std::vector<WERun> runs = mRuns.Extract(start, end, Length());
            for (WERun run : mUndo.runs) {
                run.start += 1;
                runs.push_back(run);
            }
            WEStyleRuns joined(runs.front().style);
            joined.Replace(0, 0, SInt32(mUndo.text.size()), runs, 0);
            mUndo.runs = joined.Extract(0, SInt32(mUndo.text.size()), SInt32(mUndo.text.size()));
            mUndo.start = start;
        }
        ReplaceRaw(start, end, std::string(), {});
        mSelStart = mSelEnd = start;
        return;
    }
    Replace(start, end, std::string(), {}, weAKTyping);
    mTyping = true;
}

void WEEngine::ChangeStyle(SInt32 start, SInt32 end, const std::function<void(WERunStyle&)>& change)
{
    start = Clamp(start);
    end = Clamp(end);
    // An empty range changes the style for the next text typed at the caret; with no text at all
    // the runs' own style changes too.
    if (start >= end) {
        WERunStyle style = TypingStyle();
        change(style);
        SetNullStyle(style);
        if (Length() == 0)
            mRuns.Apply(0, 0, 0, change);
        return;
    }
    if (Feature(weFUndo))
        mUndo = WEUndoRecord { weAKSetStyle, start, end - start, mText.substr(size_t(start), size_t(end - start)),
            mRuns.Extract(start, end, Length()), false };
    else
        mUndo = WEUndoRecord();
    mRuns.Apply(start, end, Length(), change);
    if (Feature(weFInhibitRecal))
        layoutStale = true;
    else
        mLayout.Relayout(start, end, end);
    ++mModCount;
    mTyping = false;
}

void WEEngine::Restyle(SInt32 start, SInt32 end, const std::vector<WERun>& runs)
{
    // The empty change is made for its side effects: it saves the old styles as the undo record
    // and ends typing.
    ChangeStyle(start, end, [](WERunStyle&) {});
    for (size_t i = 0; i < runs.size(); ++i) {
        // Each run reaches to the start of the next, the last one to end. Only the styles are
        // taken, so objects named in runs are ignored.
        const SInt32 a = Clamp(start + runs[i].start);
        const SInt32 b = i + 1 < runs.size() ? Clamp(start + runs[i + 1].start) : Clamp(end);
        const WERunStyle style = runs[i].style;
        if (a < b)
            mRuns.Apply(a, b, Length(), [style](WERunStyle& target) { target = style; });
    }
    mLayout.Relayout(Clamp(start), Clamp(end), Clamp(end));
}

OSErr WEEngine::Undo()
{
    if (mUndo.kind == weAKNone)
        return weCantUndoErr;
    const SInt32 end = mUndo.start + mUndo.length;
    std::string text = mText.substr(size_t(mUndo.start), size_t(mUndo.length));
    std::vector<WERun> runs = mRuns.Extract(mUndo.start, end, Length());
    ReplaceRaw(mUndo.start, end, mUndo.text, mUndo.runs);
    // The record is turned round, with the length read before the swap: after "abc" was typed over
    // "x" at 5, Undo leaves length 1 and text "abc", so a second call puts "abc" back.
    mUndo.length = SInt32(mUndo.text.size());
    mUndo.text.swap(text);
    mUndo.runs.swap(runs);
    mUndo.redo = !mUndo.redo;
    mTyping = false;
    mHasNullStyle = false;
    mSelStart = mUndo.start;
    mSelEnd = mUndo.start + mUndo.length;
    return noErr;
}

FourCharCode WEEngine::AlignmentAt(SInt32 offset) const
{
    // Takes the last entry starting at or before offset: with entries at 0 and 20, offset 19
    // belongs to the first.
    auto it = std::upper_bound(
        mAlignments.begin(), mAlignments.end(), offset, [](SInt32 o, const WEAlignment& a) { return o < a.start; });
    return it == mAlignments.begin() ? FourCharCode('deft') : std::prev(it)->tag;
}

// An entry at start stays, those in (start, end] go with the paragraph breaks before them, and
// later ones move by delta. Deleting [4, 10) drops an entry at 8 and moves one at 20 to 14.
void WEEngine::ShiftAlignments(SInt32 start, SInt32 end, SInt32 delta)
{
    auto first = std::upper_bound(
        mAlignments.begin(), mAlignments.end(), start, [](SInt32 o, const WEAlignment& a) { return o < a.start; });
    auto last
        = std::upper_bound(first, mAlignments.end(), end, [](SInt32 o, const WEAlignment& a) { return o < a.start; });
    for (auto it = last; it != mAlignments.end(); ++it)
        it->start += delta;
    mAlignments.erase(first, last);
}

void WEEngine::SetAlignment(SInt32 start, SInt32 end, FourCharCode tag)
{
    start = Clamp(start);
    end = Clamp(end);
    SInt32 first = start;
    while (first > 0 && mText[size_t(first - 1)] != '\r')
        --first;
    SInt32 after = end;
    while (after < Length() && mText[size_t(after)] != '\r')
        ++after;
    const bool hasNext = after < Length();
    // Read before any entry is changed, so that the next paragraph keeps its alignment. In
    // "aa\rbb\rcc" with start and end 3, first is 3, after is 5 and the entry for "cc" belongs at
    // 6.
    const FourCharCode following = hasNext ? AlignmentAt(after + 1) : 0;
    auto from = std::lower_bound(
        mAlignments.begin(), mAlignments.end(), first, [](const WEAlignment& a, SInt32 o) { return a.start < o; });
    auto to
        = std::upper_bound(from, mAlignments.end(), after, [](SInt32 o, const WEAlignment& a) { return o < a.start; });
    if (hasNext && (to == mAlignments.end() || to->start != after + 1))
        to = mAlignments.insert(to, WEAlignment { after + 1, following });
    // The insertion may have moved the vector's storage, so both iterators are found again before
    // erasing.
    from = std::lower_bound(
        mAlignments.begin(), mAlignments.end(), first, [](const WEAlignment& a, SInt32 o) { return a.start < o; });
    to = std::lower_bound(
        from, mAlignments.end(), after + 1, [](const WEAlignment& a, SInt32 o) { return a.start < o; });
    from = mAlignments.erase(from, to);
    mAlignments.insert(from, WEAlignment { first, tag });
    ++mModCount;
}
