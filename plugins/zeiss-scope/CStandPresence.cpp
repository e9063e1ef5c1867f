/*
 * Counts failures only while online, so failed probes at start-up leave the count at zero.
 */
#include "CStandPresence.h"

void CStandPresence::Answered()
{
    if (itsOnline)
        return;
    itsFailures = 0;
    itsOnline = true;
}

void CStandPresence::Failed()
{
    if (!itsOnline)
        return;
    if (++itsFailures >= kFailuresToOffline)
        itsOnline = false;
}
