#pragma once

// What every device of a Ludl controller does alike: register under 'ludl' and the controller's index at 9600
// baud, 8 data bits, odd parity, one stop bit and no handshake, so that the status checker, focus drive, stage,
// wheels and shutters of one controller share one port and one queue; post the text commands of the controller;
// load the plug-in's texts; write a firmware line to the session log.

#include "foundation/CBetterString.h"
#include "shared/serial/CSerialPortConfig.h"

class CLudlCommand;
class CSerialDevice;

namespace ludl {

enum : UInt32 { kSignature = 'ludl' };
enum : short { kLogInfo = 1024 };
// The items of the log texts (STR# gRB + 3).
enum : short {
    kSetUpFailedLine = 1,
    kVersionLine = 2,
    kNoVersionLine = 3,
    kControllerWord = 4,
    kXAxisWord = 5,
    kYAxisWord = 6,
    kFocusWord = 7,
    kWheelWord = 8,
    kOddParityWords = 9,
    kNoParityWords = 10,
    kLineFoundLine = 11,
    kLineTriedLine = 12
};

// The controller's line: 9600 baud, 8 data bits, odd parity, one stop bit, no handshake.
CSerialPortConfig PortConfig();
// The name of controller i's line on the serial page: the controller's base name, and i + 1 with more than one.
CBetterString PortName(long controller);
// Registers the device with the serial server on controller i's line.
void RegisterDevice(CSerialDevice& device, long controller);

// The item of one of the plug-in's string lists (numbered from its resource base).
CBetterString Text(short list, short item);

struct Sending {
    SInt32 type = 1;
    SInt32 id = 0;
    SInt32 timeout = 120;
    SInt32 priority = 150;
    bool logErrors = true;
};
// The status query of a filter-wheel card: "RDSTAT S" and the card's address.
CBetterString CardStatusText(long card);
// Posts a text command that the queue deletes once done.
void Post(CSerialDevice& device, const CBetterString& text, const Sending& how = {});
// Posts a query whose failure leaves the device's last values: a failure to post it goes no further.
void Query(CSerialDevice& device, const CBetterString& text, const Sending& how);
// Sends a text command on the stack and waits, with error logging off; the command holds the reply.
void Ask(CSerialDevice& device, CLudlCommand& command, const CBetterString& text, SInt32 timeout = 120);

// The session log's firmware line of a part of controller i: "%1" the part, "%2" its version with three decimals,
// "%3" the controller's number; the no-version line when the version is 0. Nothing without a log, and nothing for a
// device whose line has no port: it was never asked.
void LogVersion(const CSerialDevice& device, const CBetterString& part, double version, long controller);
// The same with a version given as text.
void LogVersionText(const CBetterString& part, const CBetterString& version, long controller);

} // namespace ludl
