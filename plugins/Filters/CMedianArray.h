#pragma once

// The values of one median window, gathered pixel by pixel into storage made once per pass, and the lower
// median of them found by partial selection in place (no sort).

#include "toolbox/base/MacTypes.h"

#include <memory>

class CMedianArray {
public:
    // Room for capacity values (a 16-bit count: 441 for a 21 x 21 window); fails with -108 when it cannot be
    // made.
    explicit CMedianArray(long capacity);
    CMedianArray(const CMedianArray&) = delete;
    CMedianArray& operator=(const CMedianArray&) = delete;

    void Add(UInt32 value);
    // The value of ascending rank ((n + n mod 2) div 2) - 1 of the n values added: the middle one for odd n,
    // the lower middle one for even n. Reorders the values; at least one must have been added.
    UInt32 Median();
    void Empty()
    {
        addrNextInsert = values.get();
        odd = false;
    }
    long Count() const { return long(addrNextInsert - values.get()); }

private:
    std::unique_ptr<UInt32[]> values;
    UInt32* addrNextInsert = nullptr;
    UInt32* addrLastItem = nullptr;
    bool odd = false;
};
