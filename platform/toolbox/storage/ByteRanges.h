#pragma once

// The byte ranges that the structures of a file occupy, checked for sharing: a reader that trusts nothing in
// the bytes refuses structures that overlap. Both checks take O(n log n) in all, whatever the bytes claim.

#include "toolbox/base/MacTypes.h"

#include <vector>

namespace toolbox {

class ByteRanges {
public:
    // Adds [begin, end); an empty range occupies nothing.
    void Add(UInt64 begin, UInt64 end);
    // True when no two ranges share a byte.
    bool Disjoint();
    // Whether [begin, end) shares a byte with a range; only after Disjoint has answered true.
    bool Overlaps(UInt64 begin, UInt64 end) const;

private:
    struct Range {
        UInt64 begin;
        UInt64 end;
    };

    std::vector<Range> mRanges;
};

} // namespace toolbox
