/*
 * Writes the command's own stored byte to the port, ignoring the text argument.
 */
#include "CSendByteSerialCommand.h"

#include "CSerialPort.h"

void CSendByteSerialCommand::Send(CSerialPort& port, const CBetterString&)
{
    port.WriteData(&itsByte, 1);
}
