#pragma once

// One binary frame of a Ludl controller: the escape 255 "B" that switches it to its binary command set, the frame
// (address, command, further bytes, ":") and a reply of a fixed number of bytes, all of which must come within
// the time-out (12501 otherwise).

#include "shared/serial/CSerialCommand.h"

#include <vector>

class CLudlLowLevelCommand : public CSerialCommand {
public:
    void Execute(CSerialPort& port) override;
    // "a"/"s"/"i", "d" or "-", the id, and the bytes sent and received in decimal.
    void GetDebugState(CBetterString& text) override;

    virtual void SetSendBuffer(const UInt8* bytes, long length);
    virtual void SetReceiveBufferSize(long size);
    virtual UInt8* GetReceiveBuffer();

    long GetReceiveBufferSize() const { return long(itsReceive.size()); }

protected:
    // Writes the frame and reads its reply into the receive buffer.
    void Exchange(CSerialPort& port);

    std::vector<UInt8> itsSend;
    std::vector<UInt8> itsReceive;
};
