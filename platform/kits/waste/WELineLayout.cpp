/*
 * Breaks a text into lines by the advances of its characters and keeps them in a list sorted by
 * start, so that a line ends where the next begins and an offset is found by binary search.
 * LayoutAll builds the whole list, while Relayout replaces the lines of the edited paragraphs and
 * moves the starts behind them. Both cut their range at carriage returns, wrap each paragraph, and
 * take each line's height from the style runs it crosses. The text and the runs are held by
 * reference, so both must hold the edit before Relayout is called. A new width shows at the next
 * layout.
 */
#include "kits/waste/WELineLayout.h"

#include "kits/waste/WEObjectRecord.h"

#include <algorithm>

WELineLayout::WELineLayout(const std::string& text, const WEStyleRuns& runs, WETextMeasurer& measurer)
    : mText(text)
    , mRuns(runs)
    , mMeasurer(measurer)
{
}

void WELineLayout::LayoutAll()
{
    mLines.clear();
    LayoutParagraphs(0, SInt32(mText.size()), mLines);
}

// Works on whole paragraphs, as an edit can shift every break up to the next carriage return. With
// | for a carriage return and a wide layout, deleting offset 2 of ab|cd|ef gives delta -1 and the
// paragraph [0, 5): the lines at 0 and 3 become one, and the line at 6 moves to 5.
void WELineLayout::Relayout(SInt32 start, SInt32 oldEnd, SInt32 newEnd)
{
    const SInt32 length = SInt32(mText.size());
    const SInt32 delta = newEnd - oldEnd;
    SInt32 paragraphStart = start;
    while (paragraphStart > 0 && mText[size_t(paragraphStart - 1)] != '\r')
        --paragraphStart;
    SInt32 paragraphEnd = newEnd;
    while (paragraphEnd < length && mText[size_t(paragraphEnd)] != '\r')
        ++paragraphEnd;
    if (paragraphEnd < length)
        ++paragraphEnd;
    auto first = std::lower_bound(mLines.begin(), mLines.end(), paragraphStart,
        [](const WELine& line, SInt32 offset) { return line.start < offset; });
    // Finding no line at all is normal when text is added after a final carriage return. A line
    // that starts elsewhere means the list does not fit the text, so everything is laid out again.
    if (first != mLines.end() && first->start != paragraphStart) {
        LayoutAll();
        return;
    }
    // The stored lines still have their offsets from before the edit, so the paragraph's end is
    // taken back by delta to compare with them. The first line goes even when that old range is
    // empty, which replaces the single line of an empty text.
    const SInt32 oldParagraphEnd = paragraphEnd - delta;
    auto last = first;
    while (last != mLines.end() && (last == first || last->start < oldParagraphEnd))
        ++last;
    std::vector<WELine> fresh;
    LayoutParagraphs(paragraphStart, paragraphEnd, fresh);
    // Moved before the erase below, which invalidates last.
    for (auto it = last; it != mLines.end(); ++it)
        it->start += delta;
    const auto at = mLines.erase(first, last);
    mLines.insert(at, fresh.begin(), fresh.end());
    if (mLines.empty())
        LayoutAll();
}

void WELineLayout::LayoutParagraphs(SInt32 start, SInt32 end, std::vector<WELine>& out)
{
    if (mText.empty()) {
        std::vector<SInt16> none;
        out.push_back(MakeLine(0, 0, none, 0));
        return;
    }
    for (SInt32 p = start; p < end;) {
        SInt32 q = p;
        while (q < end && mText[size_t(q)] != '\r')
            ++q;
        if (q < end)
            ++q;
        LayoutParagraph(p, q, out);
        p = q;
    }
}

void WELineLayout::Advances(SInt32 start, SInt32 end, std::vector<SInt16>& advances)
{
    advances.clear();
    std::vector<SInt16> piece;
    const SInt32 length = SInt32(mText.size());
    for (size_t r = mRuns.RunAt(start); r < mRuns.Count() && mRuns[r].start < end; ++r) {
        const SInt32 a = std::max(start, mRuns[r].start);
        const SInt32 b = std::min(end, mRuns.RunEnd(r, length));
        if (b <= a)
            continue;
        // An object's width stands in for a measured advance, so wrapping and hit testing treat it
        // like a character.
        if (mRuns[r].object) {
            advances.insert(advances.end(), size_t(b - a), mRuns[r].object->size.h);
            continue;
        }
        mMeasurer.Advances(mRuns[r].style, mText.data() + a, b - a, piece);
        advances.insert(advances.end(), piece.begin(), piece.end());
    }
}

