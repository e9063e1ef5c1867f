#pragma once

// What the devices of an ASI controller do alike: register on its one line ('ASIs', index 0, 9600 baud, 8 data
// bits, no parity, one stop bit, no handshake), so that the status checker, the stage and the focus drive share one
// port and one queue; post the controller's text commands; load the plug-in's texts.

#include "foundation/CBetterString.h"

class CASICommand;
class CSerialDevice;

namespace asi {

enum : UInt32 { kSignature = 'ASIs' };
enum : short { kLogInfo = 1024 };
// The names (STR# gRB): the stage (1), the focus drive (2), the line of the stage and the focus drive (3).
enum : short { kStageName = 1, kFocusName = 2, kDeviceLine = 3 };
// The log texts (STR# gRB + 1): set-up failure (1), the firmware line (2), no firmware (3).
enum : short { kLogTexts = 1, kSetUpFailedLine = 1, kVersionLine = 2, kNoVersionLine = 3 };

CBetterString Text(short list, short item);
// Registers the device on the controller's line, named by the item of STR# gRB.
void RegisterDevice(CSerialDevice& device, short lineItem);

struct Sending {
    SInt32 type = 1;
    SInt32 id = 0;
    SInt32 timeout = 120;
    SInt32 priority = 150;
    bool logErrors = true;
};
// Posts a text command that the queue deletes once done; its failure is raised to a caller that waits.
void Post(CSerialDevice& device, const CBetterString& text, const Sending& how = {});
// The same for a query whose failure leaves the device's last values.
void Query(CSerialDevice& device, const CBetterString& text, const Sending& how);
// Sends a text command on the stack and waits, with error logging off; the command holds the reply.
void Ask(CSerialDevice& device, CASICommand& command, const CBetterString& text, SInt32 timeout = 120);
// "<head><x><between><y>\r".
CBetterString TwoNumbers(const char* head, long x, const char* between, long y);

} // namespace asi
