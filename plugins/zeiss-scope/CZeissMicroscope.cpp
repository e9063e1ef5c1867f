/*
 * Runs the lamp, the objective nosepiece and the light path of the classic stand with text
 * commands. Idle sends the queries in rotation; the replies come back through ProviderChanged to
 * Answered, which sorts them by command ID, updates the cached state and announces changes. The
 * getters for lamp, objective count and light path return that cache and do not ask the stand.
 * UpdateCaps has to run when the stand comes online, because the capabilities it finds decide
 * which queries and moves are made at all.
 */
#include "CZeissMicroscope.h"

#include "CZeissCommand.h"
#include "CZeissHardware.h"
#include "ZeissLine.h"
#include "foundation/CStringTable.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Has to stay equal to CZeissHardware::kAxioskopStand, since it is compared with the type the
// module returns.
enum : long { kAxioskopStand = 4 };
// In ticks of a sixtieth of a second. Idle needs more than 10 to pass, so a turn comes after 11
// ticks at the earliest and a full round of four takes about 0.7 seconds.
enum : UInt32 { kPollInterval = 10 };

UInt32 sStatusCounter = 0;

SInt32 TypeOf(unsigned char async)
{
    return async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
}

} // namespace

CZeissMicroscope::CZeissMicroscope()
{
    itsID = 'ZMM0';
    itsName = zeiss::Text(gRB, zeiss::kMicroscopeNameItem);
    itsCapabilities = kMicroscopeHasLamp;
}

long CZeissMicroscope::StandType()
{
    return gModule ? gModule->GetMicroscopeType() : CZeissHardware::kUnknownStand;
}

// Queries that fail are swallowed within UpdateCaps, so a stand that is switched off does not by
// itself make the set-up fail here.
void CZeissMicroscope::InitialiseSerialComms()
{
    zeiss::RegisterClassicDevice(*this);
    UpdateCaps();
}

