/*
 * Drives one aperture or density filter of the stand through text commands and holds its last
 * known value and usable range. Replies come back through ProviderChanged, which tells them apart
 * by command id: a query's reply is parsed and taken as the value, a set only announces the value
 * already held. Moves to an end and density steps carry id 0, so a query has to follow them before
 * the value can be relied on. Ranges are read from a stored record per slot, and measuring fills
 * that record and then reads it back.
 */
#include "COlympusAperture.h"

#include "COlympusCommand.h"
#include "COlympusHardware.h"
#include "OlympusLine.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

enum : SInt32 { kSetTimeout = 180, kEndTimeout = 300 };
enum : short { kParamErr = -50, kMemFullErr = -108 };
enum : Size { kMaximumsOffset = 16 };

struct Unit {
    const char* unit;
    const char* side;
};
constexpr Unit kUnits[]
    = { { "FSC", "DIA" }, { "FSC", "EPI" }, { "ASC", "DIA" }, { "ASC", "EPI" }, { "NDF", "DIA" }, { "NDF", "EPI" } };

// A slot outside 1 to 6 falls back to the first entry, so the index never leaves the table.
const Unit& UnitOf(SInt32 slot)
{
    return kUnits[slot >= 1 && slot <= 6 ? slot - 1 : 0];
}

bool IsObjective(long objective)
{
    return objective >= 1 && objective <= COlympusAperture::kObjectives;
}

// Two bytes per objective, counted from 1: the maximum of objective 3 lies at 16 + 2 * 2 = byte
// 20. The pointer goes into the handle's block, so it must not be kept once the handle is disposed
// of or resized.
UInt8* Entry(Handle record, Size offset, long objective)
{
    return reinterpret_cast<UInt8*>(*record) + offset + 2 * (objective - 1);
}

} // namespace

COlympusAperture::COlympusAperture(SInt32 slot)
    : CFilterwheel(kApertureDevice)
    , itsUnit(UnitOf(slot).unit)
    , itsSide(UnitOf(slot).side)
    , itsSlot(slot)
    , itsMaximum(slot >= 5 ? kDensitySteps : 100)
{
    // The slot is added to the last character of the code, so slot 3 gives 'OMa3' and each slot
    // has its own ID.
    SetID(UInt32('OMa0') + UInt32(slot));
    olympus::NameDevice(*this, olympus::Text(olympus::kApertureNamesList, short(slot)));
}

void COlympusAperture::InitialiseSerialComms()
{
    olympus::RegisterOlderDevice(*this);
}

bool COlympusAperture::CheckComms()
{
    // The probe is the ordinary value query, sent synchronously so that its outcome is known
    // before this returns.
    return olympus::Quietly([&] { UpdateApertureValues(CSerialCommand::kSynchronous); });
}

void COlympusAperture::Idle()
{
}

bool COlympusAperture::GetDeviceBusy()
{
    return false;
}

void COlympusAperture::PostCommand(const CBetterString& text, long type, SInt32 id, SInt32 timeout)
{
    olympus::Sending how;
    how.type = SInt32(type);
    how.id = id;
    how.timeout = timeout;
    // Queries also serve as the probe in CheckComms, so their errors are kept out of the log;
    // those of other commands are logged.
    how.logErrors = id != kQueryID;
    olympus::Post(*this, olympus::NewCommand(text), how);
}

void COlympusAperture::UpdateApertureValues(long type)
{
    PostCommand(olympus::Line({ itsUnit.View(), "? ", itsSide.View() }), type, kQueryID, olympus::kCommandTimeout);
}

// A density filter has no command for a direct move here, so it is stepped synchronously and the
// mode is not used.
void COlympusAperture::SetAperture(short opening, long mode)
{
    if (IsDensityFilter()) {
        StepDensityTo(opening);
        return;
    }
    const std::string value = std::to_string(opening);
    PostCommand(olympus::Line({ itsUnit.View(), " ", value, ",", itsSide.View() }), mode, kSetID, kSetTimeout);
    itsValue = opening;
}

