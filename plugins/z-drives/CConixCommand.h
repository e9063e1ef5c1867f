#pragma once

// One exchange with a Conix focus controller: an escape byte that ends whatever the controller was doing, the
// input dropped, then the command line and its reply. Replies are ':A' (accepted) or a refusal with the
// controller's code, each followed by a value when the command asks for one, and end with CR or LF. A reply is
// taken only by the kind of command that asks for it: a position query (ids 1 and 3) by a number, a move (id 2)
// by a bare ':A'; a late answer of an earlier command that gave up waiting is passed over.

#include "shared/serial/CSerialCommand.h"

class CConixCommand : public CSerialCommand {
public:
    enum : SInt32 { kPlainID = 0, kStepsQueryID = 1, kMoveID = 2, kMicronsQueryID = 3 };
    // The longest reply kept; a longer line is not one of the controller's.
    enum : long { kMaxReply = 255 };

    void Execute(CSerialPort& port) override;
    void Receive(CSerialPort& port, CBetterString& reply) override;

    // The reply's value: the text after the colon, the status letter and the space.
    virtual long GetResult();
    virtual double GetResultMicrons();
    virtual void GetResultString(CBetterString& out);

private:
    void ReadLine(CSerialPort& port, UInt32 deadline, CBetterString& reply);
    // False for an acceptance that answers another kind of command; raises refusals and bad replies.
    bool CheckReply(const CBetterString& reply);
};
