#include "toolbox/events/Processes.h"

#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/base/MacErrors.h"

#include <cstdlib>

void ExitToShell()
{
    std::exit(EXIT_SUCCESS);
}

OSErr SetFrontProcess(const ProcessSerialNumber* process)
{
    enum : UInt32 { kCurrentProcessNumber = 2 };
    if (!process)
        return paramErr;
    if (process->highLongOfPSN != 0 || process->lowLongOfPSN != kCurrentProcessNumber)
        return procNotFound;
    return noErr;
}
