/*
 * Gathers the registration, command building and sending that the Leica devices share. CommandText
 * makes the text; Send and Query post it in a command that the queue deletes, whereas Ask sends a
 * command the caller owns and waits for it, which AskNumber, AskText and Answers build on. PollDue
 * keeps periodic queries from piling up on the shared queue.
 */
#include "LeicaLine.h"

#include "CLeicaCTRHardware.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/serial/CSerialPortConfig.h"
#include "shared/serial/CSerialQueue.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <algorithm>

namespace leica {

CBetterString Text(short list, short item)
{
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(list, item);
    return text;
}

void RegisterDevice(CSerialDevice& device, short nameItem)
{
    CSerialPortConfig line;
    line.SetBaudRate(57600);
    device.RegisterWithServer(kSignature, Text(gRB, nameItem), 0, line);
}

CBetterString CommandText(long number, std::initializer_list<long> parameters)
{
    // CommandText(78034, { 3, 2 }) gives "78034 3 2" and a carriage return.
    CBetterString text(number);
    for (long parameter : parameters) {
        text += " ";
        text += CBetterString(parameter);
    }
    text += "\r";
    return text;
}

void Send(CSerialDevice& device, const CBetterString& text, const Sending& how)
{
    auto* command = new CLeicaCTRCommand;
    command->SetCommandString(text);
    command->SetType(how.type);
    command->SetID(how.id);
    command->SetPriority(how.priority);
    command->SetTimeout(how.timeout);
    command->SetLogErrors(how.logErrors);
    command->SetProbe(how.probe);
    // Ownership goes to the queue, so the pointer must not be used once the command is sent.
    command->SetAutoDelete(true);
    device.SendCommand(command);
}

void Query(CSerialDevice& device, const CBetterString& text, SInt32 id, bool synchronous, SInt32 timeout, bool probe)
{
    Sending how;
    how.type = synchronous ? CSerialCommand::kSynchronous : CSerialCommand::kAsynchronous;
    how.id = id;
    how.priority = synchronous ? 150 : 100;
    how.timeout = timeout;
    how.logErrors = synchronous;
    how.probe = probe;
    Send(device, text, how);
}

void Ask(CSerialDevice& device, CLeicaCTRCommand& command, const CBetterString& text, SInt32 timeout)
{
    command.SetCommandString(text);
    // The command may be a local object of the caller, as in AskNumber, so the send has to wait:
    // left on the queue, it could be used after the object is gone.
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(timeout);
    device.SendCommand(&command);
}

long AskNumber(CSerialDevice& device, const CBetterString& text)
{
    CLeicaCTRCommand command;
    Ask(device, command, text);
    return command.GetResult();
}

bool Answers(CSerialDevice& device, const CBetterString& text)
{
    try {
        CLeicaCTRCommand probe;
        Ask(device, probe, text);
        return true;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return false;
    }
}

CBetterString AskText(CSerialDevice& device, const CBetterString& text)
{
    CLeicaCTRCommand command;
    Ask(device, command, text);
    CBetterString result;
    command.GetResultString(result);
    return result;
}

void NameDevice(CFilterwheel& device, OSType code, long unitBase, const CBetterString& name)
{
    // Adding the unit base keeps devices of the same code apart.
    device.SetID(UInt32(code) + UInt32(unitBase));
    Str255 text;
    name.GetPStr(text);
    device.SetName(text);
}

bool PollDue(CSerialDevice& device, UInt32& nextPoll, UInt32 interval)
{
    enum : SInt32 { kCrowdedQueue = 16 };
    // The signed difference stays right when the tick count wraps: a poll set for 0xFFFFFFF0 and
    // looked at on tick 0x10 is 32 ticks past, so it is due.
    if (SInt32(TickCount() - nextPoll) <= 0)
        return false;
    CSerialQueue* queue = device.GetQueue();
    if (!queue || queue->GetQueueSize() >= kCrowdedQueue)
        return false;
    // Counted from now, so a late poll brings no burst of catch-up polls. A crowded queue returns
    // before this, leaving the time as it was, and the next call tries again.
    nextPoll = TickCount() + interval;
    return true;
}

short Short(long value)
{
    // Held to the range before narrowing: 40000 gives 32767, where a bare cast would give -25536.
    return short(std::clamp(value, -32768L, 32767L));
}

} // namespace leica
