#pragma once

// What every Leica CTR device does alike on the stand's one line: register under 'LCTR' index 0 at 57600 baud,
// 8 data bits, no parity, one stop bit and no handshake, so that all of them share one port and one queue; write a
// command number with its parameters; ask a question and wait for the answer; post commands; load the plug-in's
// texts.

#include "CLeicaCTRCommand.h"
#include "foundation/CBetterString.h"

#include <initializer_list>

class CFilterwheel;
class CSerialDevice;

namespace leica {

enum : UInt32 { kSignature = 'LCTR' };
enum : short { kFocusNameItem = 1, kPortNameItem = 3 };
enum : short { kLogInfo = 1024, kLogWarning = 256, kLogError = 512 };
// The session log's texts (list resource base + 4).
enum : short { kFailedDeviceLine = 1, kVersionLine = 2, kStepSizeLine = 8 };

// Registers the device under the name of that item of the plug-in's first string list.
void RegisterDevice(CSerialDevice& device, short nameItem = kPortNameItem);

// The item of one of the plug-in's string lists (numbered from its resource base).
CBetterString Text(short list, short item);

// The command number with its parameters, each after one blank, and the line end.
CBetterString CommandText(long number, std::initializer_list<long> parameters = {});

struct Sending {
    SInt32 type = CSerialCommand::kAsynchronous;
    SInt32 id = 0;
    SInt32 priority = CSerialCommand::kDefaultPriority;
    SInt32 timeout = CLeicaCTRCommand::kLeicaTimeout;
    bool logErrors = true;
    // A poll of a unit every stand has: its time-out tells that the stand went quiet.
    bool probe = false;
};
// Posts a command, deleted by the queue once done.
void Send(CSerialDevice& device, const CBetterString& text, const Sending& how = {});
// Posts a query: waiting (priority 150, errors logged) when synchronous is set, else at priority 100 without
// logging its errors; a probe's time-out marks the line silent.
void Query(CSerialDevice& device, const CBetterString& text, SInt32 id, bool synchronous, SInt32 timeout = 10,
    bool probe = false);

// A question sent and waited for; the command holds the reply.
void Ask(CSerialDevice& device, CLeicaCTRCommand& command, const CBetterString& text,
    SInt32 timeout = CLeicaCTRCommand::kLeicaTimeout);
long AskNumber(CSerialDevice& device, const CBetterString& text);
// Whether the stand answers the question (a probe): any failure is no.
bool Answers(CSerialDevice& device, const CBetterString& text);
CBetterString AskText(CSerialDevice& device, const CBetterString& text);

// A filter device's id (the code as a big-endian number plus the unit base) and its name.
void NameDevice(CFilterwheel& device, OSType code, long unitBase, const CBetterString& name);
// Whether a device's poll is due: its time has come, it has a queue and fewer than 16 commands wait on it; when it
// is, the next poll is set that many ticks on.
bool PollDue(CSerialDevice& device, UInt32& nextPoll, UInt32 interval);
// A reply's number as a 16-bit one, held to that range.
short Short(long value);

} // namespace leica
