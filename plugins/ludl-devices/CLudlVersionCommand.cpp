/*
 * Keeps the first line as the reply and reads the following ones away, so that they are not left
 * for the next command to take as its answer.
 */
#include "CLudlVersionCommand.h"

#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"

CLudlVersionCommand::CLudlVersionCommand()
{
    itsCommandString = "VER\r";
}

void CLudlVersionCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    CSerialCommand::Receive(port, reply);
    CBetterString line;
    for (int n = 0; n < kMostLines; ++n) {
        CSerialCommand::Receive(port, line);
        if (line.Contains(":A"))
            return;
    }
    Failure(kErrSerialBadReply, 0);
}
