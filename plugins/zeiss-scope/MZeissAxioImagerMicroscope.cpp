/*
 * Finds out whether the stand has a nosepiece, a lamp and a light path changer, then follows their
 * values by polling. InitialiseSerialComms registers the line before UpdateCaps asks about the
 * devices, sets the capability bits and reads the objective count and lamp range. Idle asks for
 * one status at a time through UpdateStatus, and ProviderChanged sorts the answers by command ID
 * and broadcasts changes. Lamp values pass through itsVoltsPerUnit in both directions.
 */
#include "MZeissAxioImagerMicroscope.h"

#include "AxioImagerLine.h"
#include "CZeissHardware.h"
#include "ZeissLine.h"
#include "foundation/CStringTable.h"
#include "foundation/FailureReporting.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <cstring>
#include <string_view>

namespace {

// Size of an answer with one 16-bit value; ProviderChanged passes over other sizes.
constexpr UInt8 kValueAnswerSize = 8;
// The first sub-command lists the lamp's units by name, the second asks for the range of one named
// unit.
constexpr UInt8 kUnitList = 8, kUnitRange = 9;
const char kVolt[] = "Volt";

// The statuses polled in turn by every AxioImager microscope.
unsigned long gStatusTurn = 0;

bool NamesVolt(const MCAN29Command::Entry& entry)
{
    const auto* text = reinterpret_cast<const char*>(entry.data());
    // The entry need not end in a zero byte, so the search stops at the first zero or at the
    // entry's end, whichever comes first.
    const std::string_view bytes(text, strnlen(text, entry.size()));
    return bytes.find(kVolt) != std::string_view::npos;
}

} // namespace

MZeissAxioImagerMicroscope::MZeissAxioImagerMicroscope()
{
    itsID = 'ZAXi';
    itsObjCount = 0;
    itsCapabilities = 0;
    itsName = zeiss::Text(gRB, zeiss::kAxioImagerPortItem);
}

void MZeissAxioImagerMicroscope::InitialiseSerialComms()
{
    zeiss::RegisterAxioImagerDevice(*this);
    UpdateCaps();
}

void MZeissAxioImagerMicroscope::FinishSerialComms()
{
}

void MZeissAxioImagerMicroscope::Idle()
{
    const UInt32 now = TickCount();
    if (now - itsLastIdleTime <= kPollInterval)
        return;
    CSerialQueue* queue = GetQueue();
    if (!queue || UInt32(queue->GetQueueSize()) > kMaxQueued)
        return;
    try {
        UpdateStatus();
        // Stamped only once the poll has been made, so one that throws is tried again without
        // waiting for the interval.
        itsLastIdleTime = now;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The next pass asks again.
    }
}

void MZeissAxioImagerMicroscope::UpdateStatus()
{
    // Four turns make a round: 1 lamp, 2 light path, 3 nothing, 4 objective. The counter is
    // shared, so with several microscope objects the turns are divided among them.
    switch (++gStatusTurn % 4) {
    case 1:
        UpdateLamp();
        break;
    case 2:
        UpdateLightPath();
        break;
    case 0:
        // UpdateObjective asserts this bit, so the turn is left empty when there is no coded
        // nosepiece.
        if (itsCapabilities & kMicroscopeHasCodedNosepiece)
            UpdateObjective();
        break;
    default:
        break;
    }
}

void MZeissAxioImagerMicroscope::UpdateLamp()
{
    axio::Poll(*this, { axio::kLamp, axio::kValueSub, kLampDevice }, kLampID);
}

void MZeissAxioImagerMicroscope::UpdateLightPath()
{
    axio::Poll(*this, { axio::kPosition, axio::kValueSub, kLightPathChanger }, kLightPathID);
}

void MZeissAxioImagerMicroscope::UpdateObjective()
{
    QX_ASSERT(itsCapabilities & kMicroscopeHasCodedNosepiece);
    axio::Poll(*this, { axio::kPosition, axio::kValueSub, kNosepiece }, kNosepieceID);
}

void MZeissAxioImagerMicroscope::UpdateActivity()
{
}

void MZeissAxioImagerMicroscope::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != kSerialCommandExecuted) {
        if (reason != kSerialCommandFailed)
            CMicroscope::ProviderChanged(provider, reason, info);
        return;
    }
    auto* command = dynamic_cast<MCAN29Command*>(provider);
    // Polls carry a non-zero ID. The size test ensures that the value dereferenced below is
    // present.
    if (!command || command->GetID() == 0 || command->GetReplySize() != kValueAnswerSize)
        return;
    const SInt16 value = *axio::Signed16(command->GetReply(0), axio::kFirstData);
    switch (command->GetID()) {
    case kLampID:
        // Compared through the same float product that was stored, so an unchanged unit value
        // compares equal exactly.
        if (double(value * itsVoltsPerUnit) != itsLampVolts) {
            itsLampVolts = double(value * itsVoltsPerUnit);
            BroadcastChange(kLampChanged, &itsLampVolts);
        }
        break;
    case kNosepieceID:
        if (value != itsObjPosition) {
            itsObjPosition = value;
            BroadcastChange(kObjectiveChanged, &itsObjPosition);
        }
        break;
    case kLightPathID:
        if (value != itsLightPath) {
            itsLightPath = value;
            BroadcastChange(kLightPathChanged, &itsLightPath);
        }
        break;
    default:
        break;
    }
}

void MZeissAxioImagerMicroscope::SetLampVolts(double volts, unsigned char wait)
{
    UInt8 data[2];
    // Volts become lamp units with the fraction cut off: at 0.5 volts per unit, 6.3 volts gives 12
    // units, sent as 00 0C.
    toolbox::StoreBE16(data, UInt16(long(volts / double(itsVoltsPerUnit))));
    axio::Sending how;
    // The flag works as an asynchronous one: non-zero sends without waiting, zero waits.
    how.wait = !wait;
    how.timeout = 30;
    axio::Send(*this, { axio::kLamp, axio::kValueSub, kLampDevice }, data, sizeof data, how);
}

