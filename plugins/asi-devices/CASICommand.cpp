/*
 * Takes the carriage returns off a reply and turns one word of the answer, counted by its callers
 * from 1, into a number.
 */
#include "CASICommand.h"

void CASICommand::Receive(CSerialPort& port, CBetterString& reply)
{
    CLudlCommand::Receive(port, reply);
    reply.Strip(2, '\r');
}

long CASICommand::GetResult(long index)
{
    CBetterString answer;
    GetResultString(answer);
    CBetterString word = answer.SubWord(index, 1, " ,:;!?");
    word.RemoveWhiteSpace(false);
    return long(word);
}
