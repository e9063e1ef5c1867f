/*
 * Moves a filter wheel with binary frames, follows it by polling, and learns what its card can do
 * through a stepwise probe. Answers to status and position frames arrive in ProviderChanged, which
 * updates itsBusy and itsPosition; the wait and the idle poll depend on that. The probe is a small
 * state machine: NextProbeQuestion makes the question of the current step, and TakeProbeAnswer
 * stores the answer and picks the next step. The waiting probe and the idle-time probe both run
 * through these two methods.
 */
#include "CLudlFilterwheel.h"

#include "CLudl.h"
#include "CLudlCommand.h"
#include "CLudlLowLevelCommand.h"
#include "CLudlLowLevelVersionCommand.h"
#include "CLudlVersionCommand.h"
#include "LudlLine.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/DateTimeUtils.h"
#include "toolbox/events/Threads.h"

namespace {

enum : long { kCountReplySize = 40, kCountByte = 26, kDefaultPositions = 6 };

// Both tables are indexed by position minus one and hold kMostPositions entries, so raising that
// limit means extending both.
constexpr UInt8 kCodesM[] = { '1', '2', '3', '4', '5', '6', 7, 8, 9, 10 };
constexpr UInt8 kCodesA[] = { '!', '@', '#', '$', '%', '^', 14, 15, 16, 17 };

// Gives midnight at the start of the day, so two dates compare as plain numbers.
UInt32 MacSeconds(short year, short month, short day)
{
    DateTimeRec date {};
    date.year = year;
    date.month = month;
    date.day = day;
    UInt32 seconds = 0;
    DateToSeconds(&date, &seconds);
    return seconds;
}

// The caller owns the new frame until it sets auto-delete or hands it on. The bytes are copied
// into the frame, so the local vector may go; a reply size of 0 makes a frame that waits for no
// answer.
CLudlLowLevelCommand* Frame(std::initializer_list<UInt8> bytes, long replySize)
{
    auto* frame = new CLudlLowLevelCommand;
    const std::vector<UInt8> sent(bytes);
    frame->SetSendBuffer(sent.data(), long(sent.size()));
    frame->SetReceiveBufferSize(replySize);
    return frame;
}

} // namespace

CLudlFilterwheel::CLudlFilterwheel(long card, long wheel, long controller)
    : CFilterwheel(kFilterWheelDevice)
    , itsCard(card)
    , itsWheelLetter(wheel == 0 ? 'M' : 'A')
    , itsController(controller)
    , itsProbe(
          *this, [this] { return NextProbeQuestion(); },
          [this](CSerialCommand* answered, short error) { TakeProbeAnswer(answered, error); })
{
    // Numbers the wheels of a controller from 1 to 10: card 3, wheel 1 gives 6. On controller 2
    // its ID is then 'Lwm0' + 5 + 40; the stride of 20 keeps controllers apart.
    const long d = 2 * card + wheel - 1;
    itsElementCount = kDefaultPositions;
    SetID(UInt32('Lwm0') + UInt32(d - 1) + UInt32(20 * controller));
    CBetterString name = ludl::Text(short(gRB + 1), short(d));
    if (gModule)
        gModule->AppendDeviceName(name, controller);
    Str255 pascal;
    name.GetPStr(pascal);
    SetName(pascal);
}

void CLudlFilterwheel::InitialiseSerialComms()
{
    ludl::RegisterDevice(*this, itsController);
}

// Does not check its argument: a position outside 1 to 10 would read past the table, so callers
// check first, as SetFilterPosition does.
UInt8 CLudlFilterwheel::PositionCode(short position) const
{
    return (itsWheelLetter == 'M' ? kCodesM : kCodesA)[position - 1];
}