double MZeissAxioImagerMicroscope::GetLampMaxVolts()
{
    return itsLampMax;
}

void MZeissAxioImagerMicroscope::SetObjPosition(long position, unsigned char wait)
{
    UInt8 data[2];
    toolbox::StoreBE16(data, UInt16(position));
    axio::Sending how;
    // Non-zero means do not wait, as in SetLampVolts. itsObjPosition is left alone here; it
    // changes, and listeners hear of it, when a poll reads the new position.
    how.wait = !wait;
    how.timeout = kNosepieceTimeout;
    axio::Send(*this, { axio::kPosition, axio::kValueSub, kNosepiece }, data, sizeof data, how);
}

void MZeissAxioImagerMicroscope::SetLightPath(long path)
{
    UInt8 data[2];
    toolbox::StoreBE16(data, UInt16(path));
    axio::Sending how;
    how.timeout = 30;
    axio::Send(*this, { axio::kPosition, axio::kValueSub, kLightPathChanger }, data, sizeof data, how);
    // Taken over at once, so a later poll that reads the same path broadcasts nothing.
    itsLightPath = SInt32(path);
}

void MZeissAxioImagerMicroscope::GetLightPathList(CStringTable& paths)
{
    // Emptied first, so that repeated calls do not add the paths twice.
    paths.DisposeItems();
    paths.Add(new CBetterString("100% Tubus"));
    paths.Add(new CBetterString("50% Tubus, 50% Side Port"));
}

bool MZeissAxioImagerMicroscope::FindDevice(UInt8 device)
{
    return axio::IsFitted(*this, device);
}

void MZeissAxioImagerMicroscope::UpdateObjectiveCount()
{
    MCAN29Command query;
    axio::Ask(*this, query, MCAN29Command::kQuery, { axio::kPosition, axio::kCountSub, kNosepiece });
    const MCAN29Command::Entry& answer = query.GetReply(0);
    // The count is in the last two bytes; a shorter answer leaves the earlier count and tells
    // nobody.
    if (answer.size() < 2)
        return;
    itsObjCount = SInt32(toolbox::LoadBE16(answer.data() + answer.size() - 2));
    BroadcastChange(kObjectiveCountChanged, &itsObjCount);
}

void MZeissAxioImagerMicroscope::UpdateCaps()
{
    // The bits are built afresh and broadcast once at the end, after the objective count and lamp
    // range have been asked for.
    itsCapabilities = 0;
    if (FindDevice(kNosepiece)) {
        itsCapabilities |= kMicroscopeHasNosepiece | kMicroscopeHasCodedNosepiece;
        UpdateObjectiveCount();
    }
    if (FindDevice(kLampDevice)) {
        itsCapabilities |= kMicroscopeHasLamp;
        UpdateLampMax();
    }
    if (FindDevice(kLightPathChanger))
        itsCapabilities |= kMicroscopeHasLightPaths;
    BroadcastChange(kCapabilitiesChanged, &itsCapabilities);
}

void MZeissAxioImagerMicroscope::TakeLampRange(SInt16 units, float volts)
{
    // Zero units would divide by zero below, so the earlier scale is kept. Otherwise 12 volts at
    // 24 units gives 0.5 volts per unit and a maximum of 12; a fraction in the maximum is cut off.
    if (units == 0)
        return;
    itsVoltsPerUnit = volts / float(units);
    itsLampMax = short(long(itsVoltsPerUnit * float(units)));
}

void MZeissAxioImagerMicroscope::UpdateLampMax()
{
    MCAN29Command units;
    axio::Ask(*this, units, MCAN29Command::kListQuery, { axio::kLamp, kUnitList, kLampDevice });
    // The search begins at entry 1; a list of a single entry is dealt with after the loop.
    for (UInt32 n = 1; n < units.GetReplyCount(); ++n) {
        if (!NamesVolt(units.GetReply(n)))
            continue;
        MCAN29Command range;
        axio::Ask(*this, range, MCAN29Command::kListQuery, { axio::kLamp, kUnitRange, kLampDevice },
            reinterpret_cast<const UInt8*>(kVolt), 4);
        // With no replies the index wraps to the largest UInt32, for which GetReply gives the
        // empty entry.
        const MCAN29Command::Entry& last = range.GetReply(range.GetReplyCount() - 1);
        // The last entry holds the lamp units at offset 6 and, at offset 8, the volts they
        // correspond to.
        const std::optional<SInt16> raw = axio::Signed16(last, 6);
        const std::optional<SInt32> bits = axio::Signed32(last, 8);
        if (raw && bits) {
            float volts = 0;
            const UInt32 word = UInt32(*bits);
            // The four bytes are the bit pattern of a float, not an integer to convert: 0x41400000
            // is 12.0.
            std::memcpy(&volts, &word, sizeof volts);
            TakeLampRange(*raw, volts);
        }
        // The first entry naming volts settles the matter, even when its range could not be read.
        return;
    }
    // Only a list of exactly one entry leads to the plain maximum query, whose value is then taken
    // to stand for 12 volts. In other cases the scale stays as it was.
    if (units.GetReplyCount() != 1)
        return;
    MCAN29Command maximum;
    axio::Ask(*this, maximum, MCAN29Command::kQuery, { axio::kLamp, axio::kCountSub, kLampDevice });
    const MCAN29Command::Entry& answer = maximum.GetReply(0);
    if (answer.size() >= 2)
        TakeLampRange(*axio::Signed16(answer, answer.size() - 2), 12.0f);
}