void WELineLayout::LayoutParagraph(SInt32 start, SInt32 end, std::vector<WELine>& out)
{
    std::vector<SInt16> advances;
    Advances(start, end, advances);
    SInt32 lineStart = start;
    SInt32 width = 0;
    SInt32 lastBreak = -1;
    for (SInt32 i = start; i < end; ++i) {
        const char c = mText[size_t(i)];
        const SInt16 advance = advances[size_t(i - start)];
        // Spaces and the carriage return never start a new line, and i > lineStart leaves at least
        // one character on each, however narrow the width. With advances of 10 and a width of 40,
        // "ab cd" overflows at d: the line [0, 3) is closed and c is carried over with width 10.
        if (c != ' ' && c != '\r' && width + advance > mWidth && i > lineStart) {
            const SInt32 breakAt = lastBreak > lineStart ? lastBreak : i;
            out.push_back(MakeLine(lineStart, breakAt, advances, start));
            lineStart = breakAt;
            width = 0;
            for (SInt32 k = breakAt; k < i; ++k)
                width += advances[size_t(k - start)];
            lastBreak = -1;
        }
        width += advance;
        if (c == ' ' || c == '\t')
            lastBreak = i + 1;
    }
    if (lineStart < end)
        out.push_back(MakeLine(lineStart, end, advances, start));
}

WELine WELineLayout::MakeLine(SInt32 start, SInt32 end, const std::vector<SInt16>& advances, SInt32 paragraphStart)
{
    WELine line;
    line.start = start;
    SInt16 ascent = 0;
    SInt16 below = 0;
    const SInt32 length = SInt32(mText.size());
    // Looks at one character at least, so that an empty line takes its height from the run at its
    // start.
    const SInt32 last = std::max(end, start + 1);
    for (size_t r = mRuns.RunAt(start); r < mRuns.Count() && mRuns[r].start < last; ++r) {
        if (mRuns.RunEnd(r, length) <= start && length > 0)
            continue;
        // An object stands on the baseline and adds nothing below it. Beside text of ascent 9,
        // descent 3 and leading 0, one 32 high gives ascent 32 and height 35.
        if (mRuns[r].object) {
            ascent = std::max(ascent, mRuns[r].object->size.v);
            continue;
        }
        const FontInfo& info = mMeasurer.Metrics(mRuns[r].style);
        ascent = std::max(ascent, info.ascent);
        below = std::max(below, SInt16(info.descent + info.leading));
    }
    line.ascent = ascent;
    line.height = SInt16(ascent + below);
    SInt32 visibleEnd = end;
    while (visibleEnd > start && (mText[size_t(visibleEnd - 1)] == ' ' || mText[size_t(visibleEnd - 1)] == '\r'))
        --visibleEnd;
    for (SInt32 k = start; k < visibleEnd; ++k)
        line.width += advances[size_t(k - paragraphStart)];
    return line;
}

SInt32 WELineLayout::LineEnd(SInt32 line) const
{
    return line + 1 < Count() ? mLines[size_t(line + 1)].start : SInt32(mText.size());
}

SInt32 WELineLayout::LineOfOffset(SInt32 offset) const
{
    auto it = std::upper_bound(
        mLines.begin(), mLines.end(), offset, [](SInt32 o, const WELine& line) { return o < line.start; });
    return it == mLines.begin() ? 0 : SInt32(it - mLines.begin() - 1);
}

SInt32 WELineLayout::Height(SInt32 first, SInt32 last) const
{
    SInt32 height = 0;
    for (SInt32 i = std::max<SInt32>(first, 0); i < std::min(last, Count()); ++i)
        height += mLines[size_t(i)].height;
    return height;
}

SInt32 WELineLayout::LineAtHeight(SInt32 v) const
{
    SInt32 top = 0;
    for (SInt32 i = 0; i < Count(); ++i) {
        top += mLines[size_t(i)].height;
        if (v < top)
            return i;
    }
    // This is -1 while nothing has been laid out.
    return Count() - 1;
}
