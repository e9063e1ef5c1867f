#pragma once

// What every device of an older Leica stand does alike on the stand's one line: register under 'LEIC' index 0
// at 9600 baud, 8 data bits, no parity, one stop bit and no handshake, so that all of them share one port and one
// queue; post commands ("new": deleted by the queue once done) and ask questions and wait for them ("stack");
// load the plug-in's texts; keep a 32-bit field of a big-endian preference record.

#include "CLeicaCommand.h"
#include "foundation/CBetterString.h"

#include <array>
#include <optional>

class CSerialDevice;

namespace leica {

enum : UInt32 { kSignature = 'LEIC' };
enum : short { kFocusNameItem = 1, kMicroscopeNameItem = 2, kPortNameItem = 3, kStageNameItem = 4 };

// Registers the device under the name of that item of the plug-in's first string list.
void RegisterDevice(CSerialDevice& device, short nameItem = kPortNameItem);

// The item of one of the plug-in's string lists (numbered from its resource base).
CBetterString Text(short list, short item);

// A command number with its parameter appended directly.
CBetterString Command(long number);
CBetterString Command(long number, long parameter);

struct Sending {
    SInt32 type = CSerialCommand::kAsynchronous;
    SInt32 id = 0;
    SInt32 delay = 0;
    SInt32 priority = CSerialCommand::kDefaultPriority;
    SInt32 timeout = CLeicaCommand::kLeicaTimeout;
    bool logErrors = true;
    bool numberReply = false;
    // An idle poll that every stand answers: unanswered, it tells the line is silent.
    bool probe = false;
};
// Posts a new command, deleted by the queue once done; a waiting one raises its error.
void Send(CSerialDevice& device, const CBetterString& text, const Sending& how = {});
// Sends a command and waits for it; the command holds the reply. Raises the command's error.
void Ask(CSerialDevice& device, CLeicaCommand& command, const CBetterString& text, const Sending& how = {});
long AskNumber(CSerialDevice& device, const CBetterString& text, const Sending& how = {});
CBetterString AskText(CSerialDevice& device, const CBetterString& text, const Sending& how = {});
// A probe of a unit: asks and answers whether the low byte of the answer is not 0; false on any failure.
bool UnitPresent(CSerialDevice& device, long command);

// The first four 32-bit big-endian fields of a preference record of the plug-in (number gRB, user level), the
// rest of its size zero; none without a record that holds them.
std::optional<std::array<long, 4>> StoredFields(OSType type);
void StoreFields(OSType type, Size size, const std::array<long, 4>& fields);

} // namespace leica
