/*
 * Addresses one position of a filter unit as a shutter, naming position and side in each command.
 * A change is entered in the state as soon as it is posted, while a query's reply goes through
 * TakeState.
 */
#include "COlympusCCFShutter.h"

#include "COlympusCommand.h"
#include "OlympusLine.h"

#include <string>

COlympusCCFShutter::COlympusCCFShutter(SInt32 slot)
    : COlympusShutter(slot)
    , itsPosition((slot - 3) % 6 + 1)
{
    // Slot 8 is position (8 - 3) % 6 + 1 = 6 on the DIA side, and slot 9 starts again at position
    // 1 on the EPI side.
    itsSide = slot <= 8 ? "DIA" : "EPI";
}

void COlympusCCFShutter::UpdateShutterState(long type)
{
    const std::string k = std::to_string(itsPosition);
    PostCommand(olympus::Line({ "CCF? ", k, ",", itsSide.View() }), type, kQueryID);
}

void COlympusCCFShutter::SetShutterState(ShutterState state, long mode)
{
    // Any state other than kShutterClosed is sent as open.
    const bool open = state != kShutterClosed;
    const std::string k = std::to_string(itsPosition);
    PostCommand(
        olympus::Line({ "CCF ", k, ",", open ? "OUT" : "IN", ",", itsSide.View() }), mode, open ? kOpenID : kCloseID);
    itsState = open ? kShutterOpen : kShutterClosed;
}

void COlympusCCFShutter::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (COlympusCommand* command = Executed(provider, reason)) {
        if (command->GetID() == kQueryID) {
            // A word that is neither "IN" nor "OUT" leaves the state unchanged.
            const std::string word = olympus::Word(*command, 1);
            if (word == "IN")
                TakeState(kShutterClosed);
            else if (word == "OUT")
                TakeState(kShutterOpen);
        }
        return;
    }
    CFilterwheel::ProviderChanged(provider, reason, info);
}
