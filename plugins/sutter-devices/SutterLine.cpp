#include "SutterLine.h"

#include "CSutterCommand.h"
#include "CSutterModule.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/entry/TaskTexts.h"
#include "shared/serial/CSerialPortConfig.h"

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

void SetName(CFilterwheel& device, short list, short item)
{
    Str255 name;
    Text(short(gRB + list), item).GetPStr(name);
    device.SetName(name);
}

} // namespace sutter
