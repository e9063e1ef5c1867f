/*
 * Reads the reply through CSerialCommand, bypassing CLudlStatusCommand, then strips carriage
 * returns.
 */
#include "CASIStatusCommand.h"

void CASIStatusCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    CSerialCommand::Receive(port, reply);
    reply.Strip(2, '\r');
}
