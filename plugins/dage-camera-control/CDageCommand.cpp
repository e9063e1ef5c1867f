/*
 * Writes four bytes, reads four back and keeps both for the caller and for a line of debug text.
 * The result is in the reply bytes, while the reply string is left empty.
 */
#include "CDageCommand.h"

#include "foundation/Failure.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <cstring>
#include <string>

void CDageCommand::SetOutBytes(const UInt8* bytes)
{
    // Copies four bytes whatever the caller passes, so the array must hold at least that many.
    std::memcpy(itsOut.data(), bytes, itsOut.size());
}

void CDageCommand::GetDebugState(CBetterString& text)
{
    std::string state;
    // A synchronous command with ID 0 that is not deleted automatically begins "s-/0/".
    state += itsType == kAsynchronous ? 'a' : itsType == kSynchronous ? 's' : 'i';
    state += itsAutoDelete ? 'd' : '-';
    state += "/" + std::to_string(itsID) + "/";
    const auto list = [](const Bytes& bytes) {
        std::string out;
        for (size_t n = 0; n < bytes.size(); ++n)
            out += (n ? "," : "") + std::to_string(unsigned(bytes[n]));
        return out;
    };
    state += "out:{" + list(itsOut) + "}/in:{" + list(itsIn) + "}";
    text.SetFromPtr(state.data(), long(state.size()));
}

void CDageCommand::Send(CSerialPort& port, const CBetterString&)
{
    port.WriteData(itsOut.data(), UInt32(itsOut.size()));
}

void CDageCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    reply = "";
    // One deadline covers all four bytes; a negative time-out counts as 0.
    const UInt32 deadline = TickCount() + UInt32(itsTimeout > 0 ? itsTimeout : 0);
    for (UInt8& byte : itsIn) {
        const SInt32 left = SInt32(deadline - TickCount());
        port.WaitForData(UInt32(left > 0 ? left : 0));
        port.ReadData(&byte, 1);
        if (itsAbortRequested)
            Failure(kErrSerialCancelled, 0);
    }
    // With a high byte of at most 2 the largest code is 2 * 256 + 255 = 767.
    if (itsReadsExposure && (!Acknowledged() || itsIn[3] > 2))
        Failure(kErrSerialBadReply, 0);
}
