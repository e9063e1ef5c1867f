/*
 * Turns requests about the stand's lamp, nosepiece and auto-lowering into numbered serial commands
 * and keeps the last known state of each. Questions go out through Poll, and their replies come
 * back to ProviderChanged, which matches them by id and announces a value only when it differs
 * from the one kept. UpdateCapabilities has to run before the first status poll, because it finds
 * the unit on which the lamp is then read and set. The lamp table stands between volts and the
 * stand's values in both directions, and without it nothing is sent to the lamp.
 */
#include "CLeicaMicroscope.h"

#include "CLeicaCommand.h"
#include "CLeicaHardware.h"
#include "CLeicaStatusChecker.h"
#include "LeicaLine.h"
#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <cstring>

namespace {

enum : ResType { kLampTableType = 'LLMP' };
// The digits before the last three of a command number name the unit: 68010 goes to unit 68, 50009
// to unit 50.
enum : long { kLampUnit = 68, kStandUnit = 50 };

// Runs one step and drops its failure so that the steps after it still run. ThreadDisposal is
// passed on, since the catch-all would otherwise swallow it.
template <class Call> void Quietly(Call call)
{
    try {
        call();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

} // namespace

CLeicaMicroscope::CLeicaMicroscope()
{
    itsName = leica::Text(gRB, leica::kMicroscopeNameItem);
    itsID = 'LMM0';
    // Holds until UpdateCapabilities has read the number of places from the stand; a different
    // number is then announced.
    itsObjCount = 6;
    LoadLampTable();
}

// The size must be exactly 1032 bytes: 8 that are skipped, then 256 floats of 4 bytes. Entry 255
// thus starts at offset 8 + 4 * 255 = 1028 and ends with the resource.
std::vector<float> CLeicaMicroscope::ReadLampTable(const UInt8* bytes, Size size)
{
    std::vector<float> table;
    if (!bytes || size != kTableSize)
        return table;
    table.resize(256);
    for (size_t n = 0; n < table.size(); ++n) {
        const UInt32 word = toolbox::LoadBE32(bytes + 8 + 4 * n);
        // The word is already in host order, so copying its bits yields the float; a cast would
        // convert the number instead.
        std::memcpy(&table[n], &word, sizeof word);
    }
    return table;
}

void CLeicaMicroscope::LoadLampTable()
{
    Handle resource = nullptr;
    {
        // Get1Resource searches the current resource file only, so the lookup is done while the
        // loader is in scope.
        CPlugLoader own(gModule);
        resource = Get1Resource(kLampTableType, gRB);
        if (!resource) {
            // ResError can be noErr although nothing was found, hence the fallback to resNotFound.
            const OSErr error = ResError();
            Failure(error != noErr ? error : OSErr(resNotFound), 0);
        }
        // Once detached, the handle no longer depends on the resource file: it can be used after
        // the loader has gone, and must be released with DisposeHandle.
        DetachResource(resource);
    }
    // The block must not move while ReadLampTable, which allocates memory, reads through a plain
    // pointer into it.
    HLock(resource);
    itsLampTable = ReadLampTable(reinterpret_cast<const UInt8*>(*resource), GetHandleSize(resource));
    DisposeHandle(resource);
    // An empty table does not stop the microscope from being made; LampUsable is false from then
    // on, which turns off the lamp's capability, polls and settings.
    if (itsLampTable.empty() && gSessionLog)
        gSessionLog->AddMessage(leica::Text(short(gRB + 5), kLampTableLine), CLeicaHardware::kLogError);
}

// A stand that left the type question unanswered is not asked anything on unit 63. Until the type
// has been read it is 0, kOtherStand, and this answers false.
bool CLeicaMicroscope::OlderStand() const
{
    return gModule && gModule->GetStandType() == CLeicaStatusChecker::kNoAnswer;
}

// A failed registration reaches the caller, while the three steps after it may each fail without
// stopping the next. Capabilities come first because UpdateStatus polls the lamp on the unit they
// find.
void CLeicaMicroscope::InitialiseSerialComms()
{
    {
        CPlugLoader own(gModule);
        leica::RegisterDevice(*this);
    }
    Quietly([this] { UpdateCapabilities(); });
    Quietly([this] { UpdateStatus(); });
    Quietly([this] { SetManualControlsEnable(true); });
}

// Only sends the question. The id given here is what ProviderChanged uses to tell which value the
// reply carries.
void CLeicaMicroscope::Poll(long command, SInt32 id)
{
    leica::Sending how;
    how.id = id;
    how.timeout = 30;
    how.logErrors = false;
    how.priority = 100;
    how.numberReply = true;
    leica::Send(*this, leica::Command(command), how);
}

void CLeicaMicroscope::UpdateStatus()
{
    if (!OlderStand()) {
        UpdateObjective();
        UpdateAutoLower();
    }
    UpdateLamp();
}

void CLeicaMicroscope::UpdateObjective()
{
    Poll(63010, kObjectiveID);
}

void CLeicaMicroscope::UpdateLamp()
{
    if (!LampUsable())
        return;
    if (itsLampUnit == kLampUnit)
        Poll(68010, kLampUnitID);
    else
        Poll(50009, kLampID);
}

void CLeicaMicroscope::UpdateAutoLower()
{
    if (!itsAutoLowerDue)
        return;
    Poll(63013, kAutoLowerID);
    // Cleared after the poll, so a poll that throws leaves the question due for the next update.
    itsAutoLowerDue = false;
}

// The volts are kept and announced as asked for, though the stand gets only a table index. A later
// reading brings the volts of that table entry, and is announced again if they differ.
void CLeicaMicroscope::SetLampVolts(double volts, unsigned char async)
{
    if (!LampUsable())
        return;
    itsLampVolts = volts;
    leica::Sending how;
    how.type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    how.delay = 1;
    leica::Send(*this, leica::Command(itsLampUnit == kLampUnit ? 68002 : 50006, VoltsToValue(volts)), how);
    double told = volts;
    BroadcastChange(kLampChanged, &told);
}

void CLeicaMicroscope::SetManualControlsEnable(unsigned char on)
{
    itsManualControls = on != 0;
    leica::Sending how;
    how.type = CSerialCommand::kSynchronous;
    leica::Send(*this, leica::Command(on ? 50015 : 50014), how);
}

void CLeicaMicroscope::SetAutoLowering(unsigned char on, unsigned char async)
{
    itsAutoLowering = on != 0;
    leica::Sending how;
    how.type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    // The argument is inverted: 0 switches auto-lowering on and 1 switches it off. ProviderChanged
    // reads the reply to 63013 in the same sense.
    leica::Send(*this, leica::Command(63012, on ? 0 : 1), how);
}

// Answers at once with the last known state and makes the question due, so the next UpdateStatus
// asks the stand and a change is broadcast later.
bool CLeicaMicroscope::AutoLoweringEnabled()
{
    itsAutoLowerDue = true;
    return itsAutoLowering;
}

// The reply to this id is not evaluated; itsObjPosition follows when UpdateObjective next reads
// the position.
void CLeicaMicroscope::SetObjPosition(long position, unsigned char async)
{
    leica::Sending how;
    how.type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    how.id = 63002;
    how.timeout = 600;
    leica::Send(*this, leica::Command(63002, position), how);
}

double CLeicaMicroscope::ValueToVolts(long value)
{
    if (!LampUsable())
        return 0.0;
    // Values outside the table are clamped, so 300 reads entry 255 and -1 reads entry 0.
    return itsLampTable[size_t(std::clamp(value, 0L, 255L))];
}

long CLeicaMicroscope::VoltsToValue(double volts)
{
    return ValueOfVolts(itsLampTable, volts);
}

long CLeicaMicroscope::ValueOfVolts(const std::vector<float>& table, double volts)
{
    // Below the first entry the lamp is as dark as it goes.
    if (table.empty() || volts < table.front())
        return 0;
    // Finds the first interval that holds the voltage, which takes a table in ascending order. In
    // a table starting 0, 0, 1 a voltage of 0 gives 1, because the interval between the equal
    // entries is empty.
    for (size_t n = 0; n + 1 < table.size(); ++n) {
        if (table[n] <= volts && volts < table[n + 1])
            return long(n);
    }
    return 255;
}

void CLeicaMicroscope::UpdateCapabilities()
{
    itsCapabilities = kMicroscopeHasLamp | kMicroscopeHasManualSwitch;
    if (!OlderStand()) {
        try {
            leica::Sending how;
            how.logErrors = false;
            how.id = 63001;
            if (leica::AskNumber(*this, leica::Command(63001), how) != 0)
                itsCapabilities |= kMicroscopeHasNosepiece | kMicroscopeHasAutoLowering | kMicroscopeHasCodedNosepiece;
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            // With this question failed, not even the lamp and the manual switch are offered. The
            // lamp probe below still runs, but it sets only the unit and not the flag.
            itsCapabilities = 0;
        }
    }
    if (itsCapabilities & kMicroscopeHasNosepiece) {
        Quietly([this] {
            const CBetterString places = leica::AskText(*this, leica::Command(63011));
            // The third character of the reply is the number of places, so a '6' there means six.
            // A shorter reply counts as '0', which takes the nosepiece flags back.
            const char c = places.length() >= 3 ? places.View()[2] : '0';
            if (c == '0') {
                itsCapabilities
                    &= ~UInt32(kMicroscopeHasNosepiece | kMicroscopeHasAutoLowering | kMicroscopeHasCodedNosepiece);
                return;
            }
            // Any other character leaves the flags and the previous count as they are.
            if (c < '1' || c > '9')
                return;
            SInt32 count = c - '0';
            if (count != itsObjCount) {
                itsObjCount = count;
                BroadcastChange(kObjectiveCountChanged, &count);
            }
        });
    }
    // The lamp answers on the unit that has it; a stand without unit 68 keeps the lamp on unit 50.
    Quietly([this] {
        leica::Sending how;
        how.logErrors = false;
        how.timeout = 30;
        leica::AskNumber(*this, leica::Command(68010), how);
        // Reached only when the question to unit 68 did not throw. Nothing here sets the unit back
        // to 50, so once found, unit 68 stays in use.
        itsLampUnit = kLampUnit;
    });
    if (!LampUsable())
        itsCapabilities &= ~UInt32(kMicroscopeHasLamp);
    BroadcastChange(kCapabilitiesChanged, nullptr);
}

// Outcomes of Leica commands end here; other notices go to the base class. A failed command
// changes nothing, so the last known values stay.
void CLeicaMicroscope::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        const SInt32 id = command->GetID();
        if (id == kObjectiveID) {
            SInt32 position = SInt32(command->GetResult());
            if (position != itsObjPosition) {
                itsObjPosition = position;
                BroadcastChange(kObjectiveChanged, &position);
            }
        } else if (id == kAutoLowerID) {
            Boolean on = command->GetResult() == 0;
            if (on != itsAutoLowering) {
                itsAutoLowering = on;
                BroadcastChange(kAutoLoweringChanged, &on);
            }
        } else if (id == kLampID || id == kLampUnitID) {
            double volts = ValueToVolts(command->GetResult());
            if (volts != itsLampVolts) {
                itsLampVolts = volts;
                BroadcastChange(kLampChanged, &volts);
            }
        }
        return;
    }
    if (command && reason == kSerialCommandFailed)
        return;
    CMicroscope::ProviderChanged(provider, reason, info);
}