void COlympusAperture::StepDensityTo(short target)
{
    // The direction of the first step is chosen from itsValue, so it has to be fresh. From 10 to
    // 12 the loop sends UP twice, with a query after each step.
    UpdateApertureValues(CSerialCommand::kSynchronous);
    // Each step moves the filter by one; a stand that stops changing its value (a target beyond the filter, a
    // step it ignores) ends the stepping instead of holding the caller.
    for (int step = 0; step <= kDensitySteps && itsValue != target; ++step) {
        const SInt32 before = itsValue;
        PostCommand(olympus::Line({ itsValue > target ? "NDF DOWN" : "NDF UP", ",", itsSide.View() }),
            CSerialCommand::kSynchronous, 0, olympus::kCommandTimeout);
        UpdateApertureValues(CSerialCommand::kSynchronous);
        BroadcastChange(kApertureChanged, &target);
        if (itsValue == before)
            break;
    }
}

void COlympusAperture::MoveToEnd(const char* end, long type)
{
    // Only the stops are sent to an end; a density filter raises a parameter error before anything
    // is posted.
    if (IsDensityFilter())
        Failure(kParamErr, 0);
    // With id 0 the reply leaves itsValue as it was, so a caller that needs the position reached
    // must query afterwards.
    PostCommand(olympus::Line({ itsUnit.View(), end, ",", itsSide.View() }), type, 0, kEndTimeout);
}

void COlympusAperture::SetApertureMin(long type)
{
    MoveToEnd(" MIN", type);
}

void COlympusAperture::SetApertureMax(long type)
{
    MoveToEnd(" MAX", type);
}

short COlympusAperture::GetAperture()
{
    return short(itsValue);
}

short COlympusAperture::GetMinAperture()
{
    return short(itsMinimum);
}

short COlympusAperture::GetMaxAperture()
{
    return short(itsMaximum);
}

void COlympusAperture::GetApertureDisplayValue(CBetterString& text)
{
    if (!IsDensityFilter()) {
        CFilterwheel::GetApertureDisplayValue(text);
        return;
    }
    // The clamp keeps the shift between 0 and 13 and the divisor between 1 and 8192. Value 10
    // gives 3 steps, divisor 8 and the text "12.50% (1/8)".
    const long steps = kDensitySteps - std::clamp<long>(itsValue, 0, kDensitySteps);
    const long divisor = 1L << steps;
    text.SetFromDouble(100.0 / double(divisor), CBetterString::kFixedFormat, 2);
    text += "% (1/";
    text += divisor;
    text += ")";
}

long COlympusAperture::ValueOf(const CBetterString& result) const
{
    std::string text(result.View());
    // A density reply is read up to its first comma, as "1" or as a fraction. "1/8" halves 8 three
    // times and gives 13 - 3 = 10, the inverse of the display; "1" gives 13.
    if (IsDensityFilter()) {
        std::string field = text.substr(0, text.find(','));
        if (field != "1") {
            const size_t slash = field.find('/');
            field = slash == std::string::npos ? std::string() : field.substr(slash + 1);
        }
        // At most nine digits pass, which fit a 32-bit long, so stol can neither overflow nor meet
        // a stray character.
        if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos || field.size() > 9)
            return -1;
        long d = std::stol(field);
        long halvings = 0;
        while (d > 1) {
            d /= 2;
            ++halvings;
        }
        // A denominator beyond 8192 would give a negative number, which the caller takes for no
        // value, so it counts as 0.
        return std::max<long>(0, kDensitySteps - halvings);
    }
    const std::vector<std::string> words = olympus::Words(text);
    if (words.empty() || words[0].size() < 2)
        return -1;
    // The first word ends in one character that is not part of the number and is dropped
    // unchecked. Four digits at most keep the result within a short.
    const std::string digits = words[0].substr(0, words[0].size() - 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 4)
        return -1;
    return std::stol(digits);
}

