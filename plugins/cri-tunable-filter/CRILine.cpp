/*
 * Gives both filter devices their texts, their registration with the serial server and two ways to
 * send a command that has no answer. Both ways are synchronous, so a failure reaches the caller.
 */
#include "CRILine.h"

#include "CCRI.h"
#include "CCRIPolychromeCommand.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/entry/TaskTexts.h"
#include "shared/serial/CSendByteSerialCommand.h"
#include "shared/serial/CSerialPortConfig.h"

namespace cri {

CBetterString Text(short list, short item)
{
    return CBetterString(ModuleText(gModule, list, item).c_str());
}

void RegisterDevice(CSerialDevice& device, short nameItem, SInt32 index)
{
    // The line's defaults are the filters': 9600 baud, 8 data bits, no parity, one stop bit, no handshake.
    device.RegisterWithServer(kSignature, Text(gRB, nameItem), index, CSerialPortConfig());
}

void SendText(CSerialDevice& device, const CBetterString& text)
{
    CCRIPolychromeCommand command;
    // This also sets the short wait for the echo, so no time-out is set here; a filter that does
    // not echo costs kEchoWait ticks a command.
    command.SetEchoOnly();
    command.SetCommandString(text);
    command.SetType(CSerialCommand::kSynchronous);
    device.SendCommand(&command);
}

void SendByte(CSerialDevice& device, UInt8 byte, SInt32 timeout)
{
    // The command lives on the stack, so it has to stay synchronous: a queued one would outlive
    // this function.
    CSendByteSerialCommand command;
    command.itsByte = byte;
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(timeout);
    device.SendCommand(&command);
}

} // namespace cri
