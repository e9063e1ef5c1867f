/*
 * Gives the turret base id 'NTc0', name item 7 and five places.
 */
#include "MNikonTE2000Condensor.h"

MNikonTE2000Condensor::MNikonTE2000Condensor()
    : MNikonTE2000Filterwheel(UInt32('NTc0'), 7, 5)
{
}
