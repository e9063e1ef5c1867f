#pragma once

// A stable sort of a pointer array with the caller's comparison.

#include <algorithm>
#include <cstddef>
#include <vector>

class CVoidPtrArray;

// Sorts the array's items; item a goes before item b only when compare (a, b, refCon) answers exactly -1, so
// items compared as anything else (other negative values too) keep their order.
void ArraySort(CVoidPtrArray* array, short (*compare)(void*, void*, long), long refCon);

// The merges ArraySort makes, on items of any kind: a later item moves ahead of an earlier one only when
// goesFirst (later, earlier) is true. Under a strict order every stable sort gives the same result; under one
// that is not (NaN against numbers compares neither way) this is the order ArraySort gives.
template <class Item, class GoesFirst> void StableMergeSort(std::vector<Item>& items, GoesFirst goesFirst)
{
    std::vector<Item> buffer(items.size());
    auto sort = [&](auto& self, size_t first, size_t last) -> void {
        if (last - first < 2)
            return;
        const size_t middle = first + (last - first) / 2;
        self(self, first, middle);
        self(self, middle, last);
        size_t left = first, right = middle, out = first;
        while (left < middle && right < last)
            buffer[out++] = goesFirst(items[right], items[left]) ? items[right++] : items[left++];
        while (left < middle)
            buffer[out++] = items[left++];
        while (right < last)
            buffer[out++] = items[right++];
        std::copy(buffer.begin() + long(first), buffer.begin() + long(last), items.begin() + long(first));
    };
    sort(sort, 0, items.size());
}
