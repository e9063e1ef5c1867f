#pragma once

// One exchange with the Dage camera controller: four bytes out and exactly four bytes back. The command string
// is not used; the reply bytes are kept, and a command that reads the exposure back checks them.

#include "shared/serial/CSerialCommand.h"

#include <array>

class CDageCommand : public CSerialCommand {
public:
    using Bytes = std::array<UInt8, 4>;
    enum : UInt8 { kAcknowledge = 6 };

    void SetOutBytes(const UInt8* bytes);
    const Bytes& GetOutBytes() const { return itsOut; }
    const Bytes& GetInBytes() const { return itsIn; }
    // The reply must be an exposure read back: the acknowledge, and a code of two bytes the camera can have
    // (its high byte 0, 1 or 2). Another reply fails the command with 12504.
    void SetReadsExposure(bool reads) { itsReadsExposure = reads; }
    // The reply begins with the acknowledge.
    bool Acknowledged() const { return itsIn[0] == kAcknowledge; }

    void GetDebugState(CBetterString& text) override;
    void Send(CSerialPort& port, const CBetterString& command) override;
    // Each byte is waited for only until the command's deadline; a short reply fails with 12501.
    void Receive(CSerialPort& port, CBetterString& reply) override;

private:
    Bytes itsOut {};
    Bytes itsIn {};
    bool itsReadsExposure = false;
};
