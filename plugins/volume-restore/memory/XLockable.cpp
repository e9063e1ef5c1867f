#include "XLockable.h"

#include "foundation/FailureReporting.h"

void XReportInDestructor(bool holds, const char* expression, const char* file, int line) noexcept
{
    if (holds)
        return;
    try {
        quorvex_assertion_failed(expression, file, line);
    } catch (...) {
        // Logged; the object goes all the same.
    }
}
