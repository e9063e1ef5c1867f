#pragma once

// The character styles of a text: runs, each from its start to the next run's, of one style; an object's run is
// one character long. There is always a first run at 0, also for an empty text, so that typing there has a style.

#include "kits/waste/WASTE.h"

#include <functional>
#include <memory>
#include <vector>

struct WERunStyle {
    short font = 0;
    Style face = 0;
    short size = 12;
    RGBColor color = { 0, 0, 0 };
    bool operator==(const WERunStyle& o) const
    {
        return font == o.font && face == o.face && size == o.size && color.red == o.color.red
            && color.green == o.color.green && color.blue == o.color.blue;
    }
};

struct WERun {
    SInt32 start = 0;
    WERunStyle style;
    std::shared_ptr<WEObjectRecord> object;
};

class WEStyleRuns {
public:
    explicit WEStyleRuns(const WERunStyle& initial);

    size_t Count() const { return mRuns.size(); }
    const WERun& operator[](size_t i) const { return mRuns[i]; }
    // The run holding offset; the last run at or past the end.
    size_t RunAt(SInt32 offset) const;
    SInt32 RunEnd(size_t run, SInt32 textLength) const;
    // The runs over [start, end), their starts counted from start.
    std::vector<WERun> Extract(SInt32 start, SInt32 end, SInt32 textLength) const;
    // [start, end) of a text of textLength becomes length characters styled by inserted (starts counted from
    // start; when empty, all in the style of the character before start).
    void Replace(SInt32 start, SInt32 end, SInt32 length, const std::vector<WERun>& inserted, SInt32 textLength);
    // Changes the style of every character of [start, end).
    void Apply(SInt32 start, SInt32 end, SInt32 textLength, const std::function<void(WERunStyle&)>& change);
    const WERunStyle& StyleAt(SInt32 offset) const { return mRuns[RunAt(offset)].style; }
    // The style that typing at offset takes: that of the character before it.
    const WERunStyle& StyleBefore(SInt32 offset) const { return StyleAt(offset > 0 ? offset - 1 : 0); }

private:
    // Joins neighbours of the same style, and drops empty runs, among runs lo to hi.
    void MergeAround(size_t lo, size_t hi);

    std::vector<WERun> mRuns;
};
