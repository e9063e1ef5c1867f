#pragma once

// What the Sutter devices do alike: their texts, their lines (the Lambda 10's wheels and shutters share 'STRL', the
// DG-4 has 'STR4'; both 9600 baud, 8 data bits, no parity, one stop bit, no handshake) and one command sent and
// waited for.

#include "foundation/CBetterString.h"

class CFilterwheel;
class CSerialDevice;
class CSutterCommand;

namespace sutter {

enum : UInt32 { kLambdaSignature = 'STRL', kDG4Signature = 'STR4' };
// The items of the device names (STR# gRB).
enum : short { kWheelAName = 1, kWheelBName = 2, kDG4Name = 3, kLambdaLine = 5, kDG4Line = 6 };
// A position outside a wheel's range.
enum : short { kErrFilterDevice = 12720 };

// The item of one of the plug-in's string lists (numbered from its resource base).
CBetterString Text(short list, short item);
// Registers the device with the serial server under the signature, the line named by the item of STR# gRB.
void RegisterDevice(CSerialDevice& device, UInt32 signature, short lineItem);
// Sends the command byte on the device's queue and waits until it has been answered; its failure is raised.
void Send(CSerialDevice& device, CSutterCommand& command, UInt8 byte, SInt32 timeout);
// Posts the command byte on the device's queue and returns; the queue deletes the command once done, and tells the
// device how it went. A failure to post it goes no further.
void PostQuietly(CSerialDevice& device, CSutterCommand* command, UInt8 byte, SInt32 id, SInt32 timeout);
// Names the device with the item of STR# gRB + list.
void SetName(CFilterwheel& device, short list, short item);

} // namespace sutter
