/*
 * Lets a nearest-neighbour scaler look up the source column or row of a destination pixel instead
 * of dividing for each one. Both constructors end in Create, which sizes the tables from the
 * stored destination sizes and has fillarray fill them.
 */
#include "imageops/CScalerHelper.h"

#include "foundation/Failure.h"

#include <algorithm>
#include <new>

CScalerHelper::CScalerHelper(const Rect* source, const Rect* destination)
    : CScalerHelper(destination->right - destination->left, destination->bottom - destination->top,
        source->right - source->left, source->bottom - source->top)
{
}

CScalerHelper::CScalerHelper(int dw, int dh, int sw, int sh)
    : destinationWidth(dw)
    , destinationHeight(dh)
    , sourceWidth(sw)
    , sourceHeight(sh)
{
    Create();
}

void CScalerHelper::Create()
{
    try {
        // A negative size gives an empty table, and fillarray's loop then does not run.
        columns.assign(size_t(std::max(destinationWidth, 0)), 0);
        rows.assign(size_t(std::max(destinationHeight, 0)), 0);
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    fillarray(columns.data(), sourceWidth, destinationWidth);
    fillarray(rows.data(), sourceHeight, destinationHeight);
}

void CScalerHelper::fillarray(int* table, int sourceSize, int destinationSize)
{
    // The product is taken in 64 bits because it can exceed an int; source 5 onto destination 3
    // gives 0, 1, 3.
    for (int i = 0; i < destinationSize; ++i)
        table[i] = int(SInt64(i) * sourceSize / destinationSize);
}
