/*
 * Sends the status query and sorts the number it returns into focus, stage or filter motion. An
 * answer that is no number counts as motion in all three, so waiting callers keep waiting.
 */
#include "CPriorStatusCommand.h"

#include "PriorLine.h"

CPriorStatusCommand::CPriorStatusCommand()
{
    itsCommandString = "#\r";
    itsTimeout = kStatusTimeout;
    itsLogErrors = false;
    itsID = kStatusID;
}

void CPriorStatusCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    CSerialCommand::Receive(port, reply);
    // Line feeds left at the end are removed before the reply is read as a number.
    while (reply.EndsWith("\n"))
        reply.StripLast(1);
}

long CPriorStatusCommand::GetStatus()
{
    return prior::IntegerOf(itsReplyString).value_or(-1);
}

bool CPriorStatusCommand::StatusIn(std::initializer_list<long> moving)
{
    const long status = GetStatus();
    // GetStatus gives -1 for an unreadable reply.
    if (status == -1)
        return true;
    for (long value : moving) {
        if (status == value)
            return true;
    }
    return false;
}

bool CPriorStatusCommand::IsFocusMoving()
{
    return StatusIn({ 2, 4, 6, 9 });
}

bool CPriorStatusCommand::IsXYMoving()
{
    return StatusIn({ 1, 3, 5, 8 });
}

bool CPriorStatusCommand::IsFilterMoving()
{
    return StatusIn({ 7, 10 });
}
