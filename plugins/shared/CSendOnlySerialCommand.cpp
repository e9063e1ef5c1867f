/*
 * Reads nothing back, so the port and the reply stay untouched.
 */
#include "CSendOnlySerialCommand.h"

void CSendOnlySerialCommand::Receive(CSerialPort&, CBetterString&)
{
}
