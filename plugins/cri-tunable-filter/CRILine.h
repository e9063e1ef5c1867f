#pragma once

// What the CRI devices do alike: their texts, their line ('CRIH', the tunable filter index 0, the RGB filter index
// 1; both 9600 baud, 8 data bits, no parity, one stop bit, no handshake) and the commands without an answer.

#include "foundation/CBetterString.h"

class CSerialDevice;

namespace cri {

enum : UInt32 { kSignature = 'CRIH' };
// The device names (STR# gRB): the RGB filter (1), the tunable filter (2).
enum : short { kRGBName = 1, kTunableName = 2 };
enum : short { kErrFilterDevice = 12720, kLogInfo = 1024 };

CBetterString Text(short list, short item);
void RegisterDevice(CSerialDevice& device, short nameItem, SInt32 index);
// Writes a command of the tunable filter and waits until it is on the line and its echo, if any, is read.
void SendText(CSerialDevice& device, const CBetterString& text);
// Writes the one byte and waits until it is on the line; nothing is read.
void SendByte(CSerialDevice& device, UInt8 byte, SInt32 timeout = 60);

} // namespace cri
