/*
 * Owns the parts of a TE2000 stand through pointers that stay null until a part is made.
 * Registration probes the filter-type slots at once, and OnIdle gives the watch steps for the same
 * slots when the stand comes online. The Uniblitz shutters join both only while their option is
 * on. Unlike the devices, the checker has no delete method of its own: it stays from the first
 * start of the serial server until the destructor.
 */
#include "MNikonTE2000DeviceSet.h"

#include "CNikonHardware.h"
#include "MNikonTE2000Analyzer.h"
#include "MNikonTE2000BarrierFilter.h"
#include "MNikonTE2000Condensor.h"
#include "MNikonTE2000EpiShutter.h"
#include "MNikonTE2000ExcitationFilter.h"
#include "MNikonTE2000FilterBlock.h"
#include "MNikonTE2000FocusDrive.h"
#include "MNikonTE2000Microscope.h"
#include "MNikonTE2000OpticalPathPrism.h"
#include "MNikonTE2000StatusChecker.h"
#include "MNikonTE2000UniblitzShutter.h"
#include "NikonLine.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceSlots.h"
#include "views/QXModalDialog.h"

using device_slots::DeleteSlot;
using device_slots::DeleteTable;

MNikonTE2000DeviceSet::~MNikonTE2000DeviceSet()
{
    // The watch stops first because its steps work on the slots emptied below, and the checker
    // ends its serial work while it still exists.
    itsWatch.Stop();
    if (itsChecker)
        itsChecker->FinishSerialComms();
    DeleteSlot(itsChecker);
    DeleteMicroscope();
    DeleteFocusDevice();
    DeleteFilterDevices();
}

void MNikonTE2000DeviceSet::OnSerialServerStartingUp()
{
    // The checker survives a close of the serial server, so a later start reuses it and only
    // repeats its serial set-up.
    if (!itsChecker)
        itsChecker = new MNikonTE2000StatusChecker;
    itsChecker->InitialiseSerialComms();
    OnIdle();
}

void MNikonTE2000DeviceSet::OnSerialServerClosingDown()
{
    itsWatch.Stop();
    if (itsChecker)
        itsChecker->FinishSerialComms();
}

void MNikonTE2000DeviceSet::RegisterMicroscope()
{
    // A repeated call keeps the stand already made, so pointers handed out by GetMicroscope stay
    // valid.
    if (itsMicroscope)
        return;
    itsMicroscope = new MNikonTE2000Microscope;
    nikon::SetUpAndHand(itsMicroscope, [](MNikonTE2000Microscope& stand) { stand.RegisterMicroscope(); });
    itsWatch.RegisterWhenHeard(itsChecker);
}

void MNikonTE2000DeviceSet::DeleteMicroscope()
{
    DeleteSlot(itsMicroscope);
}

void MNikonTE2000DeviceSet::RegisterFocusDevice()
{
    if (itsFocusDrive)
        return;
    itsFocusDrive = new MNikonTE2000FocusDrive;
    nikon::SetUpAndHand(itsFocusDrive, [](MNikonTE2000FocusDrive& drive) { drive.RegisterFocusDrive(); });
}

void MNikonTE2000DeviceSet::DeleteFocusDevice()
{
    DeleteSlot(itsFocusDrive);
}

// The order here is the order of both the probes at registration and the steps run when the stand
// comes online. A part added here also needs its deletion in DeleteFilterDevices.
template <class Visit> void MNikonTE2000DeviceSet::ForEachFilterSlot(Visit visit)
{
    visit(itsCondensor, [] { return new MNikonTE2000Condensor; });
    visit(itsBarrierFilter, [] { return new MNikonTE2000BarrierFilter; });
    visit(itsExcitationFilter, [] { return new MNikonTE2000ExcitationFilter; });
    visit(itsFilterBlock, [] { return new MNikonTE2000FilterBlock; });
    visit(itsAnalyzer, [] { return new MNikonTE2000Analyzer; });
    visit(itsEpiShutter, [] { return new MNikonTE2000EpiShutter; });
    visit(itsPrism, [] { return new MNikonTE2000OpticalPathPrism; });
    // The option is read on each pass, so a change made while the stand is offline counts from the
    // next pass.
    if (itsUniblitzOn)
        ForEachUniblitzSlot(visit);
}

template <class Visit> void MNikonTE2000DeviceSet::ForEachUniblitzSlot(Visit visit)
{
    // Shutters are numbered from 1 and slots from 0: shutter 3 sits in slot 2. The maker copies n
    // because it may be called after the loop has ended.
    for (short n = 1; n <= short(itsUniblitz.size()); ++n)
        visit(itsUniblitz[size_t(n - 1)], [n] { return new MNikonTE2000UniblitzShutter(n); });
}

void MNikonTE2000DeviceSet::RegisterFilterDevices()
{
    ForEachFilterSlot([](auto& slot, auto make) { nikon::ProbeInto(slot, make); });
    itsWatch.RegisterWhenHeard(itsChecker);
}

void MNikonTE2000DeviceSet::RegisterUniblitzShutters()
{
    // Only the Uniblitz slots are visited, so switching the option on does not probe the other
    // parts again.
    ForEachUniblitzSlot([](auto& slot, auto make) { nikon::ProbeInto(slot, make); });
    itsWatch.RegisterWhenHeard(itsChecker);
}

void MNikonTE2000DeviceSet::DeleteFilterDevices()
{
    itsWatch.Stop();
    DeleteSlot(itsCondensor);
    DeleteSlot(itsBarrierFilter);
    DeleteSlot(itsExcitationFilter);
    DeleteSlot(itsFilterBlock);
    DeleteSlot(itsAnalyzer);
    DeleteSlot(itsEpiShutter);
    DeleteSlot(itsPrism);
    // Emptied whatever the option says, since shutters already made stay when it is switched off.
    DeleteTable(itsUniblitz);
}

void MNikonTE2000DeviceSet::OnIdle()
{
    itsWatch.Follow(itsChecker, [this] {
        CNikonStandSteps::Steps steps;
        ForEachFilterSlot([&](auto& slot, auto make) { steps.push_back(CNikonStandSteps::Probing(slot, make)); });
        steps.push_back(CNikonStandSteps::Capabilities(itsMicroscope));
        return steps;
    });
}

void MNikonTE2000DeviceSet::SetUniblitzState(bool on)
{
    // An unchanged setting returns here, so the alert below is not repeated for it.
    if (on == itsUniblitzOn)
        return;
    itsUniblitzOn = on;
    // With the stand offline no probe is made; the stored option brings the shutters into the next
    // pass of ForEachFilterSlot.
    if (on && itsChecker && itsChecker->IsOnline()) {
        RegisterUniblitzShutters();
        return;
    }
    if (itsUniblitz[0]) {
        CPlugLoader own(gModule);
        QXAlert(gRB);
    }
}
