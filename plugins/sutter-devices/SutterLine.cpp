#include "SutterLine.h"

#include "CSutterCommand.h"
#include "CSutterModule.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/entry/TaskTexts.h"
#include "shared/serial/CSerialPortConfig.h"
#include "toolbox/events/Threads.h"

namespace sutter {

CBetterString Text(short list, short item)
{
    return CBetterString(ModuleText(gModule, list, item).c_str());
}

void RegisterDevice(CSerialDevice& device, UInt32 signature, short lineItem)
{
    // The line's defaults are the controllers': 9600 baud, 8 data bits, no parity, one stop bit, no handshake.
    device.RegisterWithServer(signature, Text(gRB, lineItem), 0, CSerialPortConfig());
}

void Send(CSerialDevice& device, CSutterCommand& command, UInt8 byte, SInt32 timeout)
{
    command.tx = byte;
    command.SetType(CSerialCommand::kSynchronous);
    command.SetAutoDelete(false);
    command.SetTimeout(timeout);
    device.SendCommand(&command);
}

void PostQuietly(CSerialDevice& device, CSutterCommand* command, UInt8 byte, SInt32 id, SInt32 timeout)
{
    command->tx = byte;
    command->SetID(id);
    command->SetType(CSerialCommand::kAsynchronous);
    command->SetAutoDelete(true);
    command->SetTimeout(timeout);
    try {
        device.SendCommand(command);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The device stays as it was; its next command tries the line again.
    }
}

void SetName(CFilterwheel& device, short list, short item)
{
    Str255 name;
    Text(short(gRB + list), item).GetPStr(name);
    device.SetName(name);
}

} // namespace sutter
