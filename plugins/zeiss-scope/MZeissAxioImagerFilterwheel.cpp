/*
 * Keeps the last known position of a wheel and tells listeners when it changes. SetFilterPosition
 * sends a position and reports it at once, while SignalPositionRecieved takes in what the base
 * class's polling reads. The Make functions differ only in device number and name item.
 */
#include "MZeissAxioImagerFilterwheel.h"

#include "foundation/CBetterString.h"

MZeissAxioImagerFilterwheel::MZeissAxioImagerFilterwheel(long device, const CBetterString& name)
    : MZeissAxioImagerChanger(kFilterWheelDevice, device, name)
{
}

void MZeissAxioImagerFilterwheel::SetFilterPosition(short position, long mode)
{
    SetPosition(position, mode);
    // Reached only if the send did not throw; a later poll that reads the same position then
    // broadcasts nothing.
    itsPosition = position;
    BroadcastChange(kFilterPositionChanged, &itsPosition);
}

short MZeissAxioImagerFilterwheel::GetFilterPosition()
{
    return itsPosition;
}

void MZeissAxioImagerFilterwheel::SignalPositionRecieved(short position)
{
    if (position == itsPosition)
        return;
    itsPosition = position;
    BroadcastChange(kFilterPositionChanged, &itsPosition);
}

MZeissAxioImagerFilterwheel* MZeissAxioImagerFilterwheel::Make(long device, short nameItem)
{
    // RegisterChanger returns the pointer it was given or null, so the downcast holds.
    return static_cast<MZeissAxioImagerFilterwheel*>(
        RegisterChanger(new MZeissAxioImagerFilterwheel(device, NameOf(nameItem))));
}

MZeissAxioImagerFilterwheel* MZeissAxioImagerFilterwheel::MakeReflectorTurret()
{
    return Make(kReflectorTurret, 3);
}

MZeissAxioImagerFilterwheel* MZeissAxioImagerFilterwheel::MakeFluoVirtualFilterwheel()
{
    return Make(kFluoWheel, 4);
}

MZeissAxioImagerFilterwheel* MZeissAxioImagerFilterwheel::MakeTransVirtualFilterwheel()
{
    return Make(kTransWheel, 5);
}

MZeissAxioImagerFilterwheel* MZeissAxioImagerFilterwheel::MakeCondensorFilterwheel()
{
    return Make(kCondenser, 6);
}