void CZeissMicroscope::FinishSerialComms()
{
    // A stand that no longer answers must not keep the port from being released, so a failed
    // closing command is dropped and the base class still finishes. The quick timeout keeps the
    // wait short.
    try {
        zeiss::Sending how;
        how.timeout = CZeissCommand::kQuickTimeout;
        zeiss::Send(*this, "FPZM7,1\rFPZM4,1\rHPCT6,0\r", how);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
    CMicroscope::FinishSerialComms();
}

void CZeissMicroscope::Ask(const char* text, SInt32 id, SInt32 type, SInt32 priority)
{
    auto* command = new CZeissCommand;
    command->SetCommandString(text);
    command->SetID(id);
    command->SetType(type);
    command->SetPriority(priority);
    command->SetTimeout(CZeissCommand::kQuickTimeout);
    command->SetLogErrors(false);
    // The command disposes of itself, so it must not be touched once SendCommand has been called.
    command->SetAutoDelete(true);
    // The light path reply is read as text, one character for each prism, and so is not held to
    // the form of a number.
    command->SetReplyForm(id == kLightPathID ? CZeissCommand::kAnyReply : CZeissCommand::kNumberReply);
    SendCommand(command);
}

void CZeissMicroscope::Idle()
{
    const UInt32 now = TickCount();
    // The unsigned difference stays right when the tick count wraps round.
    if (now - itsLastIdleTime <= kPollInterval)
        return;
    try {
        UpdateStatus();
        // Set only after success: when an update throws, the next idle call tries again without
        // waiting out the interval.
        itsLastIdleTime = now;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

// The counter gives each call one of four turns: 0 asks for the objective, 1 for the lamp, 2 for
// the light path, and 3 is free. A pending light path discovery is taken up on whichever turn
// comes next.
void CZeissMicroscope::UpdateStatus()
{
    const UInt32 turn = ++sStatusCounter % 4;
    if (!gModule || !gModule->GetOnline())
        return;
    if (turn == 0)
        UpdateObjective();
    else if (turn == 1)
        UpdateLamp();
    if (turn == 2 || itsLightPathUpdatePending)
        UpdateLightPath(1);
}

void CZeissMicroscope::UpdateObjective()
{
    if (itsCapabilities & kMicroscopeHasCodedNosepiece)
        Ask("HPCr2,1\r", kObjectiveID, CSerialCommand::kAsynchronous);
}

void CZeissMicroscope::UpdateLamp()
{
    Ask(StandType() == kAxioskopStand ? "HPCv9\r" : "HPCv1\r", kLampID, CSerialCommand::kAsynchronous);
    UpdatePhotoLamp();
}

void CZeissMicroscope::UpdatePhotoLamp()
{
    Ask("HPCt7\r", kPhotoLampID, CSerialCommand::kSynchronous);
}

double CZeissMicroscope::GetLampVolts()
{
    return itsPhotoLamp ? GetPhotoVolts() : itsLampVolts;
}

double CZeissMicroscope::GetLampMaxVolts()
{
    return StandType() == kAxioskopStand ? 12.3 : 12.2;
}

double CZeissMicroscope::GetPhotoVolts()
{
    return kPhotoVolts;
}

bool CZeissMicroscope::AutoLoweringEnabled()
{
    return false;
}

long CZeissMicroscope::GetObjCount()
{
    return itsObjectiveCount;
}

// Scales the stand's setting of 0 to 255 to volts, with a range for each stand type. A setting of
// 255 gives 12.3 V on type 4, 12.2 V on types 6 and 7, and 12.1 V on the others.
double CZeissMicroscope::ValueToVolts(long value)
{
    const long stand = StandType();
    if (stand == kAxioskopStand)
        return double(value) * 12.3 / 255.0;
    if (stand == 6 || stand == 7)
        return double(value) * 11.8 / 255.0 + 0.4;
    // The inverse of VoltsToValue, so that a voltage set reads back as itself; the setting 0 is the lamp off.
    if (value <= 0)
        return 0.0;
    return double(value) * 10.63 / 255.0 + 1.47;
}

long CZeissMicroscope::VoltsToValue(double volts)
{
    const long stand = StandType();
    double value;
    if (stand == kAxioskopStand)
        value = volts * 255.0 / 12.3;
    else if (stand == 6 || stand == 7)
        value = (volts - 0.4) * 255.0 / 11.8;
    else
        value = (volts - 1.47) * 255.0 / 10.63;
    // Written as a negation so that a NaN also ends as 0, along with voltages below the stand's
    // offset. The fraction is cut off afterwards: on an ordinary stand 6.0 V gives 108.67, is sent
    // as 108 and reads back as about 5.97 V.
    if (!(value > 0))
        return 0;
    return std::min(long(value), 255L);
}

// Chooses between three cases: off below kLampOffBelow, the photo setting for voltages near
// kPhotoVolts, and a plain voltage otherwise. The cached voltage is changed and broadcast here,
// without waiting for the stand to report it.
void CZeissMicroscope::SetLampVolts(double volts, unsigned char async)
{
    zeiss::Sending how;
    how.type = TypeOf(async);
    if (volts < kLampOffBelow) {
        zeiss::Send(*this, "HPCT6,1\rHPCT8,1\r", how);
        itsLampVolts = 0.0;
        double off = 0.0;
        BroadcastChange(kLampChanged, &off);
        UpdateLamp();
        return;
    }
    const double fromPhoto = std::fabs(volts - kPhotoVolts);
    if (!itsPhotoLamp && fromPhoto < kPhotoWindow) {
        itsPhotoLamp = true;
        itsLampVolts = kPhotoVolts;
        zeiss::Send(*this, "HPCT6,1\rHPCT7,1\rHPCT9,1\r", how);
        double photo = kPhotoVolts;
        BroadcastChange(kLampChanged, &photo);
        return;
    }
    // Already in the photo setting and still near it, so nothing is sent. Any other voltage has to
    // leave that setting first.
    if (itsPhotoLamp && fromPhoto <= kPhotoWindow)
        return;
    CBetterString setting;
    if (itsPhotoLamp) {
        itsPhotoLamp = false;
        // Put in front of the voltage command, so that leaving the photo setting and the new
        // voltage go out in one transmission and in this order.
        setting = "HPCT6,1\rHPCT7,0\rHPCT9,0\r";
    }
    itsLampVolts = volts;
    BroadcastChange(kLampChanged, &volts);
    zeiss::Send(*this, "HPCT6,1\rHPCT8,0\r", how);
    setting += "HPCV1,";
    setting += VoltsToValue(volts);
    setting += "\r";
    zeiss::Send(*this, setting, how);
    UpdateLamp();
}

void CZeissMicroscope::SetAttoArc2LampIntensity(double intensity)
{
    CBetterString text = "APCV1,";
    // The fraction is cut off, so 55.7 is sent as 55. The range is the caller's duty;
    // AutoDoFunction limits it to 0 to 100 first.
    text += long(SInt16(intensity));
    text += "\r";
    zeiss::Sending how;
    how.id = kAttoArcID;
    zeiss::Send(*this, text, how);
}

void CZeissMicroscope::SetObjPosition(long position, unsigned char async)
{
    // A nosepiece that cannot be moved by command is only asked where it stands.
    if (!(itsCapabilities & kMicroscopeHasNosepiece)) {
        UpdateObjective();
        return;
    }
    CBetterString text = "HPCR2,";
    text += position;
    text += "\r";
    zeiss::Sending how;
    how.type = TypeOf(async);
    how.id = kObjectiveChangeID;
    zeiss::Send(*this, text, how);
    if (async)
        return;
    // The nosepiece reports its place once it has turned; one that never does fails as a busy device.
    const UInt32 start = TickCount();
    // The position changes only when a reply to UpdateObjective reaches Answered, so each round
    // sleeps and then asks again. If the cached position is already the wanted one, the loop is
    // not entered.
    while (itsObjPosition != position) {
        if (TickCount() - start > kNosepieceWaitTicks)
            Failure(kErrSerialBusy, 0);
        CThread::SleepTicks(kNosepiecePollTicks);
        UpdateObjective();
    }
}

void CZeissMicroscope::GetLightPathList(CStringTable& paths)
{
    CPlugLoader own(gModule);
    // The caller's list is left as it is when there is no light path unit; it is emptied only when
    // the names are about to be loaded.
    if (itsLightPathUnavailable) {
        itsPath = 1;
        return;
    }
    paths.DisposeItems();
    paths.LoadStrings(short(gRB + 3));
}

void CZeissMicroscope::SetLightPath(long path)
{
    if (itsLightPathUnavailable || path == itsPath)
        return;
    zeiss::Sending how;
    how.type = CSerialCommand::kAsynchronous;
    how.timeout = CZeissCommand::kQuickTimeout;
    how.logErrors = false;
    // The command text comes from a string list indexed by the path number. The cached path is set
    // after the send, so a send that throws leaves the old path in place.
    zeiss::Send(*this, zeiss::Text(short(gRB + 6), short(path)), how);
    itsPath = SInt32(path);
}

long CZeissMicroscope::GetLightPath()
{
    return itsPath;
}

// Forgets everything known about the stand and finds it out again. Each step catches its own
// failure, so one unit that does not answer does not hide the others, and the new capabilities are
// broadcast in any case.
void CZeissMicroscope::UpdateCaps()
{
    itsPhotoLamp = false;
    itsLightPathUnavailable = true;
    itsLightPathUpdatePending = true;
    itsCapabilities = kMicroscopeHasLamp;
    itsPath = 1;
    itsPrism1 = itsPrism2 = 0;
    const auto step = [](auto&& work) {
        try {
            work();
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
        }
    };
    step([this] { DiscoverLightPath(); });
    step([this] {
        // Four calls in a row give each turn once, wherever the shared counter happens to stand.
        for (int n = 0; n < 4; ++n)
            UpdateStatus();
    });
    step([this] { GetObjDrive(); });
    UpdateObjectiveCount();
    UInt32 capabilities = itsCapabilities;
    BroadcastChange(kCapabilitiesChanged, &capabilities);
}

// Assumes there is no light path unit until a valid reply proves otherwise; Answered clears the
// flag. The pending mark is taken off on failure too, or UpdateStatus would repeat the discovery
// on every turn.
void CZeissMicroscope::DiscoverLightPath()
{
    itsPath = 1;
    itsLightPathUnavailable = true;
    try {
        SendUpdateLightPath(0);
    } catch (...) {
        itsLightPathUpdatePending = false;
        throw;
    }
    itsLightPathUpdatePending = false;
}

void CZeissMicroscope::SendUpdateLightPath(unsigned char async)
{
    Ask("EPPo\r", kLightPathID, TypeOf(async), kLightPathPriority);
}

void CZeissMicroscope::UpdateLightPath(unsigned char async)
{
    if (itsLightPathUpdatePending) {
        DiscoverLightPath();
        itsLightPathUpdatePending = false;
    } else if (!itsLightPathUnavailable) {
        SendUpdateLightPath(async);
    } else {
        itsPath = 1;
    }
}

void CZeissMicroscope::GetObjDrive()
{
    CZeissCommand query;
    zeiss::Ask(*this, query, "HPCr2,0\r", CZeissCommand::kQuickTimeout, kObjectiveDriveID);
    // Any positive answer means the position can be read, and exactly 2 means the nosepiece can
    // also be moved. An answer of 1 therefore allows UpdateObjective but not the move in
    // SetObjPosition.
    const long drive = query.GetResult();
    if (drive > 0)
        itsCapabilities |= kMicroscopeHasCodedNosepiece;
    if (drive == 2)
        itsCapabilities |= kMicroscopeHasNosepiece;
}

void CZeissMicroscope::UpdateObjectiveCount()
{
    // Six places are assumed unless a coded nosepiece reports its own count, and again if that
    // query fails.
    itsObjectiveCount = 6;
    if (!(itsCapabilities & kMicroscopeHasCodedNosepiece))
        return;
    try {
        itsObjectiveCount = zeiss::AskNumber(*this, "HPCr2,2\r", CZeissCommand::kQuickTimeout, kObjectiveCountID);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        itsObjectiveCount = 6;
    }
}

// Translates the two prism positions into a path number and broadcasts it only if it changed. A
// second prism at 1 gives path 1 whatever the first one says; otherwise the pair is looked up, so
// prisms 2 and 3 give path 6. A 0 for either prism skips the translation.
long CZeissMicroscope::PrismsToLightPath()
{
    itsLightPathUpdatePending = false;
    const SInt32 old = itsPath;
    if (itsLightPathUnavailable)
        itsPath = 1;
    if (itsPrism1 != 0 && itsPrism2 != 0) {
        static const struct {
            long prism1, prism2;
            SInt32 path;
        } kPaths[] = { { 1, 2, 2 }, { 2, 2, 3 }, { 1, 3, 5 }, { 2, 3, 6 } };
        bool known = itsPrism2 == 1;
        if (known)
            itsPath = 1;
        for (const auto& entry : kPaths) {
            if (entry.prism1 == itsPrism1 && entry.prism2 == itsPrism2) {
                itsPath = entry.path;
                known = true;
            }
        }
        if (!known)
            itsLightPathUpdatePending = true;
    }
    if (itsPath != old) {
        SInt32 path = itsPath;
        BroadcastChange(kLightPathChanged, &path);
    }
    return itsPath;
}

void CZeissMicroscope::Answered(SInt32 id, CZeissCommand& command)
{
    switch (id) {
    case kObjectiveID: {
        SInt32 place = SInt32(command.GetResult());
        // A place of 0 is not taken as a position, so the last known one stays.
        if (place != 0 && place != itsObjPosition) {
            itsObjPosition = place;
            BroadcastChange(kObjectiveChanged, &place);
        }
        break;
    }
    case kObjectiveCountID: {
        const long count = command.GetResult();
        // itsObjCount serves here to notice a change; GetObjCount returns itsObjectiveCount, which
        // UpdateObjectiveCount fills.
        if (count != itsObjCount) {
            itsObjCount = SInt32(count);
            short announced = short(count);
            BroadcastChange(kObjectiveCountChanged, &announced);
        }
        break;
    }
    case kLampID: {
        double volts = ValueToVolts(command.GetResult());
        if (volts != itsLampVolts) {
            itsLampVolts = volts;
            BroadcastChange(kLampChanged, &volts);
        }
        break;
    }
    case kLightPathID: {
        CBetterString answer;
        command.GetResultString(answer);
        // Each prism answers one digit; anything else is no answer of the light-path unit.
        if (!std::isdigit(static_cast<unsigned char>(answer[0]))
            || !std::isdigit(static_cast<unsigned char>(answer[1])))
            break;
        // The first valid reply makes the unit available and announces it before the path itself
        // is worked out. With the flag still set, PrismsToLightPath would fall back to path 1
        // first.
        if (itsLightPathUnavailable) {
            itsLightPathUnavailable = false;
            itsCapabilities |= kMicroscopeHasLightPaths;
            UInt32 capabilities = itsCapabilities;
            BroadcastChange(kCapabilitiesChanged, &capabilities);
        }
        itsPrism1 = answer[0] - '0';
        itsPrism2 = answer[1] - '0';
        PrismsToLightPath();
        itsLightPathUpdatePending = false;
        break;
    }
    case kPhotoLampID:
        // Either of bits 2 and 3 counts as the photo setting: an answer of 4 or 8 sets the flag, 3
        // clears it.
        itsPhotoLamp = (command.GetResult() & 0x0C) != 0;
        break;
    default:
        break;
    }
}

void CZeissMicroscope::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // Notices from providers other than a CZeissCommand give null here and go on to the base
    // class.
    auto* command = dynamic_cast<CZeissCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        Answered(command->GetID(), *command);
        return;
    }
    if (command && reason == kSerialCommandFailed) {
        // Withdraws the light path capability only when a unit known until now fails while
        // discovery is pending. A single failed poll of a working unit leaves it available.
        if (command->GetID() == kLightPathID && !itsLightPathUnavailable && itsLightPathUpdatePending) {
            itsLightPathUnavailable = true;
            itsPath = 1;
            itsCapabilities &= ~UInt32(kMicroscopeHasLightPaths);
            UInt32 capabilities = itsCapabilities;
            BroadcastChange(kCapabilitiesChanged, &capabilities);
        }
        if (command->GetID() == kLightPathID)
            itsLightPathUpdatePending = false;
        return;
    }
    CMicroscope::ProviderChanged(provider, reason, info);
}
