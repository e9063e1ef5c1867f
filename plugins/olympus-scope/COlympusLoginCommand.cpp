/*
 * Takes the two echoed lines in turn into the same string.
 */
#include "COlympusLoginCommand.h"

void COlympusLoginCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    ReceiveEcho(port, reply);
    ReceiveEcho(port, reply);
}
