#pragma once

// A stable sort of a pointer array with the caller's comparison.

class CVoidPtrArray;

// Sorts the array's items; item a goes before item b only when compare (a, b, refCon) answers exactly -1, so
// items compared as anything else (other negative values too) keep their order.
void ArraySort(CVoidPtrArray* array, short (*compare)(void*, void*, long), long refCon);
