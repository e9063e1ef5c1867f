/*
 * Gives the turret base id 'NTb0', name item 6 and eight places.
 */
#include "MNikonTE2000BarrierFilter.h"

MNikonTE2000BarrierFilter::MNikonTE2000BarrierFilter()
    : MNikonTE2000Filterwheel(UInt32('NTb0'), 6, 8)
{
}