void CLudlFilterwheel::SetFilterPosition(short position, long mode)
{
    // Positions above 10 have no code of their own.
    if (position < 1 || position > itsElementCount || position > kMostPositions)
        Failure(kErrFilterDevice, 0);
    CLudlLowLevelCommand* move = Frame({ Address(), PositionCode(position), 0, ':' }, 0);
    move->SetType(SInt32(mode));
    move->SetAutoDelete(true);
    itsBusy = true;
    try {
        SendCommand(move);
    } catch (...) {
        // Nothing was started, so the wheel must not stay marked busy.
        itsBusy = false;
        throw;
    }
    // When waited for, the requested position is taken as reached once the card reports no motion;
    // it is not read back.
    if (mode != CSerialCommand::kAsynchronous) {
        WaitUntilFilterStationary();
        itsPosition = position;
        BroadcastChange(kFilterPositionChanged, &itsPosition);
        return;
    }
    itsBusy = false;
    // Restarting the poll interval gives the wheel more than 120 ticks, about two seconds, before
    // Idle asks where it is. That answer, not this method, then updates itsPosition.
    itsLastPoll = TickCount();
}

short CLudlFilterwheel::GetFilterPosition()
{
    return itsPosition;
}

bool CLudlFilterwheel::GetDeviceBusy()
{
    return itsBusy;
}

void CLudlFilterwheel::WaitUntilFilterStationary()
{
    const UInt32 deadline = TickCount() + kMoveTimeLimit;
    // Set first so that the status is asked at least once; ProviderChanged clears it when the card
    // answers that it is idle.
    itsBusy = true;
    while (itsBusy) {
        UpdateDeviceStatus();
        CThread::Yield(0);
        // The signed difference stays right when the tick counter wraps between start and
        // deadline.
        if (itsBusy && SInt32(TickCount() - deadline) > 0) {
            itsBusy = false;
            Failure(kErrSerialBusy, 0);
        }
    }
}

void CLudlFilterwheel::UpdateDeviceStatus()
{
    // The frame carries the card's address but no wheel letter, so the answer is for the card as a
    // whole.
    CLudlLowLevelCommand* status = Frame({ Address(), '?', ':' }, 1);
    status->SetType(CSerialCommand::kSynchronous);
    status->SetID(kStatusID);
    status->SetAutoDelete(true);
    status->SetLogErrors(false);
    SendCommand(status);
}

void CLudlFilterwheel::UpdateFilterPos()
{
    CLudlLowLevelCommand* query = Frame({ Address(), UInt8(itsWheelLetter == 'M' ? 'a' : 'b'), 1, ':' }, 1);
    query->SetType(CSerialCommand::kAsynchronous);
    query->SetID(kPositionID);
    query->SetAutoDelete(true);
    query->SetLogErrors(false);
    query->SetTimeout(kPositionTimeout);
    try {
        SendCommand(query);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The last position stays until a poll is answered.
    }
}

