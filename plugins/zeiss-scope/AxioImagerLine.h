#pragma once

// What every AxioImager device does alike on the stand's line: send a CAN29 message waited for or not, ask a
// question and wait for its answer, ask whether one of the stand's parts is fitted, and read the big-endian numbers
// of an answer without reading past its end.

#include "MCAN29Command.h"

#include <optional>

class CSerialDevice;

namespace axio {

enum : UInt8 { kPresence = 0xA0, kPosition = 0xA1, kLamp = 0xA2, kAxis = 0xA3 };
enum : UInt8 { kPresenceSub = 0xFE, kValueSub = 1, kCountSub = 5, kVelocitySub = 3 };
enum : UInt8 { kFitted = 3, kFirstData = 6 };

struct Message {
    UInt8 command;
    UInt8 subCommand;
    UInt8 device;
};

struct Sending {
    bool wait = true;
    SInt32 id = 0;
    SInt32 timeout = CSerialCommand::kDefaultTimeout;
    bool logErrors = true;
};

// A setting or move, deleted by the queue once done: waited for (class 0x19, the poster waits) or not (0x1B).
void Send(CSerialDevice& device, const Message& message, const UInt8* data, UInt8 size, const Sending& how);
// A query of class 0x18, deleted by the queue; its answer reaches the device by its id, also when waited for.
void Poll(CSerialDevice& device, const Message& message, SInt32 id, bool wait = false);
// A question waited for; the command holds the answer.
void Ask(CSerialDevice& device, MCAN29Command& command, UInt8 messageClass, const Message& message,
    const UInt8* data = nullptr, UInt8 size = 0, SInt32 timeout = 30);
// Whether the part answers the presence query as fitted; a part that does not answer fails with the line's error.
bool IsFitted(CSerialDevice& device, UInt8 part, SInt32 timeout = 30);

// The signed big-endian numbers at an entry's offset; none when the entry is too short.
std::optional<SInt16> Signed16(const MCAN29Command::Entry& entry, size_t offset);
std::optional<SInt32> Signed32(const MCAN29Command::Entry& entry, size_t offset);

} // namespace axio
