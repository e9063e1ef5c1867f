/*
 * Empties the receive step, so the reply string stays as it was.
 */
#include "shared/serial/CSendOnlySerialCommand.h"

void CSendOnlySerialCommand::Receive(CSerialPort&, CBetterString&)
{
}
