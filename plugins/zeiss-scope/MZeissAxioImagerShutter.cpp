/*
 * A setting and a polled position meet in one stored state: SetShutterState sends the position,
 * keeps the state and tells the dependents, while SignalPositionRecieved tells them only of a
 * position that differs from it.
 */
#include "MZeissAxioImagerShutter.h"

#include "foundation/CBetterString.h"

MZeissAxioImagerShutter::MZeissAxioImagerShutter(long device, const CBetterString& name)
    : MZeissAxioImagerChanger(kShutterDevice, device, name)
{
}

void MZeissAxioImagerShutter::Tell()
{
    BroadcastChange(itsState == kShutterOpen ? kShutterSetOpen : kShutterSetClosed, nullptr);
}

void MZeissAxioImagerShutter::SetShutterState(ShutterState state, long mode)
{
    // Positions lie one above the states, so open, 1, goes out as 2. If SetPosition throws, the
    // stored state stays as it was and nobody is told.
    SetPosition(short(state + 1), mode);
    itsState = state;
    if (state == kShutterClosed || state == kShutterOpen)
        Tell();
}

ShutterState MZeissAxioImagerShutter::GetShutterState()
{
    return itsState;
}

void MZeissAxioImagerShutter::SignalPositionRecieved(short position)
{
    // Any other position leaves the last known state in force.
    if (position != 1 && position != 2)
        return;
    const ShutterState state = position == 2 ? kShutterOpen : kShutterClosed;
    if (state == itsState)
        return;
    itsState = state;
    Tell();
}

MZeissAxioImagerShutter* MZeissAxioImagerShutter::Make(long device, short nameItem)
{
    return static_cast<MZeissAxioImagerShutter*>(
        RegisterChanger(new MZeissAxioImagerShutter(device, NameOf(nameItem))));
}

MZeissAxioImagerShutter* MZeissAxioImagerShutter::MakeFluoShutter()
{
    return Make(kFluoShutter, 1);
}

MZeissAxioImagerShutter* MZeissAxioImagerShutter::MakeTransShutter()
{
    return Make(kTransShutter, 2);
}
