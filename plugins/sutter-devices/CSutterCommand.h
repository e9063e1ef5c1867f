#pragma once

// One command byte to a Sutter Lambda 10 controller: the prefix byte 0xEE first unless the prefix setting says
// otherwise, then the command byte, then its answer awaited: the echo and a carriage return. Every command is
// written and answered, a repeat of the last one too. Controllers answer in more than one way, all accepted: the
// exact echo, the other forms a device gives (set per command, such as a wheel's position index alone or a shutter's
// opposite byte), a stray "1" or byte 1, and echoes of the prefix; anything else is a bad reply (12504), and no carriage return
// within the time-out is 12501.

#include "shared/serial/CSerialCommand.h"

#include <vector>

class CSutterCommand : public CSerialCommand {
public:
    enum : UInt8 { kPrefix = 0xEE, kStrayOne = '1', kStrayByteOne = 1 };
    enum : SInt32 { kDefaultTimeout = 120 };

    // A prefix setting of 0 sends 0xEE before the command byte.
    explicit CSutterCommand(long prefixSetting);

    using CSerialCommand::Receive;
    using CSerialCommand::Send;

    void Execute(CSerialPort& port) override;
    void GetDebugState(CBetterString& text) override;
    virtual void Send(CSerialPort& port, unsigned char byte);
    virtual void Receive(CSerialPort& port, unsigned char byte);

    // Another byte the controller may answer in place of the echo.
    void AcceptAnswer(UInt8 byte) { itsOtherAnswers.push_back(byte); }

    UInt8 tx = 0;
    UInt8 rx = 0;

protected:
    // Whether the byte may come before the carriage return that ends the answer to b.
    virtual bool Accepted(UInt8 answer, UInt8 b) const;
    virtual bool Prefixed() const { return itsPrefixSetting == 0; }
    // Whether the controller may echo the prefix: it is then read with the answer, never flushed away.
    virtual bool EchoesPrefix() const { return false; }

private:
    long itsPrefixSetting;
    std::vector<UInt8> itsOtherAnswers;
};
