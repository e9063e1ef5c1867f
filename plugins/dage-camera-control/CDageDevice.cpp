/*
 * Sets and reads back a camera's exposure, sets its shutter and storage modes, and keeps track of
 * whether its controller answers. The setters and the read-back go through Exchange and wait for
 * the reply, while CheckDageDevice queues a presence check and returns. ProviderChanged hands the
 * outcome of commands to Heard, which keeps the flags. InitialiseSerialComms has to register the
 * line first; without a queue the check counts the camera as not answering.
 */
#include "CDageDevice.h"

#include "CDageCommand.h"
#include "CDageHardware.h"
#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

enum : UInt8 { kSetCommand = 83, kEnquiry = 5, kExposureRegister = 22, kShutterRegister = 12, kStorageRegister = 24 };
// The largest code whose high byte is 2, the highest that CDageCommand accepts in a read-back.
enum : SInt32 { kMaxCode = 767 };
enum : short { kNonsenseItem = 6 };
constexpr SInt64 kFrameMicroseconds = 40000;

CSerialPortConfig LineSettings()
{
    CSerialPortConfig config;
    config.SetBaudRate(CSerialPortConfig::TBaudRate(9600));
    config.SetDataBits(CSerialPortConfig::kEightDataBits);
    config.SetParity(CSerialPortConfig::kNoParity);
    config.SetStopBits(CSerialPortConfig::kOneStopBit);
    config.SetHandshake(CSerialPortConfig::kNoHandshake);
    return config;
}

} // namespace

CDageDevice::CDageDevice() = default;

SInt32 CDageDevice::ExposureToCode(SInt64 microseconds)
{
    // Up to one frame of 40 ms the scale is 310 codes to the frame: 20000 microseconds give 155.
    // Above it each whole frame adds one code to 310: 80000 give 312.
    float code;
    if (microseconds > kFrameMicroseconds)
        code = float(microseconds) / 1000.0f / 40.0f + 310.0f;
    else
        code = float(microseconds) * 310.0f / 40.0f / 1000.0f;
    // The cast drops the fraction, so 60000 microseconds (311.5) become 311. A negative exposure
    // gives 0, and from 457 frames (18.28 s) on the code stays at 767.
    return std::clamp(SInt32(code), SInt32(0), SInt32(kMaxCode));
}

SInt64 CDageDevice::CodeToExposure(SInt32 code)
{
    // Code 312 gives two frames, 80 ms, and 311 gives 40 ms by either formula. The result is
    // rounded to whole milliseconds, so a round trip is not exact: 60000 microseconds come back as
    // 40000.
    const float ms = code < 312 ? float(code) * 40.0f / 310.0f : float(code - 310) * 40.0f;
    return SInt64(std::lround(ms)) * 1000;
}

void CDageDevice::InitialiseSerialComms()
{
    CBetterString name;
    {
        CPlugLoader own(gModule);
        name.LoadIndString(gRB, 1);
    }
    RegisterWithServer(kDeviceSignature, name, 0, LineSettings());
}

void CDageDevice::Exchange(CDageCommand& command, UInt8 b0, UInt8 b1, UInt8 b2, UInt8 b3, SInt32 id)
{
    const UInt8 bytes[4] = { b0, b1, b2, b3 };
    command.SetOutBytes(bytes);
    // Synchronous, because callers keep the command on their stack and read its reply as soon as
    // this returns.
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(kCommandTimeout);
    command.SetID(id);
    SendCommand(&command);
}

void CDageDevice::SetExposure(SInt64 microseconds)
{
    const SInt32 code = ExposureToCode(microseconds);
    // Splits the code into a high and a low byte: 312 goes out as low 56, high 1. The limit of 767
    // keeps the high byte at 2 or less.
    const UInt8 high = code > 511 ? 2 : code > 255 ? 1 : 0;
    CDageCommand command;
    Exchange(command, kSetCommand, kExposureRegister, UInt8(code - 256 * high), high, kSetExposureID);
    // Keeps the exposure asked for, not the one its code stands for, and only once the exchange
    // has not thrown. A later read-back may replace it with the rounded value.
    itsExposure = microseconds;
}

