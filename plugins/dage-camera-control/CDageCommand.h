#pragma once

// One exchange with the Dage camera controller: four bytes out and exactly four bytes back. The command string
// is not used; the reply bytes are kept for the one command that reads something back (the exposure).

#include "CSerialCommand.h"

#include <array>

class CDageCommand : public CSerialCommand {
public:
    using Bytes = std::array<UInt8, 4>;

    void SetOutBytes(const UInt8* bytes);
    const Bytes& GetOutBytes() const { return itsOut; }
    const Bytes& GetInBytes() const { return itsIn; }

    void GetDebugState(CBetterString& text) override;
    void Send(CSerialPort& port, const CBetterString& command) override;
    // Each byte is waited for only until the command's deadline; a short reply fails with 12501.
    void Receive(CSerialPort& port, CBetterString& reply) override;

private:
    Bytes itsOut {};
    Bytes itsIn {};
};
