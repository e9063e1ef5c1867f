/*
 * Reads the answer to one query from a line that may also carry other messages. Receive takes
 * lines until one contains the command's word, then rejects it if its answer is empty or a
 * refusal. The same split of the reply serves this check and GetResultString.
 */
#include "COlympusBXCommand.h"

#include "OlympusLine.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

namespace {

enum : SInt32 { kQueryTimeout = 60 };

void StripTrailing(std::string& text, std::string_view characters)
{
    while (!text.empty() && characters.find(text.back()) != std::string_view::npos)
        text.pop_back();
}

CBetterString ResultOf(const CBetterString& reply)
{
    return reply.SubWord(2, 100, " ");
}

} // namespace

COlympusBXCommand::COlympusBXCommand()
{
    itsLineEndChar = 10;
    itsTimeout = kQueryTimeout;
}

std::string COlympusBXCommand::Head() const
{
    const std::vector<std::string> words = olympus::Words(itsCommandString.View());
    std::string head = words.empty() ? std::string() : words.front();
    StripTrailing(head, "\n\r?");
    return head;
}

void COlympusBXCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    const std::string head = Head();
    const SInt32 timeout = itsTimeout;
    // Each read below shortens itsTimeout, so the full value is put back on success and on failure
    // alike.
    ScopeGuard restore([&] { itsTimeout = timeout; });
    const UInt32 deadline = TickCount() + UInt32(timeout > 0 ? timeout : 0);
    for (;;) {
        // The signed difference stays right when the tick counter wraps. With a time-out of zero
        // or less the command fails before reading anything.
        const SInt32 left = SInt32(deadline - TickCount());
        if (left <= 0)
            Failure(kErrSerialTimeout, 0);
        itsTimeout = left;
        CSerialCommand::Receive(port, reply);
        std::string line(reply.View());
        StripTrailing(line, "\r");
        reply.SetFromPtr(line.data(), long(line.size()));
        // An empty command word is found in every line, so the first line would then be accepted.
        if (line.find(head) != std::string::npos)
            break;
    }
    const CBetterString result = ResultOf(reply);
    if (result.length() == 0 || result.View().front() == '!')
        Failure(kErrSerialBadReply, 0);
}

CBetterString COlympusBXCommand::GetResultString() const
{
    return ResultOf(itsReplyString);
}
