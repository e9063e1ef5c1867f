/*
 * Owns the parts of an E1000 stand through pointers that stay null until a part is made.
 * Registration probes the filter-type slots at once, while OnIdle gives the watch a list of steps
 * built from the same slots, so both take their parts from ForEachFilterSlot. The watch works with
 * the checker and these slots, so it is stopped before either is deleted.
 */
#include "MNikonE1000DeviceSet.h"

#include "CNikonAperture.h"
#include "CNikonCondensor.h"
#include "CNikonFilterBlocks.h"
#include "CNikonFocusDrive.h"
#include "CNikonMacroSlider.h"
#include "CNikonMicroscope.h"
#include "CNikonShutter.h"
#include "CNikonStatusChecker.h"
#include "NikonLine.h"
#include "shared/devices/DeviceSlots.h"

using device_slots::DeleteSlot;
using device_slots::DeleteTable;

MNikonE1000DeviceSet::~MNikonE1000DeviceSet()
{
    // The watch goes first because its steps work on the members deleted below.
    itsWatch.Stop();
    DeleteFilterDevices();
    DeleteFocusDevice();
    DeleteMicroscope();
    DeleteSlot(itsChecker);
}

void MNikonE1000DeviceSet::OnSerialServerStartingUp()
{
    // The null test makes a fresh checker after a close, which deletes the old one, and keeps the
    // current one if a start is repeated.
    if (!itsChecker)
        itsChecker = new CNikonStatusChecker;
    OnIdle();
}

void MNikonE1000DeviceSet::OnSerialServerClosingDown()
{
    itsWatch.Stop();
    if (!itsChecker)
        return;
    // The checker must still exist to end its serial work, so this comes before the deletion.
    itsChecker->FinishSerialComms();
    DeleteSlot(itsChecker);
}

void MNikonE1000DeviceSet::RegisterMicroscope()
{
    if (itsMicroscope)
        return;
    itsMicroscope = new CNikonMicroscope;
    nikon::SetUpAndHand(itsMicroscope, [](CNikonMicroscope& stand) { stand.RegisterMicroscope(); });
    itsWatch.RegisterWhenHeard(itsChecker);
}

void MNikonE1000DeviceSet::DeleteMicroscope()
{
    DeleteSlot(itsMicroscope);
}

void MNikonE1000DeviceSet::RegisterFocusDevice()
{
    if (itsFocusDrive)
        return;
    itsFocusDrive = new CNikonFocusDrive;
    nikon::SetUpAndHand(itsFocusDrive, [](CNikonFocusDrive& drive) { drive.RegisterFocusDrive(); });
}

void MNikonE1000DeviceSet::DeleteFocusDevice()
{
    DeleteSlot(itsFocusDrive);
}

template <class Visit> void MNikonE1000DeviceSet::ForEachFilterSlot(Visit visit)
{
    visit(itsShutter, [] { return new CNikonShutter; });
    visit(itsMacroSlider, [] { return new CNikonMacroSlider; });
    visit(itsFilterBlocks, [] { return new CNikonFilterBlocks; });
    // Each maker copies n, so one kept in a step still makes aperture 0, 1 or 2 after the loop has
    // ended.
    for (short n = 0; n < short(itsApertures.size()); ++n)
        visit(itsApertures[size_t(n)], [n] { return new CNikonAperture(n); });
    visit(itsCondensor, [] { return new CNikonCondensor; });
}

void MNikonE1000DeviceSet::RegisterFilterDevices()
{
    ForEachFilterSlot([](auto& slot, auto make) { nikon::ProbeInto(slot, make); });
    itsWatch.RegisterWhenHeard(itsChecker);
}

void MNikonE1000DeviceSet::DeleteFilterDevices()
{
    itsWatch.Stop();
    DeleteSlot(itsShutter);
    DeleteSlot(itsMacroSlider);
    DeleteSlot(itsFilterBlocks);
    DeleteTable(itsApertures);
    DeleteSlot(itsCondensor);
}

void MNikonE1000DeviceSet::OnIdle()
{
    itsWatch.Follow(itsChecker, [this] {
        CNikonStandSteps::Steps steps;
        ForEachFilterSlot([&](auto& slot, auto make) { steps.push_back(CNikonStandSteps::Probing(slot, make)); });
        // The capabilities step comes last, after the probing steps of the filter-type slots.
        steps.push_back(CNikonStandSteps::Capabilities(itsMicroscope));
        return steps;
    });
}
