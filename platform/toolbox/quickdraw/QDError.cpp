#include "toolbox/quickdraw/QuickDrawTypes.h"

namespace {

// The library is loaded with the program, never opened later: the error of the thread is reached at a fixed
// offset instead of through a look-up on every drawing call.
__attribute__((tls_model("initial-exec"))) thread_local OSErr tQDError = noErr;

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
