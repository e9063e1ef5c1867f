#pragma once

// A pane that shows how often each of a colour channel's 256 values occurs: one bar per column in the channel's
// colour, the tallest count filling the pane. A column that covers several values shows the largest of their
// counts, so that a narrow peak is never lost between columns.

#include "views/CPane.h"

#include <array>

class CChannelHistogramPane : public CPane {
public:
    using Counts = std::array<long, 256>;

    CChannelHistogramPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
        short vEncl, const RGBColor& colour);

    // Takes the counts and redraws.
    void SetCounts(const Counts& newCounts);
    const Counts& GetCounts() const { return counts; }
    void Draw(const Rect* area) override;

private:
    Counts counts {};
    RGBColor colour;
};
