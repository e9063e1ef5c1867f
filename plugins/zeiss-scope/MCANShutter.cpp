/*
 * Sets up a CZeissShutter with its own query and set words and the quick time-out for queries.
 */
#include "MCANShutter.h"

#include "CZeissCommand.h"
#include "CZeissHardware.h"
#include "ZeissFilterDevice.h"

MCANShutter::MCANShutter(int number)
    : CZeissShutter(number, 4)
{
    zeiss::NameDevice(*this, 'ZCs0', number, short(gRB + 2), 4);
    itsQueryWord = "SPCk";
    itsSetWord = "SPCK";
    itsQueryTimeout = CZeissCommand::kQuickTimeout;
}