// An unchanged value is not announced, so repeated queries do not notify listeners again.
void COlympusAperture::TakeValue(short value)
{
    if (value == itsValue)
        return;
    itsValue = value;
    short told = value;
    BroadcastChange(kApertureChanged, &told);
}

void COlympusAperture::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = reason == kSerialCommandExecuted ? dynamic_cast<COlympusCommand*>(provider) : nullptr;
    if (command && command->GetID() == kSetID) {
        short told = short(itsValue);
        BroadcastChange(kApertureChanged, &told);
        return;
    }
    if (command && command->GetID() == kQueryID) {
        CBetterString result;
        command->GetResultString(result);
        const long value = ValueOf(result);
        if (value >= 0)
            TakeValue(short(value));
        return;
    }
    // Replies to steps and end moves stop here and do not reach the base class.
    if (command)
        return;
    CFilterwheel::ProviderChanged(provider, reason, info);
}

void COlympusAperture::UpdateApertureRanges(long objective)
{
    if (!IsObjective(objective))
        return;
    Handle record = GetPrefResource('OMap', short(gRB + itsSlot), kUserPrefLevel);
    // The size is checked before any entry is read; a short record counts as none and is measured
    // anew. Measuring calls back here once a full-size record is stored.
    if (!record || GetHandleSize(record) < Size(kRangeRecordSize)) {
        if (record)
            DisposeHandle(record);
        FindApertureRanges(objective);
        return;
    }
    ScopeGuard release([record] { DisposeHandle(record); });
    itsMinimum = SInt16(toolbox::LoadBE16(Entry(record, 0, objective)));
    itsMaximum
        = std::min<SInt32>(SInt16(toolbox::LoadBE16(Entry(record, kMaximumsOffset, objective))), kLargestMaximum);
    BroadcastChange(kApertureRangeChanged, nullptr);
    UpdateApertureValues(CSerialCommand::kAsynchronous);
}

void COlympusAperture::FindApertureRanges(long objective)
{
    if (!IsObjective(objective))
        return;
    Handle record = GetPrefResource('OMap', short(gRB + itsSlot), kUserPrefLevel);
    if (record && GetHandleSize(record) < Size(kRangeRecordSize)) {
        DisposeHandle(record);
        record = nullptr;
    }
    if (!record) {
        record = NewHandleClear(kRangeRecordSize);
        if (!record)
            Failure(kMemFullErr, 0);
        // The cleared block already holds minimums of 0, so objectives not yet measured start with
        // the range 0 to 100.
        for (long n = 1; n <= kObjectives; ++n)
            toolbox::StoreBE16(Entry(record, kMaximumsOffset, n), 100);
    }
    // Captured by reference, so the guard sees the null left by the hand-over below; until then a
    // failed command still frees the record.
    ScopeGuard release([&record] {
        if (record)
            DisposeHandle(record);
    });
    SInt32 minimum = 0;
    SInt32 maximum = IsDensityFilter() ? kDensitySteps : 100;
    // Only the field stops are measured, by driving them to both ends. Each move is followed by a
    // synchronous query, since the move itself does not update itsValue. Other units get fixed
    // limits.
    if (itsUnit == "FSC") {
        SetApertureMin(CSerialCommand::kSynchronous);
        UpdateApertureValues(CSerialCommand::kSynchronous);
        minimum = itsValue;
        SetApertureMax(CSerialCommand::kSynchronous);
        UpdateApertureValues(CSerialCommand::kSynchronous);
        maximum = itsValue;
    }
    toolbox::StoreBE16(Entry(record, 0, objective), UInt16(minimum));
    toolbox::StoreBE16(Entry(record, kMaximumsOffset, objective), UInt16(maximum));
    // Ownership passes with the call: record is null from here on, so the guard does not dispose
    // of it a second time.
    StoreChangedManagerRecord('OMap', short(gRB + itsSlot), std::exchange(record, nullptr));
    UpdateApertureRanges(objective);
}
