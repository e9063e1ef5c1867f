/*
 * Probes, polls and sets one position device of the stand. RegisterChanger runs the set-up in
 * order: serial set-up, then CheckComms, which also reads the position count, then registration
 * with the manager. After that Idle queues position queries, and ProviderChanged picks out their
 * answers by ID and passes the value to the subclass through SignalPositionRecieved. The position
 * itself is not kept here.
 */
#include "MZeissAxioImagerChanger.h"

#include "AxioImagerLine.h"
#include "CZeissHardware.h"
#include "ZeissLine.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <cstring>

namespace {

// A position answer: the entry's lead and the 16-bit position.
constexpr UInt8 kPositionAnswerSize = 8;
// A setting brings the next poll forward to about 30 ticks later.
constexpr UInt32 kPollSoonAfterSetting = 120;

} // namespace

MZeissAxioImagerChanger::MZeissAxioImagerChanger(FWDeviceType kind, long device, const CBetterString& name)
    : CFilterwheel(kind)
    , itsDevice(device)
{
    // The device number makes the ID distinct: device 1 gives 'AxC1'.
    itsID = UInt32(kIDBase + UInt32(device));
    const std::string_view text = name.View();
    // The name is stored with a leading length byte, which can hold 255 at most, so longer names
    // are cut.
    const size_t length = std::min<size_t>(text.size(), 255);
    itsName[0] = UInt8(length);
    std::memcpy(itsName + 1, text.data(), length);
}

CBetterString MZeissAxioImagerChanger::NameOf(short item)
{
    return zeiss::Text(short(gRB + kNamesList), item);
}

void MZeissAxioImagerChanger::InitialiseSerialComms()
{
    zeiss::RegisterAxioImagerDevice(*this);
}

bool MZeissAxioImagerChanger::CheckComms()
{
    try {
        if (!axio::IsFitted(*this, UInt8(itsDevice)))
            return false;
        itsElementCount = GetMaxPositions();
        return true;
    } catch (const toolbox::ThreadDisposal&) {
        // A thread being disposed of must unwind fully, so this exception is passed on; other
        // failures count as a changer that is not there.
        throw;
    } catch (...) {
        return false;
    }
}

short MZeissAxioImagerChanger::GetMaxPositions()
{
    MCAN29Command query;
    axio::Ask(*this, query, MCAN29Command::kQuery, { axio::kPosition, axio::kCountSub, UInt8(itsDevice) });
    const MCAN29Command::Entry& answer = query.GetReply(0);
    // The count sits in the last two bytes. Without this test the offset size - 2 would wrap round
    // for a shorter answer.
    if (answer.size() < 2)
        return 0;
    return *axio::Signed16(answer, answer.size() - 2);
}

void MZeissAxioImagerChanger::UpdatePosition(long type)
{
    axio::Poll(*this, { axio::kPosition, axio::kValueSub, UInt8(itsDevice) }, PositionID(),
        type != CSerialCommand::kAsynchronous);
}

void MZeissAxioImagerChanger::SetPosition(short position, long type)
{
    UInt8 data[2];
    toolbox::StoreBE16(data, UInt16(position));
    axio::Sending how;
    how.wait = type != CSerialCommand::kAsynchronous;
    how.timeout = kSettingTimeout;
    axio::Send(*this, { axio::kPosition, axio::kValueSub, UInt8(itsDevice) }, data, sizeof data, how);
    // Done after the send, so a setting that throws leaves the poll time alone. For a setting at
    // tick 1000 the stamp becomes 880, and Idle passes its 150-tick test at 1031.
    itsLastPoll = TickCount() - kPollSoonAfterSetting;
}

void MZeissAxioImagerChanger::Idle()
{
    const UInt32 now = TickCount();
    if (now - itsLastPoll <= kPollInterval)
        return;
    CSerialQueue* queue = GetQueue();
    // A long queue puts the poll off without touching itsLastPoll, so the next pass tries again
    // and polls do not pile up.
    if (!queue || UInt32(queue->GetQueueSize()) > kMaxQueued)
        return;
    try {
        UpdatePosition(CSerialCommand::kAsynchronous);
        itsLastPoll = now;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The next pass asks again.
    }
}

bool MZeissAxioImagerChanger::GetDeviceBusy()
{
    return false;
}

void MZeissAxioImagerChanger::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != kSerialCommandExecuted) {
        // A failed command goes no further; a lost poll is made good by a later one from Idle.
        if (reason != kSerialCommandFailed)
            CFilterwheel::ProviderChanged(provider, reason, info);
        return;
    }
    auto* command = dynamic_cast<MCAN29Command*>(provider);
    // The ID tells position polls from other commands, and the exact size ensures that the 16-bit
    // value dereferenced below is there.
    if (!command || command->GetID() != PositionID() || command->GetReplySize() != kPositionAnswerSize)
        return;
    SignalPositionRecieved(*axio::Signed16(command->GetReply(0), axio::kFirstData));
}

MZeissAxioImagerChanger* MZeissAxioImagerChanger::RegisterChanger(MZeissAxioImagerChanger* changer)
{
    try {
        changer->InitialiseSerialComms();
        if (changer->CheckComms()) {
            changer->RegisterFilterWheel();
            return changer;
        }
    } catch (const toolbox::ThreadDisposal&) {
        // The changer is owned here until it is registered, so it is deleted before the exception
        // goes on.
        delete changer;
        throw;
    } catch (...) {
    }
    delete changer;
    return nullptr;
}
