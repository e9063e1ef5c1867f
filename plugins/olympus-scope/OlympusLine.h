#pragma once

// What every device of an older Olympus stand controller does alike: register on the controller's line ('OLYM',
// index 0, 19200 baud, 8 data bits, no parity, one stop bit, XON/XOFF handshake), so that all of them share one
// port and one queue; post the controller's commands; read the plug-in's texts; tell the stand's refusals.

#include "foundation/CBetterString.h"
#include "shared/serial/CSerialPortConfig.h"
#include "toolbox/events/Threads.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class CFilterwheel;
class COlympusCommand;
class CSerialCommand;
class CSerialDevice;

// The plug-in's resource base.
extern short gRB;

namespace olympus {

enum : UInt32 { kOlderSignature = 'OLYM' };
enum : SInt32 { kCommandTimeout = 60 };
// The plug-in's string lists, numbered from its resource base.
enum : short {
    kNamesList = 0,
    kShutterNamesList = 2,
    kApertureNamesList = 3,
    kLogList = 4,
    kLightPathList = 5,
    kUnitNamesList = 6,
    kVersionLinesList = 7,
};
// Items of the names list and of the log texts.
enum : short { kFocusNameItem = 1, kStandNameItem = 2, kLineNameItem = 3, kCubeNameItem = 4 };
enum : short { kSetUpFailedItem = 1, kVersionItem = 1, kNoVersionItem = 2 };
enum : short { kLogInfo = 1024 };

// The item of one of the plug-in's string lists.
CBetterString Text(short list, short item);
// The module's error for the stand's refusal code 1 to 5.
inline short StandError(long code)
{
    return short(gRB + code - 1);
}
// Raises the module's error for a focus target beyond the drive's travel.
[[noreturn]] void FailOutOfTravel();
// A line at 19200 baud with 8 data bits, as both controller kinds use.
CSerialPortConfig LineConfig(
    CSerialPortConfig::TParity parity, CSerialPortConfig::TStopBits stopBits, CSerialPortConfig::THandshake handshake);
// Registers the device at index 0 of the signature's line, in the plug-in's resource scope.
void RegisterDevice(CSerialDevice& device, UInt32 signature, const CBetterString& name, const CSerialPortConfig& line);
// Registers the device on the older controller's line under the name of that item of the names list.
void RegisterOlderDevice(CSerialDevice& device, short nameItem = kLineNameItem);

// Gives the filter device the name.
void NameDevice(CFilterwheel& device, const CBetterString& name);
// A command's text: the pieces and CR.
CBetterString Line(std::initializer_list<std::string_view> pieces);
// A new command of that text.
COlympusCommand* NewCommand(const CBetterString& text);
// The words of the text, split at blank, comma, full stop, '?', '!', colon and semicolon.
std::vector<std::string> Words(std::string_view text);
// Word n of the command's result, empty when it has fewer.
std::string Word(COlympusCommand& command, size_t n);

// How a command is posted: its type (0 without waiting, 1 waiting), id, priority, time-out in ticks and whether
// the queue logs its failure.
struct Sending {
    SInt32 type = 0;
    SInt32 id = 0;
    SInt32 priority = 150;
    SInt32 timeout = kCommandTimeout;
    bool logErrors = true;
    bool autoDelete = true;
};
void Post(CSerialDevice& device, CSerialCommand* command, const Sending& how);

// Runs the work; a failure goes no further (a thread being disposed of still ends the thread).
template <class Work> bool Quietly(Work work)
{
    try {
        work();
        return true;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return false;
    }
}

// Writes the failure being handled to the session log with the set-up prefix.
void LogSetUpFailure();

} // namespace olympus
