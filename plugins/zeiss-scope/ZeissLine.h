#pragma once

// What every classic Zeiss device does alike on the stand's one line: register under 'ZEIS' index 0 at 9600 baud,
// 8 data bits, no parity, one stop bit and no handshake, so that all of them share one port and one queue (the
// AxioImager's devices share a line of their own); ask a
// question and wait for the answer; send commands whose answer is not wanted; load the plug-in's texts.

#include "CZeissCommand.h"
#include "foundation/CBetterString.h"

#include <optional>

class CSerialDevice;

namespace zeiss {

enum : UInt32 { kSignature = 'ZEIS', kAxioImagerSignature = 'ZAxI' };
enum : short { kFocusNameItem = 1, kMicroscopeNameItem = 2, kPortNameItem = 3, kAxioImagerPortItem = 6 };

// Registers the device under the name of that item of the plug-in's first string list.
void RegisterClassicDevice(CSerialDevice& device, short nameItem = kPortNameItem);
// Registers an AxioImager device under 'ZAxI' index 0 at 57600 baud, 8 data bits, no parity, one stop bit and no
// handshake: all of them share that line and its queue.
void RegisterAxioImagerDevice(CSerialDevice& device);

// The item of one of the plug-in's string lists (numbered from its resource base).
CBetterString Text(short list, short item);

// A question sent and waited for, with error logging off; the command holds the reply.
void Ask(CSerialDevice& device, CZeissCommand& command, const char* text, SInt32 timeout = CZeissCommand::kQuickTimeout,
    SInt32 id = 0);
// The decimal and the hexadecimal answer of a question; the reply text less its prefix.
long AskNumber(CSerialDevice& device, const char* text, SInt32 timeout = CZeissCommand::kQuickTimeout, SInt32 id = 0);
long AskHex(CSerialDevice& device, const char* text, SInt32 timeout = CZeissCommand::kQuickTimeout, SInt32 id = 0);
// A probe goes out also to a line marked silent.
CBetterString AskText(
    CSerialDevice& device, const char* text, SInt32 timeout = CZeissCommand::kQuickTimeout, bool probe = false);

struct Sending {
    SInt32 type = 1;
    SInt32 id = 0;
    SInt32 delay = 0;
    SInt32 priority = 150;
    SInt32 timeout = CZeissCommand::kZeissTimeout;
    bool logErrors = true;
};
// Posts a command that reads no answer, deleted by the queue once done.
void Send(CSerialDevice& device, const CBetterString& text, const Sending& how = {});

// A focus drive's kept zero: a 44-byte record of the user zero and the position from it when the drive went, both
// signed big-endian. The stored position, or none without a record.
std::optional<long> StoredFocusPosition(OSType record);
void StoreFocusZero(OSType record, long userZero, long position);

} // namespace zeiss
