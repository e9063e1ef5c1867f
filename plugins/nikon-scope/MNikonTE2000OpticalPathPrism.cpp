/*
 * Gives the shared TE2000 shutter code this prism's device id and name item.
 */
#include "MNikonTE2000OpticalPathPrism.h"

MNikonTE2000OpticalPathPrism::MNikonTE2000OpticalPathPrism()
    : MNikonTE2000Shutter(UInt32('NTo0'), 3)
{
}
