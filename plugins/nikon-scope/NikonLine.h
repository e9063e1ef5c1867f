#pragma once

// What every device of a Nikon stand does alike: register on its stand's line (the E1000's devices under 'NNE1',
// the TE2000's under 'NTE2', index 0, 9600 baud, 8 data bits, no parity, one stop bit, no handshake), so that all
// devices of a stand share one port and one queue; poll at jittered intervals; post the stand's text commands;
// set up, probe and hand over devices with the failures logged; keep the focus drive's zero offset.

#include "foundation/CBetterString.h"
#include "foundation/CException.h"
#include "toolbox/events/Threads.h"

#include <optional>

class CFilterwheel;
class CSerialCommand;
class CSerialDevice;

namespace nikon {

enum : UInt32 { kE1000Signature = 'NNE1', kTE2000Signature = 'NTE2' };
// The items of the plug-in's first string list: the lines' (and the stands') names.
enum : short { kE1000NameItem = 8, kTE2000NameItem = 9 };
// The log texts (STR# gRB + 3): a device that could not be set up, a stand's versions, no versions, a part's
// probe answered with a reply that is not one of that part's.
enum : short { kSetUpFailedLine = 1, kVersionLine = 2, kNoVersionLine = 3, kGarbledProbeLine = 4, kLogInfo = 1024 };
// The module's own errors: a stand's refusal n (gRB + 1 .. gRB + kLastRefusal, larger numbers as the last one) and
// a focus target beyond the drive's travel.
enum : short { kLastRefusal = 9, kRangeError = 10 };

// The item of one of the plug-in's string lists (numbered from its resource base).
CBetterString Text(short list, short item);
// A command's text: the letters, the decimal number and CR.
CBetterString CommandText(const char* letters, long number);
// A reply's decimal number and its real number, blanks removed; 12504 when it holds none.
long WholeNumberIn(const CBetterString& reply);
double RealNumberIn(const CBetterString& reply);
// Registers the device with the serial server on its stand's line.
void RegisterDevice(CSerialDevice& device, UInt32 signature);

// How a command is posted: its type (0 without waiting, 1 waiting, 2 urgent), id, priority, time-out in ticks
// and whether the queue logs its failure.
struct Sending {
    SInt32 type = 0;
    SInt32 id = 0;
    SInt32 priority = 150;
    SInt32 timeout = 60;
    bool logErrors = true;
};
// Posts the command with those attributes; the queue deletes it once done.
void Post(CSerialDevice& device, CSerialCommand* command, const Sending& how);
// Sends the command on the caller's stack and waits for it: errors not logged.
void Ask(CSerialDevice& device, CSerialCommand& command, SInt32 timeout = 60, SInt32 id = 0);

// Whether a device's idle poll is due (past its tick, the device with a queue that is not crowded); when it is,
// the next poll is set 80 to 160 ticks on.
bool PollDue(CSerialDevice& device, UInt32& nextPoll);

// Raises the module's error for a focus target beyond the drive's travel.
[[noreturn]] void FailOutOfRange();
// Raises the module's error for the stand's refusal n.
[[noreturn]] void FailRefused(long n);

// Runs what a device does without waiting for an answer; a failure goes no further.
template <class Work> void Quietly(Work work)
{
    try {
        work();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

// Writes the failure being handled to the session log with the set-up prefix, unless the user has given the
// device (when there is one) no port.
void LogSetUpFailure(CSerialDevice* device);

// Sets a stand object or focus drive up and hands it to its manager whatever the set-up's outcome.
template <class Device, class Hand> void SetUpAndHand(Device* device, Hand hand)
{
    try {
        device->InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogSetUpFailure(device);
    }
    hand(*device);
}

// Fills an empty slot with the device make gives, set up and probed: handed to the filter manager when the stand
// answered for it, else deleted (a failure logged).
template <class Device, class Make> void ProbeInto(Device*& slot, Make make)
{
    if (slot)
        return;
    Device* device = nullptr;
    try {
        device = make();
        device->InitialiseSerialComms();
        if (device->CheckComms()) {
            device->RegisterFilterWheel();
            slot = device;
            return;
        }
    } catch (const toolbox::ThreadDisposal&) {
        delete device;
        throw;
    } catch (...) {
        LogSetUpFailure(device);
    }
    delete device;
}

// Gives the filter device the name.
void NameDevice(CFilterwheel& device, const CBetterString& name);

// A focus drive's zero offset in its 44-byte record of that type (first four bytes, big-endian signed): the stored
// one, or none without a record of that size.
std::optional<SInt32> StoredZeroOffset(OSType record);
void StoreZeroOffset(OSType record, SInt32 offset);

} // namespace nikon
