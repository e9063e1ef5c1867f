#pragma once

// A movement of a BX or IX2 unit, sent between a log-in and a log-out of its unit so that its hand controls are
// locked for the move. The log-out is tried a second time when the move or the first log-out fails, so a failure
// does not leave the unit logged in.

#include "COlympusBXCommand.h"

class COlympusBXMoveCommand : public COlympusBXCommand {
public:
    COlympusBXMoveCommand();

    void Execute(CSerialPort& port) override;

private:
    // Sends the text and reads its reply into the reply given, with the command's own text left in place.
    void Exchange(CSerialPort& port, const CBetterString& text, CBetterString& reply);
    void LogOut(CSerialPort& port, const CBetterString& unit);
};
