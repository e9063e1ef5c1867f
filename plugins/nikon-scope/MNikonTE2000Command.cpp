/*
 * Turns the stand's raw reply into a type letter and a bare value, or into a failure. Receive
 * checks the value's form as the reply arrives, and later callers convert the stored reply again.
 * Devices send with Post and recognise the outcome with OutcomeOf; AskMounted does a whole mounted
 * read in one call, built from NewMountedRead and SaysMounted.
 */
#include "MNikonTE2000Command.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"

#include <algorithm>
#include <memory>

namespace {

enum : long { kHeadLength = 4 };

} // namespace

MNikonTE2000Command::MNikonTE2000Command()
{
    // The reply is cut at LF (10), so a CR before it stays in the text until Receive strips it.
    itsLineEndChar = 10;
    // The stand answers every command, a refused one too: one that hears nothing tells that it went quiet.
    SetTellsSilence(true);
}

void MNikonTE2000Command::Receive(CSerialPort& port, CBetterString& reply)
{
    CSerialCommand::Receive(port, reply);
    // An empty reply leaves the type empty, which ends below as kErrSerialBadReply.
    itsReplyType = "";
    if (reply.length() > 0)
        itsReplyType = reply[0];
    // "aBAR3\r" becomes "3" once the head and the CR are gone. The minimum keeps a reply of under
    // four characters from being stripped past its end.
    reply.StripFirst(std::min<long>(kHeadLength, reply.length()));
    while (reply.length() > 0 && reply[int(reply.length() - 1)] == '\r')
        reply.StripLast(1);
    if (itsReplyType == "n")
        nikon::FailRefused(GetResult());
    // "a" answers a query, "o" tells that a command was carried out.
    if (itsReplyType != "a" && itsReplyType != "o")
        Failure(kErrSerialBadReply, 0);
    // The number is dropped here: the call is made for the failure it raises, so a malformed value
    // fails the exchange itself.
    if (itsReplyForm == kIntegerValue)
        GetResult();
    else if (itsReplyForm == kRealValue)
        GetRealResult();
}

long MNikonTE2000Command::GetResult() const
{
    return nikon::WholeNumberIn(itsReplyString);
}

double MNikonTE2000Command::GetRealResult() const
{
    return nikon::RealNumberIn(itsReplyString);
}

MNikonTE2000Command* MNikonTE2000Command::OutcomeOf(CCollaborator* provider, long reason)
{
    if (reason != kSerialCommandExecuted && reason != kSerialCommandFailed)
        return nullptr;
    return dynamic_cast<MNikonTE2000Command*>(provider);
}

bool MNikonTE2000Command::AskMounted(CSerialDevice& device, const CBetterString& letters, SInt32 priority)
{
    std::unique_ptr<CSerialCommand> mounted(NewMountedRead(letters, priority));
    try {
        nikon::Ask(device, *mounted);
    } catch (const toolbox::ThreadDisposal&) {
        // Caught ahead of CException so that the disposal of a thread goes on instead of counting
        // as a part that is not mounted.
        throw;
    } catch (const CException&) {
        return false;
    }
    return SaysMounted(*mounted);
}

// The caller owns the command. Its errors are not logged, since an absent part is an ordinary
// outcome of this question.
CSerialCommand* MNikonTE2000Command::NewMountedRead(const CBetterString& letters, SInt32 priority)
{
    auto* mounted = new MNikonTE2000Command;
    CBetterString text = letters;
    text += "\r";
    mounted->SetCommandString(text);
    mounted->SetPriority(priority);
    mounted->SetReplyForm(kIntegerValue);
    mounted->SetLogErrors(false);
    return mounted;
}

bool MNikonTE2000Command::SaysMounted(const CSerialCommand& answered)
{
    auto* mounted = dynamic_cast<const MNikonTE2000Command*>(&answered);
    return mounted && mounted->GetResult() == 1;
}

void MNikonTE2000Command::Post(
    CSerialDevice& device, const CBetterString& text, const nikon::Sending& how, TReplyForm form)
{
    auto* command = new MNikonTE2000Command;
    command->SetCommandString(text);
    command->SetReplyForm(form);
    nikon::Post(device, command, how);
}
