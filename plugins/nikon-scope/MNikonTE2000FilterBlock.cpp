/*
 * Gives the turret base id 'NTf0', name item 4 and six places.
 */
#include "MNikonTE2000FilterBlock.h"

MNikonTE2000FilterBlock::MNikonTE2000FilterBlock()
    : MNikonTE2000Filterwheel(UInt32('NTf0'), 4, 6)
{
}
