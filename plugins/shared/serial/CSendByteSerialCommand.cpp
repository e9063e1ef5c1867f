/*
 * Writes itsByte in the send step, ignoring the command string.
 */
#include "shared/serial/CSendByteSerialCommand.h"

#include "shared/serial/CSerialPort.h"

void CSendByteSerialCommand::Send(CSerialPort& port, const CBetterString&)
{
    port.WriteData(&itsByte, 1);
}
