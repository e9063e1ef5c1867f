#include "imageops/ArraySort.h"

#include "foundation/CVoidPtrArray.h"

#include <vector>

namespace {

using Compare = short (*)(void*, void*, long);

// Merge sort of items[first, last) through buffer; a later item moves ahead only when it compares as -1.
void MergeSort(
    std::vector<void*>& items, std::vector<void*>& buffer, size_t first, size_t last, Compare compare, long refCon)
{
    if (last - first < 2)
        return;
    size_t middle = first + (last - first) / 2;
    MergeSort(items, buffer, first, middle, compare, refCon);
    MergeSort(items, buffer, middle, last, compare, refCon);
    size_t left = first, right = middle, out = first;
    while (left < middle && right < last)
        buffer[out++] = compare(items[right], items[left], refCon) == -1 ? items[right++] : items[left++];
    while (left < middle)
        buffer[out++] = items[left++];
    while (right < last)
        buffer[out++] = items[right++];
    std::copy(buffer.begin() + long(first), buffer.begin() + long(last), items.begin() + long(first));
}

} // namespace

void ArraySort(CVoidPtrArray* array, Compare compare, long refCon)
{
    if (!array || !compare)
        return;
    long count = array->GetNumItems();
    std::vector<void*> items;
    for (long i = 1; i <= count; ++i)
        items.push_back(array->NthItem(i));
    std::vector<void*> buffer(items.size());
    MergeSort(items, buffer, 0, items.size(), compare, refCon);
    for (long i = 1; i <= count; ++i)
        array->Store(items[size_t(i - 1)], i);
}
