/*
 * Builds the shutter base with the id 'NTe0' and the value 2.
 */
#include "MNikonTE2000EpiShutter.h"

MNikonTE2000EpiShutter::MNikonTE2000EpiShutter()
    : MNikonTE2000Shutter(UInt32('NTe0'), 2)
{
}
