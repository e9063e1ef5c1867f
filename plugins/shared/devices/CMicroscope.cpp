/*
 * Holds the last known state of a stand and tells dependants when a setter changes it. The setters
 * for lamp, manual controls, automatic lowering and objective position store first and then
 * broadcast a pointer to the member, so a dependant that calls the getter sees the new value.
 * Light path and objective types are stored without a broadcast. Idle paces UpdateStatus, which
 * does nothing here.
 */
#include "shared/devices/CMicroscope.h"

#include "foundation/CException.h"
#include "shared/devices/DeviceManagers.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

namespace {

enum : UInt32 { kStatusInterval = 120 };

} // namespace

CMicroscope::CMicroscope()
    : itsName("Untitled")
{
    // Place 1 holds the last type of the manager's menu but one, counting down; place 12 the last.
    for (short place = 0; place < kNosepiecePlaces - 1; ++place)
        itsObjectiveTypes[place] = SInt16(8020 - place);
    // The loop ends with 8010 at place 11, so 8021 lies outside the countdown and is set by
    // itself.
    itsObjectiveTypes[kNosepiecePlaces - 1] = 8021;
}

CMicroscope::~CMicroscope() = default;

short CMicroscope::RegisterMicroscope()
{
    return RegisterWithDeviceManager(kMicroscopeManager, kMicroscopeMsgRegister, this);
}

void CMicroscope::Idle()
{
    // After a poll at tick 1000, calls up to tick 1120 return here; 1121 is the first to go on.
    if (TickCount() - itsLastIdleTime <= kStatusInterval)
        return;
    try {
        if (QueueCrowded())
            return;
        UpdateStatus();
        // Stamped only after UpdateStatus returns: a crowded queue or a failed poll keeps the old
        // time, so the next call tries again without a new wait.
        itsLastIdleTime = TickCount();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
        // Polling never reports: the next idle call tries again.
    }
}

void CMicroscope::UpdateStatus() { }

void CMicroscope::SetLampVolts(double volts, unsigned char)
{
    itsLampVolts = volts;
    BroadcastChange(kLampChanged, &itsLampVolts);
}

double CMicroscope::GetLampVolts()
{
    return itsLampVolts;
}

double CMicroscope::GetLampMaxVolts()
{
    return 12.0;
}

double CMicroscope::GetPhotoVolts()
{
    return 10.5;
}

bool CMicroscope::ManualControlsEnabled()
{
    return itsManualControls;
}

void CMicroscope::SetManualControlsEnable(unsigned char on)
{
    // Any nonzero byte becomes 1, so dependants get a plain 0 or 1.
    itsManualControls = on != 0;
    BroadcastChange(kManualControlsChanged, &itsManualControls);
}

void CMicroscope::SetAutoLowering(unsigned char on, unsigned char)
{
    itsAutoLowering = on != 0;
    BroadcastChange(kAutoLoweringChanged, &itsAutoLowering);
}

bool CMicroscope::AutoLoweringEnabled()
{
    return itsAutoLowering;
}

long CMicroscope::GetObjCount()
{
    return itsObjCount;
}

long CMicroscope::GetObjPosition()
{
    return itsObjPosition;
}

void CMicroscope::SetObjPosition(long position, unsigned char)
{
    itsObjPosition = SInt32(position);
    BroadcastChange(kObjectiveChanged, &itsObjPosition);
}

void CMicroscope::GetLightPathList(CStringTable&) { }

void CMicroscope::SetLightPath(long path)
{
    itsLightPath = SInt32(path);
}

long CMicroscope::GetLightPath()
{
    return itsLightPath;
}

void CMicroscope::SetObjectiveType(long place, long type)
{
    // Places count from 1, the array from 0: place 12 is the last element, index 11.
    if (place >= 1 && place <= kNosepiecePlaces)
        itsObjectiveTypes[place - 1] = SInt16(type);
}

long CMicroscope::GetObjectiveType(long place)
{
    return place >= 1 && place <= kNosepiecePlaces ? itsObjectiveTypes[place - 1] : 0;
}

void CMicroscope::AddCustomMenu(CMiniMBarPane*) { }

void CMicroscope::UpdateCustomMenu(CMiniMBarPane*) { }

void CMicroscope::DoMenuCommand(long) { }

void CMicroscope::RemoveCustomMenu(CMiniMBarPane*) { }
