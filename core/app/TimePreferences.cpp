/*
 * Turns the time-display option into a pair of format words and writes them to CTimeStamp's static
 * defaults; only option 4 makes the two differ.
 */
#include "app/TimePreferences.h"

#include "foundation/CTimeStamp.h"

void SetGlobalTimeOption(SInt32 option)
{
    UInt32 absolute = 0x02E0;
    UInt32 relative = 0x02E0;
    switch (option) {
    case 1:
        absolute = relative = 0x04E0;
        break;
    case 3:
        absolute = relative = 0x00E0;
        break;
    case 4:
        absolute = 0x006C;
        relative = 0x00F0;
        break;
    }
    CTimeStamp::standardAbsFormat = absolute;
    CTimeStamp::standardRelFormat = relative;
}
