/*
 * Builds the shutter base with the id 'NTa0' and the value 1.
 */
#include "MNikonTE2000Analyzer.h"

MNikonTE2000Analyzer::MNikonTE2000Analyzer()
    : MNikonTE2000Shutter(UInt32('NTa0'), 1)
{
}
