/*
 * Builds the status text afresh on each call, from a string resource and the current iteration
 * count.
 */
#include "XDeconvolver.h"

#include "VolumeRestoreGlobals.h"

#include "foundation/CBetterString.h"

void XDeconvolver::GetStatusMsg(CBetterString& message) const
{
    message.LoadIndString(short(gRB + 1), 2);
    CBetterString count;
    count = long(GetCompletedIterations());
    message.Replace(CBetterString("%1"), count);
}
