/*
 * Keeps the highlight mode in one process-wide byte, initially all ones.
 */
#include "toolbox/base/LowMem.h"

namespace {

UInt8 gHiliteMode = 0xFF;

} // namespace

UInt8 LMGetHiliteMode()
{
    return gHiliteMode;
}

void LMSetHiliteMode(UInt8 value)
{
    gHiliteMode = value;
}
