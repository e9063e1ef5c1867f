#include "app/CDoranthSwitchboard.h"

#include "controls/ProgressDialog.h"
#include "foundation/CArrayIterator.h"
#include "foundation/FailureReporting.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "foundation/QXSound.h"
#include "views/CApplication.h"
#include "views/MEventHook.h"

namespace {

// The shortest sleep between two fetches, in ticks, so that other processes get the processor.
enum : SInt32 { kLeastSleep = 6 };

CDoranthSwitchboard* ApplicationSwitchboard()
{
    return gApplication ? dynamic_cast<CDoranthSwitchboard*>(gApplication->GetSwitchboard()) : nullptr;
}

// Event hooks join and leave the switchboard of the living application.
[[maybe_unused]] const bool kHooksRegistered = [] {
    MEventHook::InstallRegistry({
        [](MEventHook* hook) {
            CDoranthSwitchboard* switchboard = ApplicationSwitchboard();
            if (switchboard)
                switchboard->AddEventHook(hook);
            return switchboard != nullptr;
        },
        [](MEventHook* hook) {
            CDoranthSwitchboard* switchboard = ApplicationSwitchboard();
            if (switchboard)
                switchboard->RemoveEventHook(hook);
            return switchboard != nullptr;
        },
    });
    return true;
}();

} // namespace

CDoranthSwitchboard::CDoranthSwitchboard()
    : itsHooks(new CPtrArray<MEventHook>)
    , executingHooks(false)
{
}

CDoranthSwitchboard::~CDoranthSwitchboard()
{
    delete itsHooks;
}

Boolean CDoranthSwitchboard::GetAnEvent(EventRecord* event)
{
    // While a progress display is up the loop must not wait: the operation it shows runs between the fetches.
    if (gProgressUp)
        gSleepTime = 0;
    else if (gSleepTime < kLeastSleep)
        gSleepTime = kLeastSleep;
    MProcessEventsMutexLock lock;
    Boolean gotEvent = WaitNextEvent(everyEvent, event, UInt32(gSleepTime), mouseRgn);
    if (!gotEvent)
        IdleQXSound();
    Boolean pass = ExecuteEventHooks(event);
    return gotEvent && pass;
}

void CDoranthSwitchboard::AddEventHook(MEventHook* aHook)
{
    QX_ASSERT(aHook);
    itsHooks->Add(aHook);
}

void CDoranthSwitchboard::RemoveEventHook(MEventHook* aHook)
{
    QX_ASSERT(aHook);
    itsHooks->Remove(aHook);
}

Boolean CDoranthSwitchboard::ExecuteEventHooks(EventRecord* event)
{
    if (executingHooks)
        return true;
    executingHooks = true;
    Boolean pass = true;
    // The iterator follows hooks that come or go while the hooks run.
    CPtrArrayIterator<MEventHook> iterator(itsHooks, 0);
    MEventHook* hook;
    while (iterator.Next(hook)) {
        try {
            if (!hook->HandleEvent(event))
                pass = false;
        } catch (...) {
        }
    }
    executingHooks = false;
    return pass;
}
