/*
 * Copies the pointers into a vector, merges them there with StableMergeSort and stores them back;
 * array positions count from 1, vector positions from 0.
 */
#include "imageops/ArraySort.h"

#include "foundation/CVoidPtrArray.h"

void ArraySort(CVoidPtrArray* array, short (*compare)(void*, void*, long), long refCon)
{
    if (!array || !compare)
        return;
    long count = array->GetNumItems();
    std::vector<void*> items;
    for (long i = 1; i <= count; ++i)
        items.push_back(array->NthItem(i));
    StableMergeSort(
        items, [compare, refCon](void* later, void* earlier) { return compare(later, earlier, refCon) == -1; });
    for (long i = 1; i <= count; ++i)
        array->Store(items[size_t(i - 1)], i);
}
