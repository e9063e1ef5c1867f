/*
 * Works the controller by sending text commands and acting on their outcome in ProviderChanged.
 * GetDriveInfo settles which of two dialects is spoken, and that choice shapes both the position
 * query and the amounts written into moves. Positions are held in tenths of a micrometre in either
 * case. Finishing a move only clears itsMoving; the new position becomes known here when a query
 * from UpdateZPosition is answered.
 */
#include "CConixFDrive.h"

#include "CConix.h"
#include "CConixCommand.h"
#include "app/CSessionLog.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

enum : short { kDialectTexts = 12, kFoundText = 2, kMicronsText = 3, kStepsText = 4 };
enum : short { kInfoLevel = 1024 };

CSerialPortConfig ConixLine()
{
    CSerialPortConfig config;
    config.SetBaudRate(9600);
    config.SetDataBits(CSerialPortConfig::kEightDataBits);
    config.SetParity(CSerialPortConfig::kNoParity);
    config.SetStopBits(CSerialPortConfig::kOneStopBit);
    config.SetHandshake(CSerialPortConfig::kNoHandshake);
    return config;
}

// Gives an empty text instead of raising: a CException from here would reach GetDriveInfo through
// LogDialect and mark a drive that had answered as unknown.
CBetterString ModuleString(short index)
{
    if (!gModule)
        return CBetterString();
    CPlugLoader own(gModule);
    try {
        return CBetterString(short(gModule->GetResBase() + kDialectTexts), index);
    } catch (const CException&) {
        return CBetterString();
    }
}

} // namespace

CConixFDrive::CConixFDrive(const CBetterString& name)
{
    itsID = kDriveID;
    itsName = name;
}

// Allows 120 ticks plus 60 for every 200 tenths: a move of 1000 tenths (100 um) gets 120 + 300 =
// 420 ticks, about 7 seconds. The product is formed in long long so that a large distance does not
// overflow a 32-bit long.
SInt32 CConixFDrive::MoveTimeout(long distance)
{
    return SInt32(kMoveTimeoutBase + std::llabs((long long)distance * 60 / 200));
}

void CConixFDrive::InitialiseSerialComms()
{
    RegisterWithServer(kDeviceSignature, itsName, 0, ConixLine());
    GetDriveInfo();
}

void CConixFDrive::GetFirmwareVersion(CBetterString& version)
{
    version = itsVersion;
}

// Both commands live on the stack, so they are sent synchronously and are finished before they go
// out of scope. They keep the plain id, so ProviderChanged takes no position from the probe's
// answer.
void CConixFDrive::GetDriveInfo()
{
    try {
        CConixCommand version;
        version.SetCommandString("VERSION\r");
        version.SetType(CSerialCommand::kSynchronous);
        SendCommand(&version);
        version.GetResultString(itsVersion);
        itsInfoKnown = true;

        CConixCommand probe;
        probe.SetCommandString("PZ\r");
        probe.SetType(CSerialCommand::kSynchronous);
        try {
            SendCommand(&probe);
            itsDecimal = true;
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (const CException&) {
            // Any failure of the probe other than thread disposal, a timeout included, selects the
            // whole-tenths dialect.
            itsDecimal = false;
        }
        LogDialect();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
        // The failure stays inside, and the next UpdateZPosition tries again because the flag is
        // false.
        itsInfoKnown = false;
    }
}

void CConixFDrive::LogDialect()
{
    if (!gSessionLog)
        return;
    CBetterString line = ModuleString(kFoundText);
    line.Replace("%1", itsVersion);
    line += ModuleString(itsDecimal ? kMicronsText : kStepsText);
    gSessionLog->AddMessage(line, kInfoLevel);
}

// 123 tenths become "12.3" for a controller that speaks micrometres and "123" for the other kind.
CBetterString CConixFDrive::Amount(long tenths) const
{
    if (itsDecimal)
        return CBetterString(double(tenths) / 10.0, CBetterString::kFixedFormat, 1);
    return CBetterString(tenths);
}

void CConixFDrive::Send(const CBetterString& text, SInt32 id, SInt32 timeout, unsigned char async, bool logErrors)
{
    auto command = std::make_unique<CConixCommand>();
    command->SetCommandString(text);
    command->SetID(id);
    command->SetTimeout(timeout);
    command->SetLogErrors(logErrors);
    command->SetAutoDelete(true);
    command->SetType(async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous);
    // The command is the queue's from here on, deleted when it has run or is refused; without a queue it goes too.
    SendCommand(command.release());
}

// The enquiry in GetDriveInfo is synchronous even when async is set, so a call on a drive not yet
// known can wait for replies. Failed position queries are not logged.
void CConixFDrive::UpdateZPosition(unsigned char async)
{
    if (!itsInfoKnown)
        GetDriveInfo();
    if (itsDecimal)
        Send("PZ\r", CConixCommand::kMicronsQueryID, kQueryTimeout, async, false);
    else
        Send("WZ\r", CConixCommand::kStepsQueryID, kQueryTimeout, async, false);
}

void CConixFDrive::MoveToZPos(long position, unsigned char async)
{
    CBetterString text("MZ ");
    text += Amount(position);
    text += "\r";
    // The time allowed depends on the distance from the last position read, not on the target
    // itself.
    Move(text, MoveTimeout(position - itsZPosition), async);
}

void CConixFDrive::MoveByZPos(long distance, unsigned char async)
{
    CBetterString text("RZ ");
    text += Amount(distance);
    text += "\r";
    Move(text, MoveTimeout(distance), async);
}

// A move that cannot be sent never starts: the drive is not left moving.
void CConixFDrive::Move(const CBetterString& text, SInt32 timeout, unsigned char async)
{
    // Set before sending, because the reply may clear the flag on the queue's thread before Send
    // returns; setting it afterwards could leave the drive marked as moving for good.
    itsMoving = true;
    ScopeGuard stopped([this] { itsMoving = false; });
    Send(text, CConixCommand::kMoveID, timeout, async);
    stopped.Dismiss();
}

void CConixFDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    Send("ZERO\r", CConixCommand::kPlainID, CSerialCommand::kDefaultTimeout, async);
}

void CConixFDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CConixCommand*>(provider);
    if (!command || (reason != kSerialCommandExecuted && reason != kSerialCommandFailed)) {
        CFocusDrive::ProviderChanged(provider, reason, info);
        return;
    }
    const SInt32 id = command->GetID();
    // A failed move clears the flag just as a completed one does, so nobody waits for a motion
    // that has ended in an error.
    if (id == CConixCommand::kMoveID) {
        itsMoving = false;
        return;
    }
    // A failed query keeps the last position and tells no one.
    if (reason != kSerialCommandExecuted)
        return;
    // Both dialects end in the same unit: "125" in steps and "12.5" in micrometres each store 125.
    if (id == CConixCommand::kStepsQueryID)
        itsZPosition = SInt32(command->GetResult());
    else if (id == CConixCommand::kMicronsQueryID)
        itsZPosition = SInt32(std::trunc(command->GetResultMicrons() * 10.0));
    else
        return;
    BroadcastChange(kZPositionChanged, &itsZPosition);
}
