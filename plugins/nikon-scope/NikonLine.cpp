/*
 * Gives the devices of both stands a common way to register, send commands, time their polls, read
 * numbers out of replies and raise the module's errors. Post and Ask are the two ways to send:
 * Post gives the command away, while Ask leaves it with the caller and waits for the answer.
 * String lists and the module's own errors are numbered from the resource base gRB.
 */
#include "NikonLine.h"

#include "CNikonHardware.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/devices/FocusOffsetRecord.h"
#include "shared/serial/CSerialCommand.h"
#include "shared/serial/CSerialPortConfig.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/RandomNumbers.h"
#include "toolbox/storage/MacMemory.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace nikon {

namespace {

enum : SInt32 { kCrowdedQueue = 15 };

} // namespace

CBetterString Text(short list, short item)
{
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(list, item);
    return text;
}

// The letters cSMV with 200 give cSMV200 and CR.
CBetterString CommandText(const char* letters, long number)
{
    CBetterString text(letters);
    text += number;
    text += "\r";
    return text;
}

namespace {

CBetterString Compacted(const CBetterString& reply)
{
    CBetterString text = reply;
    text.RemoveWhiteSpace(false);
    return text;
}

} // namespace

long WholeNumberIn(const CBetterString& reply)
{
    const CBetterString text = Compacted(reply);
    const char* start = text;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // condemn a good reply.
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE)
        Failure(kErrSerialBadReply, 0);
    return value;
}

double RealNumberIn(const CBetterString& reply)
{
    const CBetterString text = Compacted(reply);
    const char* start = text;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // strtod also accepts inf and nan and returns an infinity on overflow, so finding a number is
    // not enough.
    if (end == start || !std::isfinite(value))
        Failure(kErrSerialBadReply, 0);
    return value;
}

void RegisterDevice(CSerialDevice& device, UInt32 signature)
{
    const short item = signature == kE1000Signature ? kE1000NameItem : kTE2000NameItem;
    // The stands' line is the settings' default: 9600 baud, 8 data bits, no parity, one stop bit, no handshake.
    device.RegisterWithServer(signature, Text(gRB, item), 0, CSerialPortConfig());
}

void Post(CSerialDevice& device, CSerialCommand* command, const Sending& how)
{
    command->SetType(how.type);
    command->SetID(how.id);
    command->SetPriority(how.priority);
    command->SetTimeout(how.timeout);
    command->SetLogErrors(how.logErrors);
    // The queue deletes the command, so it must come from new and the caller must not touch it
    // after SendCommand.
    command->SetAutoDelete(true);
    device.SendCommand(command);
}

void Ask(CSerialDevice& device, CSerialCommand& command, SInt32 timeout, SInt32 id)
{
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(timeout);
    command.SetLogErrors(false);
    command.SetID(id);
    device.SendCommand(&command);
}

bool PollDue(CSerialDevice& device, UInt32& nextPoll)
{
    const UInt32 now = TickCount();
    // The signed difference keeps the comparison right when the tick count wraps; a nextPoll of 0
    // means not polled yet and is due at once.
    if (SInt32(now - nextPoll) <= 0 && nextPoll != 0)
        return false;
    CSerialQueue* queue = device.GetQueue();
    // nextPoll is left alone here, so the poll is tried again on the next call. Up to 15 queued
    // commands do not hold a poll back.
    if (!queue || queue->GetQueueSize() > kCrowdedQueue)
        return false;
    // The jitter lets the polls of several devices drift apart.
    nextPoll = now + UInt32(gPollTicks + long(double(Random()) / 32768.0 * 40.0));
    return true;
}

void FailOutOfRange()
{
    Failure(short(gRB + kRangeError), 0);
}

void FailRefused(long n)
{
    // A stand's number outside the texts the module has is told as the last of them.
    const long bounded = n >= 1 && n <= long(kLastRefusal) ? n : long(kLastRefusal);
    Failure(short(gRB + bounded), 0);
}

// Must be called from a catch block, since the failure being handled is what gets logged; device
// is null when making it failed.
void LogSetUpFailure(CSerialDevice* device)
{
    if (device && device->HasNoPort())
        return;
    CBetterString prefix = Text(short(gRB + 3), kSetUpFailedLine);
    LogFailure(&prefix, nullptr, nullptr);
}

void NameDevice(CFilterwheel& device, const CBetterString& name)
{
    Str255 pascal;
    name.GetPStr(pascal);
    device.SetName(pascal);
}

// The record is looked up by its type and gRB, the same pair StoreZeroOffset writes under; the two
// must stay alike.
std::optional<SInt32> StoredZeroOffset(OSType type)
{
    return StoredFocusOffset(type, gRB);
}

void StoreZeroOffset(OSType type, SInt32 offset)
{
    StoreFocusOffset(type, gRB, offset);
}

} // namespace nikon
