/*
 * Gives the turret base id 'NTe0', name item 5 and eight places.
 */
#include "MNikonTE2000ExcitationFilter.h"

MNikonTE2000ExcitationFilter::MNikonTE2000ExcitationFilter()
    : MNikonTE2000Filterwheel(UInt32('NTe0'), 5, 8)
{
}
