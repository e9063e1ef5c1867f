/*
 * Puts the plug-in's devices on their serial lines and carries their traffic. The Ask functions
 * send synchronously, so their command can live on the stack and its reply be read straight after;
 * Send makes a heap command, since a queued one can outlive the call. The last two functions keep
 * a focus drive's zero in a preferences record and agree on its first eight bytes.
 */
#include "ZeissLine.h"

#include "CZeissHardware.h"
#include "CZeissResponselessCommand.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialPortConfig.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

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

CBetterString AskText(CSerialDevice& device, const char* text, SInt32 timeout, bool probe)
{
    CZeissCommand command;
    // Must come before Ask, which sends the command.
    command.SetProbe(probe);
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

std::optional<long> StoredFocusPosition(OSType type)
{
    Handle record = GetPrefResource(type, gRB, kUserPrefLevel);
    if (!record)
        return std::nullopt;
    ManagerRecord keep(record);
    // The position fills bytes 4 to 7, so a record of fewer than 8 bytes counts as none.
    if (GetHandleSize(record) < 8)
        return std::nullopt;
    // The step through SInt32 keeps the sign where long has 64 bits: FF FF FF 9C gives -100, not
    // 4294967196.
    return long(SInt32(toolbox::LoadBE32(reinterpret_cast<const UInt8*>(*record) + 4)));
}

void StoreFocusZero(OSType type, long userZero, long position)
{
    enum : Size { kRecordSize = 44 };
    // Cleared, so the 36 bytes behind the two numbers are stored as zeros.
    Handle record = NewHandleClear(kRecordSize);
    // Without memory nothing is written, and a record stored earlier stays in force.
    if (!record)
        return;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE32(bytes, UInt32(SInt32(userZero)));
    toolbox::StoreBE32(bytes + 4, UInt32(SInt32(position)));
    StoreManagerRecord(type, gRB, record);
}

} // namespace zeiss