void CDageDevice::SendExposureRequest()
{
    CDageCommand command;
    // Has to be set before the exchange, as Receive does the check; the bytes used below then form
    // a code of at most 767.
    command.SetReadsExposure(true);
    Exchange(command, kEnquiry, kExposureRegister, 255, 255, kReadExposureID);
    const CDageCommand::Bytes& reply = command.GetInBytes();
    // Low byte first: 56 and 1 make 312, which is 80000 microseconds.
    itsExposure = CodeToExposure(SInt32(reply[2]) + 256 * SInt32(reply[3]));
}

void CDageDevice::SetShutterMode(TDageShutterMode mode)
{
    CDageCommand command;
    Exchange(command, kSetCommand, kShutterRegister, UInt8(mode), 0, 0);
}

void CDageDevice::SetCCDStorageMode(TDageStorageMode mode)
{
    CDageCommand command;
    // Any mode other than 0 is sent as 255.
    Exchange(command, kSetCommand, kStorageRegister, mode == 0 ? 0 : 255, 0, 0);
}

void CDageDevice::CheckDageDevice()
{
    const UInt32 now = TickCount();
    // The signed difference stays right when the tick counter wraps.
    if (SInt32(now - itsNextCheck) < 0)
        return;
    // Moved on before anything can fail, so a missing queue or a refused command also waits a full
    // interval.
    itsNextCheck = now + kCheckInterval;
    if (!GetQueue()) {
        itsCameraAnswers = false;
        return;
    }
    // Asks the same as SendExposureRequest but without waiting. The exposure in the reply is not
    // taken over; only the flags kept by Heard change.
    auto* command = new CDageCommand;
    const UInt8 bytes[4] = { kEnquiry, kExposureRegister, 255, 255 };
    command->SetOutBytes(bytes);
    command->SetReadsExposure(true);
    command->SetType(CSerialCommand::kAsynchronous);
    command->SetAutoDelete(true);
    command->SetTimeout(kCommandTimeout);
    command->SetPriority(kPresencePriority);
    command->SetID(kPresenceCheckID);
    command->SetLogErrors(false);
    try {
        // The queue owns the command from here on, and deletes it when it refuses it.
        SendCommand(command);
    } catch (...) {
        // The failure ends here, so the caller of the check sees it only through this flag.
        itsCameraAnswers = false;
    }
}

void CDageDevice::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (auto* command = dynamic_cast<CDageCommand*>(provider)) {
        // Other news of these commands is dropped, not passed to the base class.
        if (reason == kSerialCommandExecuted || reason == kSerialCommandFailed)
            Heard(*command, reason == kSerialCommandExecuted);
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

// Any command carried out and acknowledged is an answer, not only the presence check: a controller first heard
// through another command is known to answer at once instead of at the next check. A reply that makes no sense
// is no answer: something else is on the line, or the line is garbled.
void CDageDevice::Heard(CDageCommand& command, bool executed)
{
    // Receive checks the acknowledge only for read-backs, so a set command can be carried out and
    // still fail this test.
    if (executed && command.Acknowledged()) {
        // Stays set through later failures, whereas itsCameraAnswers follows the latest outcome.
        itsControllerHeard = true;
        itsCameraAnswers = true;
        itsNonsenseLogged = false;
        return;
    }
    itsCameraAnswers = false;
    // A time-out is silence, not nonsense, and is not logged.
    if (executed || command.GetError() == kErrSerialBadReply)
        LogNonsense(command);
}

// Once until the controller answers sensibly again.
void CDageDevice::LogNonsense(CDageCommand& command)
{
    // Without a log or module the flag stays unset, so the next senseless reply can still be
    // logged.
    if (itsNonsenseLogged || !gSessionLog || !gModule)
        return;
    itsNonsenseLogged = true;
    CBetterString state;
    command.GetDebugState(state);
    CBetterString line = gModule->Text(short(gRB + 1), kNonsenseItem);
    line.Replace("^1", state);
    gSessionLog->AddMessage(line, CDageHardware::kLogWarning);
}
