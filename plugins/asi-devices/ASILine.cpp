/*
 * Shared helpers for the devices on the controller's one line: they register a device, build
 * command text and send it. Post gives the queue a heap command that deletes itself, Query wraps
 * Post and swallows its failures, and Ask sends a command that the caller owns and reads
 * afterwards. Text looks up through gModule, which the CASIDevices constructor sets.
 */
#include "ASILine.h"

#include "CASICommand.h"
#include "CASIDevices.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/entry/TaskTexts.h"
#include "shared/serial/CSerialPortConfig.h"
#include "toolbox/events/Threads.h"

namespace asi {

CBetterString Text(short list, short item)
{
    return CBetterString(ModuleText(gModule, list, item).c_str());
}

void RegisterDevice(CSerialDevice& device, short lineItem)
{
    // The line's defaults are the controller's: 9600 baud, 8 data bits, no parity, one stop bit, no handshake.
    device.RegisterWithServer(kSignature, Text(gRB, lineItem), 0, CSerialPortConfig());
}

void Post(CSerialDevice& device, const CBetterString& text, const Sending& how)
{
    auto* command = new CASICommand;
    command->SetCommandString(text);
    command->SetType(how.type);
    command->SetID(how.id);
    command->SetTimeout(how.timeout);
    command->SetPriority(how.priority);
    command->SetLogErrors(how.logErrors);
    command->SetAutoDelete(true);
    device.SendCommand(command);
}

void Query(CSerialDevice& device, const CBetterString& text, const Sending& how)
{
    try {
        Post(device, text, how);
    } catch (const toolbox::ThreadDisposal&) {
        // The end of a thread is not a failed query, so it passes on to the caller.
        throw;
    } catch (...) {
        // The device keeps what it last read; its next query tries again.
    }
}

void Ask(CSerialDevice& device, CASICommand& command, const CBetterString& text, SInt32 timeout)
{
    command.SetCommandString(text);
    // Synchronous, because the command belongs to the caller's frame and the queue must be done
    // with it before that frame goes.
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(timeout);
    command.SetLogErrors(false);
    device.SendCommand(&command);
}

// For example "MOVE X=", 100, " Y=", -50 gives "MOVE X=100 Y=-50" and the closing carriage return.
CBetterString TwoNumbers(const char* head, long x, const char* between, long y)
{
    CBetterString text(head);
    text += x;
    text += between;
    text += y;
    text += "\r";
    return text;
}

} // namespace asi
