/*
 * Empties the flush and send steps, so Execute's sequence merely receives.
 */
#include "shared/serial/CReceiveOnlySerialCommand.h"

void CReceiveOnlySerialCommand::Flush(CSerialPort&)
{
}

void CReceiveOnlySerialCommand::Send(CSerialPort&, const CBetterString&)
{
}
