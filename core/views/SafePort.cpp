/*
 * Holds the fallback port, null until one is supplied, and reselects it on request.
 */
#include "views/SafePort.h"

CGrafPtr gSafePort = nullptr;

void MakeSafePortCurrent()
{
    if (gSafePort)
        SetGWorld(gSafePort, GetMainDevice());
}
