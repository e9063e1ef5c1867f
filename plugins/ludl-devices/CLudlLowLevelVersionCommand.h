#pragma once

// A part's version frame {address, "i", 6, ":"}, sent twice: the first six-byte reply starts with the part's
// five-character name, the second with "0", then the firmware's month, day and two-digit year and its version
// times ten. The receive buffer holds the second reply; a second reply that does not start with "0" fails with
// 12504.

#include "CLudlLowLevelCommand.h"

class CLudlLowLevelVersionCommand : public CLudlLowLevelCommand {
public:
    enum : long { kReplySize = 6 };

    // The frame of the part at that address, to be waited for.
    explicit CLudlLowLevelVersionCommand(UInt8 address);

    void Execute(CSerialPort& port) override;

    const CBetterString& GetVersionText() const { return itsVersionText; }
    // The firmware version of the second reply (byte 4 / 10).
    double GetVersion() const;

private:
    CBetterString itsVersionText;
};
