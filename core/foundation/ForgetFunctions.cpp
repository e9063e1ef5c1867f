#include "foundation/ForgetFunctions.h"

#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

namespace {

// Reference numbers below this one stand for the system file.
constexpr ResFileRefNum kFirstApplicationResFile = 2;

} // namespace

void _TCLForgetHandle(Handle* h)
{
    if (!h || !*h)
        return;
    Handle old = *h;
    *h = nullptr;
    DisposeHandle(old);
}

void _TCLForgetPtr(Ptr* p)
{
    if (!p || !*p)
        return;
    Ptr old = *p;
    *p = nullptr;
    DisposePtr(old);
}

void _TCLForgetResource(Handle* h)
{
    if (!h || !*h)
        return;
    Handle old = *h;
    *h = nullptr;
    if (HomeResFile(old) >= kFirstApplicationResFile)
        ReleaseResource(old);
}
