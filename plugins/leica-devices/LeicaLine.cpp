/*
 * Builds the stand's command lines, sends them with or without waiting for the answer, and reads
 * and writes a four-field preference record. Both ways of sending go through Prepare, which copies
 * a Sending into a CLeicaCommand. Send leaves a heap command to the queue, while Ask waits on a
 * command its caller owns; AskNumber, AskText and UnitPresent build on Ask. StoredFields and
 * StoreFields share one layout, so a change to one needs the same change in the other.
 */
#include "LeicaLine.h"

#include "CLeicaHardware.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialPortConfig.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"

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
    // The stand's line is the settings' default: 9600 baud, 8 data bits, no parity, one stop bit, no handshake.
    device.RegisterWithServer(kSignature, Text(gRB, nameItem), 0, CSerialPortConfig());
}

CBetterString Command(long number)
{
    CBetterString text;
    text += number;
    return text;
}

CBetterString Command(long number, long parameter)
{
    CBetterString text = Command(number);
    // No separator goes in: 63002 with 3 gives 630023, and a negative parameter brings only its
    // sign, 60004 with -12 giving 60004-12.
    text += parameter;
    return text;
}

namespace {

void Prepare(CLeicaCommand& command, const CBetterString& text, const Sending& how)
{
    // Callers pass the text without its ending; the carriage return is added here, to a copy.
    CBetterString line = text;
    line += "\r";
    command.SetCommandString(line);
    command.SetType(how.type);
    command.SetID(how.id);
    command.SetDelay(how.delay);
    command.SetPriority(how.priority);
    command.SetTimeout(how.timeout);
    command.SetLogErrors(how.logErrors);
    command.SetNumberReply(how.numberReply);
    command.SetProbe(how.probe);
}

} // namespace

void Send(CSerialDevice& device, const CBetterString& text, const Sending& how)
{
    auto* command = new CLeicaCommand;
    Prepare(*command, text, how);
    // Has to be set before the command is handed over; after SendCommand the pointer may already
    // be deleted.
    command->SetAutoDelete(true);
    device.SendCommand(command);
}

void Ask(CSerialDevice& device, CLeicaCommand& command, const CBetterString& text, const Sending& how)
{
    Prepare(command, text, how);
    // Comes after Prepare, which has just set how.type, asynchronous by default. AskNumber and
    // AskText keep the command on their stack, so it must be finished before they return.
    command.SetType(CSerialCommand::kSynchronous);
    device.SendCommand(&command);
}

long AskNumber(CSerialDevice& device, const CBetterString& text, const Sending& how)
{
    CLeicaCommand command;
    Ask(device, command, text, how);
    return command.GetResult();
}

CBetterString AskText(CSerialDevice& device, const CBetterString& text, const Sending& how)
{
    CLeicaCommand command;
    Ask(device, command, text, how);
    CBetterString reply;
    command.GetResultString(reply);
    return reply;
}

bool UnitPresent(CSerialDevice& device, long number)
{
    Sending how;
    how.timeout = 60;
    how.logErrors = false;
    try {
        // Only the low byte counts: an answer of 256 means absent, 257 present.
        return (AskNumber(device, Command(number), how) & 0xFF) != 0;
    } catch (const toolbox::ThreadDisposal&) {
        // Passed on, since the catch-all below would turn the disposal of the thread into a
        // missing unit.
        throw;
    } catch (...) {
        return false;
    }
}

std::optional<std::array<long, 4>> StoredFields(OSType type)
{
    enum : Size { kFieldsSize = 16 };
    Handle record = GetPrefResource(type, gRB, kUserPrefLevel);
    if (!record)
        return std::nullopt;
    ManagerRecord keep(record);
    // A longer record is accepted and its remaining bytes are ignored; a shorter one counts as
    // none.
    if (GetHandleSize(record) < kFieldsSize)
        return std::nullopt;
    std::array<long, 4> fields {};
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    // The step through SInt32 keeps the sign where long has 64 bits: FFFFFFFF becomes -1, not
    // 4294967295.
    for (size_t n = 0; n < fields.size(); ++n)
        fields[n] = long(SInt32(toolbox::LoadBE32(bytes + 4 * n)));
    return fields;
}

void StoreFields(OSType type, Size size, const std::array<long, 4>& fields)
{
    // The size must be at least 16, as the stores below fill bytes 0 to 15; the clearing leaves
    // zeros after them. Without memory nothing is stored and the caller is not told.
    Handle record = NewHandleClear(size);
    if (!record)
        return;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    for (size_t n = 0; n < fields.size(); ++n)
        toolbox::StoreBE32(bytes + 4 * n, UInt32(SInt32(fields[n])));
    StoreManagerRecord(type, gRB, record);
}

} // namespace leica