void CLudlFilterwheel::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* frame = dynamic_cast<CLudlLowLevelCommand*>(provider);
    // A move frame has an empty receive buffer, so the size is checked before the first byte is
    // read.
    if (frame && reason == kSerialCommandExecuted && frame->GetReceiveBufferSize() >= 1) {
        const UInt8 first = frame->GetReceiveBuffer()[0];
        if (frame->GetID() == kPositionID) {
            short reported = short(first);
            // Listeners hear of a poll only when the position differs from the last one known.
            if (reported != itsPosition) {
                BroadcastChange(kFilterPositionChanged, &reported);
                itsPosition = reported;
            }
            return;
        }
        if (frame->GetID() == kStatusID) {
            // Any answer other than 'B' counts as stopped.
            itsBusy = first == 'B';
            return;
        }
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CLudlFilterwheel::Idle()
{
    if (TickCount() - itsLastPoll <= kPollInterval)
        return;
    UpdateFilterPos();
    itsLastPoll = TickCount();
}

short CLudlFilterwheel::CheckCommsError()
{
    BeginProbe();
    itsProbe.RunWaiting();
    return itsProbeError;
}

bool CLudlFilterwheel::CheckComms()
{
    return CheckCommsError() == 0;
}

void CLudlFilterwheel::StartProbe()
{
    BeginProbe();
    itsProbe.Start();
}

bool CLudlFilterwheel::ContinueProbe()
{
    return itsProbe.Continue();
}

// Clears what an earlier probe found, so that a card that fails now does not keep an old version,
// date or position count.
void CLudlFilterwheel::BeginProbe()
{
    itsProbeStep = kCardStatus;
    itsProbeError = 0;
    itsFirmwareVersion = 0;
    itsFirmwareDate = 0;
    itsElementCount = kDefaultPositions;
}

// The card's status, its version frame, the controller's "VER" and, on a controller and card that know it, the
// card's frame of 40 bytes whose byte 26 counts the positions.
CSerialCommand* CLudlFilterwheel::NextProbeQuestion()
{
    switch (itsProbeStep) {
    case kCardStatus: {
        auto* status = new CLudlCommand;
        status->SetCommandString(ludl::CardStatusText(itsCard));
        status->SetLogErrors(false);
        return status;
    }
    case kCardVersion:
        return new CLudlLowLevelVersionCommand(Address());
    case kControllerModel: {
        auto* controller = new CLudlVersionCommand;
        controller->SetTimeout(kVersionTimeout);
        controller->SetLogErrors(false);
        return controller;
    }
    case kPositionCount: {
        CLudlLowLevelCommand* count = Frame({ Address(), 205, '(', ':' }, kCountReplySize);
        count->SetTimeout(kCountTimeout);
        count->SetLogErrors(false);
        return count;
    }
    case kProbeOver:
        break;
    }
    return nullptr;
}

void CLudlFilterwheel::TakeProbeAnswer(CSerialCommand* answered, short error)
{
    switch (itsProbeStep) {
    case kCardStatus:
        itsProbeError = error;
        // A card that does not answer its status ends the probe at once, sparing the waits for the
        // other questions.
        itsProbeStep = error != 0 ? kProbeOver : kCardVersion;
        return;
    case kCardVersion:
        // An old card has no version frame: neither version nor date is known.
        TakeVersion(answered);
        itsProbeStep = kControllerModel;
        return;
    case kControllerModel:
        itsProbeError = error;
        // Set before TakeModel, which may move the step on to kPositionCount; the other order
        // would lose that question.
        itsProbeStep = kProbeOver;
        if (answered)
            TakeModel(answered);
        return;
    case kPositionCount:
        // An error here is not recorded: the card has already answered, and the count stays at 6.
        TakeCount(answered);
        itsProbeStep = kProbeOver;
        return;
    case kProbeOver:
        return;
    }
}

void CLudlFilterwheel::TakeVersion(CSerialCommand* answered)
{
    auto* query = dynamic_cast<CLudlLowLevelVersionCommand*>(answered);
    if (!query)
        return;
    const UInt8* reply = query->GetReceiveBuffer();
    // Two-digit years above 49 belong to the 1900s: 99 gives 1999, 3 gives 2003.
    const short year = short(reply[3] > 49 ? 1900 + reply[3] : 2000 + reply[3]);
    itsFirmwareVersion = query->GetVersion();
    itsFirmwareDate = MacSeconds(year, reply[1], reply[2]);
}

void CLudlFilterwheel::TakeModel(CSerialCommand* answered)
{
    const CBetterString& reply = answered->GetReplyString();
    const bool counts = reply.Contains("MAC5000") || reply.Contains("MAC6000");
    // A card without a version frame has date 0 and so is never asked for its count. Reply bytes
    // of month 6, day 23, year 3 just pass.
    if (counts && itsFirmwareDate >= MacSeconds(2003, 6, 23))
        itsProbeStep = kPositionCount;
}

void CLudlFilterwheel::TakeCount(CSerialCommand* answered)
{
    auto* count = dynamic_cast<CLudlLowLevelCommand*>(answered);
    if (!count || count->GetReceiveBufferSize() <= kCountByte)
        return;
    const UInt8 positions = count->GetReceiveBuffer()[kCountByte];
    // A count of 0 falls back to 6. A count above 10 is kept, though SetFilterPosition still
    // refuses positions beyond 10.
    itsElementCount = positions != 0 ? short(positions) : short(kDefaultPositions);
}

// Logs what the last probe stored and asks nothing itself, so before a probe the version is 0.
void CLudlFilterwheel::ReportVersionInfo()
{
    CBetterString part = ludl::Text(short(gRB + 3), ludl::kWheelWord);
    part += itsCard;
    ludl::LogVersion(*this, part, itsFirmwareVersion, itsController);
}
