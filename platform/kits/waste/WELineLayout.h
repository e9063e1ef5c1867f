#pragma once

// The lines of a text: where each starts, its height, ascent and width. Lines break after a carriage return
// and where a line leaves the width, after its last space (inside a word when the word alone is wider); spaces
// at a line's end hang past the edge. A text ending with a carriage return has no line after it; an empty text
// has one empty line.

#include "kits/waste/WETextMeasurer.h"

#include <string>
#include <vector>

struct WELine {
    SInt32 start = 0;
    SInt16 height = 0;
    SInt16 ascent = 0;
    SInt32 width = 0; // without the hanging spaces and the carriage return
};

class WELineLayout {
public:
    WELineLayout(const std::string& text, const WEStyleRuns& runs, WETextMeasurer& measurer);

    void SetWidth(SInt32 width) { mWidth = width; }
    SInt32 Width() const { return mWidth; }
    void LayoutAll();
    // After [start, oldEnd) of the text was replaced by [start, newEnd): lays out the paragraphs it touched.
    void Relayout(SInt32 start, SInt32 oldEnd, SInt32 newEnd);

    SInt32 Count() const { return SInt32(mLines.size()); }
    const WELine& operator[](SInt32 line) const { return mLines[size_t(line)]; }
    SInt32 LineEnd(SInt32 line) const;
    SInt32 LineOfOffset(SInt32 offset) const;
    // Pixels of lines [first, last).
    SInt32 Height(SInt32 first, SInt32 last) const;
    // The line at a height from the top (the last line below the text).
    SInt32 LineAtHeight(SInt32 v) const;
    // The advance of every character of [start, end).
    void Advances(SInt32 start, SInt32 end, std::vector<SInt16>& advances);

private:
    void LayoutParagraphs(SInt32 start, SInt32 end, std::vector<WELine>& out);
    void LayoutParagraph(SInt32 start, SInt32 end, std::vector<WELine>& out);
    WELine MakeLine(SInt32 start, SInt32 end, const std::vector<SInt16>& advances, SInt32 paragraphStart);

    const std::string& mText;
    const WEStyleRuns& mRuns;
    WETextMeasurer& mMeasurer;
    SInt32 mWidth = 0x3FFFFFFF;
    std::vector<WELine> mLines;
};
