/*
 * Names the stand's wheel-like devices and questions their components. ComponentPresent waits for
 * its answer, whereas PostPoll queues a question and returns at once, with the caller's pending
 * flag holding back a second one; a successful post leaves that flag set.
 */
#include "ZeissFilterDevice.h"

#include "CZeissCommand.h"
#include "ZeissLine.h"
#include "shared/devices/CSerialDevice.h"
#include "toolbox/events/Threads.h"

namespace zeiss {

void NameDevice(CFilterwheel& device, UInt32 idBase, long number, short nameList, short nameItem)
{
    device.SetID((unsigned long)(idBase + UInt32(number)));
    Str255 name = { 0 };
    Text(nameList, nameItem).GetPStr(name);
    device.SetName(name);
}

bool ComponentPresent(CSerialDevice& device, const CBetterString& question)
{
    try {
        return AskNumber(device, question) == 2;
    } catch (const toolbox::ThreadDisposal&) {
        // A thread being disposed of must go on unwinding; it is no sign of a missing component.
        throw;
    } catch (...) {
        return false;
    }
}

CBetterString ComponentQuestion(const char* word, long component, int field)
{
    CBetterString text = word;
    text += component;
    text += ",";
    text += long(field);
    text += "\r";
    return text;
}

void PostPoll(CSerialDevice& device, const CBetterString& question, SInt32 id, SInt32 timeout, Boolean& pending)
{
    if (pending)
        return;
    auto* query = new CZeissCommand;
    query->SetCommandString(question);
    query->SetType(CSerialCommand::kAsynchronous);
    query->SetAutoDelete(true);
    query->SetID(id);
    query->SetTimeout(timeout);
    query->SetReplyForm(CZeissCommand::kNumberReply);
    // Set ahead of the send, so that nothing run within SendCommand can post the same poll again.
    pending = true;
    try {
        device.SendCommand(query);
    } catch (...) {
        pending = false;
        throw;
    }
}

} // namespace zeiss
