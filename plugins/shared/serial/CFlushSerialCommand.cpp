/*
 * Drops pending input within RunExecution, leaving out the base's other steps.
 */
#include "shared/serial/CFlushSerialCommand.h"

void CFlushSerialCommand::Execute(CSerialPort& port)
{
    RunExecution([&] { Flush(port); });
}
