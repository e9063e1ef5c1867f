/*
 * Builds the stand's messages and hands them to the device. Send and Poll make a command on the
 * heap that the queue deletes, while Ask fills a command owned by the caller, whose answer can be
 * read once it returns. IsFitted builds on Ask, and the number readers turn the bytes of such an
 * answer into values.
 */
#include "AxioImagerLine.h"

#include "shared/devices/CSerialDevice.h"
#include "toolbox/base/BigEndian.h"

namespace axio {

void Send(CSerialDevice& device, const Message& message, const UInt8* data, UInt8 size, const Sending& how)
{
    auto* command = new MCAN29Command;
    // wait decides the message class as well as the command type, so the two cannot disagree.
    const UInt8 messageClass = how.wait ? MCAN29Command::kWaitedSetting : MCAN29Command::kSetting;
    command->SetMessage(messageClass, message.command, message.subCommand, message.device, data, size);
    command->SetType(how.wait ? CSerialCommand::kSynchronous : CSerialCommand::kAsynchronous);
    command->SetID(how.id);
    command->SetTimeout(how.timeout);
    command->SetLogErrors(how.logErrors);
    // The command must not be touched after SendCommand, as the queue may already have deleted it.
    command->SetAutoDelete(true);
    device.SendCommand(command);
}

void Poll(CSerialDevice& device, const Message& message, SInt32 id, bool wait)
{
    auto* command = new MCAN29Command;
    command->SetMessage(MCAN29Command::kQuery, message.command, message.subCommand, message.device, nullptr, 0);
    command->SetType(wait ? CSerialCommand::kSynchronous : CSerialCommand::kAsynchronous);
    command->SetID(id);
    command->SetTimeout(30);
    command->SetLogErrors(false);
    command->SetAutoDelete(true);
    device.SendCommand(command);
}

void Ask(CSerialDevice& device, MCAN29Command& command, UInt8 messageClass, const Message& message, const UInt8* data,
    UInt8 size, SInt32 timeout)
{
    command.SetMessage(messageClass, message.command, message.subCommand, message.device, data, size);
    // No auto-delete is set here: the caller's command may stand on the stack, as in IsFitted.
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(timeout);
    command.SetLogErrors(false);
    device.SendCommand(&command);
}

bool IsFitted(CSerialDevice& device, UInt8 part, SInt32 timeout)
{
    MCAN29Command query;
    Ask(device, query, MCAN29Command::kQuery, { kPresence, kPresenceSub, part }, nullptr, 0, timeout);
    const MCAN29Command::Entry& answer = query.GetReply(0);
    return answer.size() > kFirstData && answer[kFirstData] == kFitted;
}

std::optional<SInt16> Signed16(const MCAN29Command::Entry& entry, size_t offset)
{
    // With offset 6 an entry of 8 bytes is just long enough; FF FE there reads as -2.
    if (entry.size() < offset + 2)
        return std::nullopt;
    return SInt16(toolbox::LoadBE16(entry.data() + offset));
}

std::optional<SInt32> Signed32(const MCAN29Command::Entry& entry, size_t offset)
{
    if (entry.size() < offset + 4)
        return std::nullopt;
    return SInt32(toolbox::LoadBE32(entry.data() + offset));
}

} // namespace axio
