/*
 * Collects a window's values and finds their lower median by quickselect, narrowing the range
 * around one rank. Count follows the insert pointer, so Empty makes the storage reusable.
 */
#include "CMedianArray.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"

#include <new>
#include <utility>

CMedianArray::CMedianArray(long capacity)
{
    const long count = SInt16(capacity);
    if (count <= 0)
        Failure(memFullErr, 0);
    values.reset(new (std::nothrow) UInt32[size_t(count)]);
    FailIfNull(values.get());
    addrNextInsert = values.get();
    addrLastItem = values.get() + count;
}

void CMedianArray::Add(UInt32 value)
{
    QX_ASSERT(addrNextInsert != addrLastItem);
    *addrNextInsert++ = value;
    odd = !odd;
}

UInt32 CMedianArray::Median()
{
    const long n = Count();
    // Nine values give (9 + 1) / 2 - 1 = 4, the middle index; four give 4 / 2 - 1 = 1.
    const long rank = (n + (odd ? 1 : 0)) / 2 - 1;
    UInt32* a = values.get();
    long low = 0, high = n - 1;
    while (low < high) {
        // The last value of the range is the pivot; the two scans swap what lies on the wrong side of it.
        const UInt32 pivot = a[high];
        long i = low, j = high - 1;
        for (;;) {
            // Needs no bound, since the pivot at high stops it.
            while (a[i] < pivot)
                ++i;
            while (j > low && a[j] > pivot)
                --j;
            if (i >= j)
                break;
            std::swap(a[i], a[j]);
            ++i;
            --j;
        }
        std::swap(a[i], a[high]);
        // The pivot now has its final rank.
        if (i == rank)
            break;
        if (i < rank)
            low = i + 1;
        else
            high = i - 1;
    }
    return a[rank];
}
