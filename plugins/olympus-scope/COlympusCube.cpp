/*
 * Presents the stand's cube turret as a filter wheel without keeping a position of its own. Moves
 * go out through the stand's observation-method command, and positions are read from the stand's
 * last known cube. The stand's cube broadcasts come back through ProviderChanged and are passed on
 * to the wheel's own listeners.
 */
#include "COlympusCube.h"

#include "COlympusHardware.h"
#include "COlympusMicroscope.h"
#include "OlympusLine.h"
#include "shared/serial/CSerialCommand.h"

COlympusCube::COlympusCube()
    : CFilterwheel(kFilterWheelDevice)
{
    SetID('OMcu');
    itsElementCount = COlympusMicroscope::kCubes;
    olympus::NameDevice(*this, olympus::Text(olympus::kNamesList, olympus::kCubeNameItem));
}

void COlympusCube::SetMicroscope(COlympusMicroscope* stand)
{
    if (!stand)
        return;
    itsStand = stand;
    DependUpon(stand);
    // The query does not wait, so the broadcast below gives the cube known so far; a differing
    // reply follows later as kCubeChanged.
    olympus::Quietly([&] { stand->UpdateObsMethod(CSerialCommand::kAsynchronous); });
    short position = GetFilterPosition();
    BroadcastChange(kFilterPositionChanged, &position);
}

void COlympusCube::ForgetMicroscope()
{
    if (itsStand)
        CancelDependency(itsStand);
    itsStand = nullptr;
}

void COlympusCube::SetFilterPosition(short position, long)
{
    // Side and method are sent back unchanged, since the command always carries all three.
    if (itsStand)
        itsStand->SetObsMethod(
            itsStand->IsReflectedMode(), itsStand->GetObsMethod(), position, CSerialCommand::kSynchronous);
}

short COlympusCube::GetFilterPosition()
{
    return itsStand ? short(itsStand->GetObsCube()) : 1;
}

void COlympusCube::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == COlympusMicroscope::kCubeChanged && info) {
        short position = short(*static_cast<SInt32*>(info));
        BroadcastChange(kFilterPositionChanged, &position);
        return;
    }
    CFilterwheel::ProviderChanged(provider, reason, info);
}
