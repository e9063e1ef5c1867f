#pragma once

// What every device of a Prior controller does alike: register under 'PRIR' and the controller's index at 38400
// baud, 8 data bits, no parity, one stop bit and no handshake, so that the status checker, focus drive, stage,
// wheels and shutters of one controller share one port and one queue; post the controller's commands; read the
// numbers of its replies; load the plug-in's texts and write the session log's lines.

#include "foundation/CBetterString.h"
#include "shared/serial/CSerialCommand.h"
#include "shared/serial/CSerialPortConfig.h"
#include "toolbox/events/Threads.h"

#include <optional>

class CSerialDevice;

namespace prior {

enum : UInt32 { kSignature = 'PRIR' };
enum : short { kLogInfo = 1024 };
// The module's string lists, from its resource base.
enum : short { kNames = 0, kWheelNames = 1, kShutterNames = 2, kFailureTexts = 3, kCalibrationTexts = 4, kLog = 5 };
// The items of the log list (STR# base + 5).
enum : short { kIdentityLine = 1, kWheelLine = 3, kNoWheelLine = 4, kStageLine = 5, kNoStageLine = 6 };

CSerialPortConfig PortConfig(long baud = 38400);
// The name of controller i's line on the serial page: the base name, and i + 1 with more than one controller.
CBetterString PortName(long controller);
// Registers the device with the serial server on controller i's line.
void RegisterDevice(CSerialDevice& device, long controller);

// The item of one of the plug-in's string lists (numbered from its resource base).
CBetterString Text(short list, short item);
// Adds the line to the session log at the information level; nothing without a log.
void Log(const CBetterString& line);

// The number the text begins with, as the controller writes it (its longest numeric prefix); none when it does
// not begin with one.
std::optional<double> NumberOf(const CBetterString& text);
// The same truncated toward zero; none too when it does not fit 32 bits.
std::optional<long> IntegerOf(const CBetterString& text);

struct Sending {
    SInt32 type = CSerialCommand::kSynchronous;
    SInt32 id = 0;
    SInt32 timeout = 120;
    SInt32 priority = CSerialCommand::kDefaultPriority;
    bool logErrors = true;
    bool waitForIdle = false;
};
// Posts a Prior command that the queue deletes once done.
void Post(CSerialDevice& device, const CBetterString& text, const Sending& how = {});
// Sets the command up as told and posts it; an auto-delete command belongs to the queue from here on.
void Query(CSerialDevice& device, CSerialCommand* command, const CBetterString& text, const Sending& how);
// Posts a motion status query and waits for it; false when it failed.
bool AskStatus(CSerialDevice& device);

// Runs the step; false when it failed (a thread being disposed of goes on out).
template <class Step> bool Quietly(Step step)
{
    try {
        step();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return false;
    }
    return true;
}

// "head" followed by the numbers, separated by commas, and CR.
CBetterString Line(const char* head, std::initializer_list<long> numbers);

} // namespace prior
