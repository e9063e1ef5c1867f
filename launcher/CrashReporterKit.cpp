/*
 * Answers no to installing and ignores install requests.
 */
#include "CrashReporterKit.h"

Boolean UnsanitySCR_CanInstall(Boolean* otherVersionInstalled)
{
    // Callers may pass null here.
    if (otherVersionInstalled)
        *otherVersionInstalled = false;
    return false;
}

void UnsanitySCR_Install(unsigned long)
{
}
