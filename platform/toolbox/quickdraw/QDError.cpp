#include "toolbox/quickdraw/QuickDrawTypes.h"

namespace {

thread_local OSErr tQDError = noErr;

} // namespace

OSErr QDError()
{
    return tQDError;
}

namespace toolbox {

void SetQDError(OSErr err)
{
    tQDError = err;
}

} // namespace toolbox
