#include "ZeissLine.h"

#include "CZeissHardware.h"
#include "CZeissResponselessCommand.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/serial/CSerialPortConfig.h"

namespace zeiss {

CBetterString Text(short list, short item)
{
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(list, item);
    return text;
}

void RegisterClassicDevice(CSerialDevice& device, short nameItem)
{
    // The stand's line is the settings' default: 9600 baud, 8 data bits, no parity, one stop bit, no handshake.
    device.RegisterWithServer(kSignature, Text(gRB, nameItem), 0, CSerialPortConfig());
}

void RegisterAxioImagerDevice(CSerialDevice& device)
{
    CSerialPortConfig line;
    line.SetBaudRate(57600);
    device.RegisterWithServer(kAxioImagerSignature, Text(gRB, kAxioImagerPortItem), 0, line);
}

void Ask(CSerialDevice& device, CZeissCommand& command, const char* text, SInt32 timeout, SInt32 id)
{
    command.SetCommandString(text);
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(timeout);
    command.SetLogErrors(false);
    command.SetID(id);
    device.SendCommand(&command);
}

long AskNumber(CSerialDevice& device, const char* text, SInt32 timeout, SInt32 id)
{
    CZeissCommand command;
    Ask(device, command, text, timeout, id);
    return command.GetResult();
}

long AskHex(CSerialDevice& device, const char* text, SInt32 timeout, SInt32 id)
{
    CZeissCommand command;
    Ask(device, command, text, timeout, id);
    return command.GetHexResult();
}

CBetterString AskText(CSerialDevice& device, const char* text, SInt32 timeout)
{
    CZeissCommand command;
    Ask(device, command, text, timeout);
    CBetterString reply;
    command.GetResultString(reply);
    return reply;
}

void Send(CSerialDevice& device, const CBetterString& text, const Sending& how)
{
    auto* command = new CZeissResponselessCommand;
    command->SetCommandString(text);
    command->SetType(how.type);
    command->SetID(how.id);
    command->SetDelay(how.delay);
    command->SetPriority(how.priority);
    command->SetTimeout(how.timeout);
    command->SetLogErrors(how.logErrors);
    command->SetAutoDelete(true);
    device.SendCommand(command);
}

} // namespace zeiss
