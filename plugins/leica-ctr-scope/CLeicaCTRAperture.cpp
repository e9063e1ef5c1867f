/*
 * Drives one diaphragm of the stand by percent. Set-up reads the range first, because the
 * conversions between percent and the stand's units depend on it. A set value is sent and then
 * read back. Replies to that query and to the idle poll arrive in ProviderChanged, which keeps the
 * stand's number that GetAperture later turns into percent.
 */
#include "CLeicaCTRAperture.h"

#include "CLeicaCTRCommand.h"
#include "CLeicaCTRVersionCommand.h"
#include "LeicaLine.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

#include <algorithm>

namespace {

enum : long { kFixedUnit = 83000, kFixedLargest = 97 };

} // namespace

CLeicaCTRAperture::CLeicaCTRAperture(long unitBase, const CBetterString& name)
    : CFilterwheel(kApertureDevice)
    , itsUnitBase(unitBase)
{
    leica::NameDevice(*this, 'LMa0', unitBase, name);
    itsElementCount = kPercent;
}

void CLeicaCTRAperture::InitialiseSerialComms()
{
    leica::RegisterDevice(*this);
    UpdatePositionCount();
    SendCommand(new CLeicaCTRVersionCommand(itsUnitBase));
}

bool CLeicaCTRAperture::FixedRange() const
{
    return itsUnitBase == kFixedUnit;
}

void CLeicaCTRAperture::UpdatePositionCount()
{
    if (FixedRange()) {
        itsSmallest = 0;
        itsLargest = kFixedLargest;
        return;
    }
    const long largest = leica::AskNumber(*this, leica::CommandText(LargestQuery()));
    const long smallest = leica::AskNumber(*this, leica::CommandText(SmallestQuery()));
    // The largest value is settled first because it is the upper bound of the clamp below, which
    // needs a bound of at least 0.
    itsLargest = largest > 0 ? largest : kPercent;
    itsSmallest = std::clamp(smallest, 0L, itsLargest);
}

bool CLeicaCTRAperture::CheckComms()
{
    return leica::Answers(*this, leica::CommandText(ProbeQuery()));
}

long CLeicaCTRAperture::ValueOf(short percent) const
{
    // Whole-number arithmetic: on the fixed range of 0 to 97, 50 percent gives 50 * 97 / 100 = 48.
    const long value = ((long(percent) + itsSmallest) * itsLargest) / kPercent;
    return std::clamp(long(leica::Short(value)), itsSmallest, std::max(itsSmallest, itsLargest));
}

// The mode is ignored: the set command and the query after it are both synchronous.
void CLeicaCTRAperture::SetAperture(short opening, long)
{
    leica::Sending how;
    how.type = CSerialCommand::kSynchronous;
    leica::Send(*this, leica::CommandText(itsUnitBase + 22, { ValueOf(opening) }), how);
    UpdateApertureValues(CSerialCommand::kSynchronous);
}

short CLeicaCTRAperture::GetAperture()
{
    // The largest value is 0 until the range has been read, and would divide by zero.
    if (itsLargest <= 0)
        return 0;
    return leica::Short((kPercent * itsCurrentValue) / itsLargest);
}

bool CLeicaCTRAperture::GetDeviceBusy()
{
    return false;
}

void CLeicaCTRAperture::UpdateApertureValues(long mode)
{
    leica::Query(*this, leica::CommandText(itsUnitBase + 23), SInt32(itsUnitBase + 23), mode != 0,
        CLeicaCTRCommand::kLeicaTimeout);
}

void CLeicaCTRAperture::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCTRCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        // Only the value query carries a value to keep; other finished commands end here.
        if (command->GetID() != itsUnitBase + 23)
            return;
        short value = leica::Short(command->GetResult());
        if (value != itsCurrentValue) {
            itsCurrentValue = value;
            BroadcastChange(kApertureChanged, &value);
        }
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CLeicaCTRAperture::Idle()
{
    if (!leica::PollDue(*this, itsNextPoll, kPollInterval))
        return;
    try {
        // A failed post is dropped, and the next due poll asks again.
        UpdateApertureValues(CSerialCommand::kAsynchronous);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}
