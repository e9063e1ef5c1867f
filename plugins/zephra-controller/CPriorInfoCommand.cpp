/*
 * Reads an answer whose number of lines is not known beforehand, taking silence as its end, and
 * then looks up single values in the stored text. GetValue works on itsReplyString, so the command
 * must have been executed first.
 */
#include "CPriorInfoCommand.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <string>
#include <string_view>

void CPriorInfoCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    std::string text;
    const UInt32 deadline = TickCount() + UInt32(itsTimeout);
    port.WaitForData(deadline - TickCount());
    for (;;) {
        UInt8 byte = 0;
        port.ReadData(&byte, 1);
        text += char(byte);
        if (itsAbortRequested)
            Failure(kErrSerialCancelled, 0);
        if (long(text.size()) >= kMaxReplyLength)
            break;
        try {
            // The first byte may take the whole timeout, but later ones must follow within a tick;
            // running out of time here is the normal end of a reply, not an error.
            port.WaitForData(1);
        } catch (const CException&) {
            break;
        }
    }
    reply.SetFromPtr(text.data(), long(text.size()));
    if (itsAbortRequested)
        Failure(kErrSerialCancelled, 0);
}

CBetterString CPriorInfoCommand::GetValue(const CBetterString& key)
{
    const std::string_view reply = itsReplyString.View();
    const std::string head = std::string(key.View()) + " = ";
    for (size_t at = reply.find(head); at != std::string_view::npos; at = reply.find(head, at + 1)) {
        // A match inside a line is skipped and the search goes on one character later.
        if (at != 0 && reply[at - 1] != '\r' && reply[at - 1] != '\n')
            continue;
        const size_t start = at + head.size();
        const size_t end = reply.find('\r', start);
        const std::string_view value = reply.substr(start, end == std::string_view::npos ? end : end - start);
        CBetterString out;
        out.SetFromPtr(value.data(), long(value.size()));
        return out;
    }
    return CBetterString();
}
