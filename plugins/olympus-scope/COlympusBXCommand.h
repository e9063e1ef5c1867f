#pragma once

// One query to a unit of a BX or IX2 controller: the command begins with the unit's digit and ends in CR LF; the
// unit answers with a line that contains the command's word, then a blank and the answer. Lines of the controller
// without the word are passed over, all within the command's time-out, so a chatty line cannot hold the queue.
// An empty answer or one beginning with '!' (the unit's refusal) is a bad reply.

#include "shared/serial/CSerialCommand.h"

class COlympusBXCommand : public CSerialCommand {
public:
    COlympusBXCommand();

    void Receive(CSerialPort& port, CBetterString& reply) override;

    // The reply from its second blank-separated word on.
    CBetterString GetResultString() const;

protected:
    // The command's first word without its line ends and '?': "2MOV" of "2MOV N,40\r\n".
    std::string Head() const;
};
