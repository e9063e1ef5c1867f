#pragma once

// The parts of the screen drawn since they were last shown, as a few rectangles (global). A rectangle that
// overlaps or touches one already noted joins it; past kMaxRects the two whose union grows least are
// joined, so that the list stays short however much is drawn.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

namespace toolbox {

class ScreenChanges {
public:
    static constexpr size_t kMaxRects = 16;

    void Add(const Rect& r);
    // The rectangles noted, no two of them overlapping or touching; the list is left empty.
    std::vector<Rect> Take();
    bool Empty() const { return mRects.empty(); }

private:
    void JoinCheapestPair();

    std::vector<Rect> mRects;
};

} // namespace toolbox
