#include "views/MEventHook.h"

#include "app/CDoranthSwitchboard.h"
#include "foundation/FailureReporting.h"
#include "views/CApplication.h"

namespace {

CDoranthSwitchboard* FindSwitchboard()
{
    return gApplication ? dynamic_cast<CDoranthSwitchboard*>(gApplication->GetSwitchboard()) : nullptr;
}

} // namespace

MEventHook::MEventHook()
{
    CDoranthSwitchboard* switchBoard = FindSwitchboard();
    QX_ASSERT(switchBoard);
    switchBoard->AddEventHook(this);
}

MEventHook::~MEventHook()
{
    // A destructor cannot raise: without the switchboard there is simply nothing to leave.
    if (CDoranthSwitchboard* switchBoard = FindSwitchboard())
        switchBoard->RemoveEventHook(this);
}
