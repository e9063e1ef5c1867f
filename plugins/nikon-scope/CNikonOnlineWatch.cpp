/*
 * Turns the checker's online state into one-off work: a pass polls, reacts to a change of state,
 * moves the steps under way on, and starts the registrations only when none are left.
 */
#include "CNikonOnlineWatch.h"

#include "CNikonHardware.h"
#include "CNikonStatusChecker.h"
#include "shared/serial/CSerialQueue.h"

namespace {

bool LineSilent(CNikonStatusChecker& checker)
{
    // A checker without a queue does not count as silent.
    return checker.GetQueue() && checker.GetQueue()->IsSilent();
}

} // namespace

void CNikonOnlineWatch::Follow(CNikonStatusChecker* checker, const Registrations& registrations)
{
    if (!checker)
        return;
    checker->Idle();
    const bool online = checker->IsOnline();
    if (online != itsLastOnline) {
        itsLastOnline = online;
        itsRegistrationPending = online;
        if (online)
            itsSteps.Run(*checker, checker->VersionSteps());
    }
    // Run drops whatever is under way, so the registrations have to wait until the version steps
    // are through.
    if (itsSteps.Continue())
        return;
    if (itsLastOnline && itsRegistrationPending && CNikonHardware::sFilterModuleReady && !LineSilent(*checker)) {
        itsRegistrationPending = false;
        itsSteps.Run(*checker, registrations());
    }
}

void CNikonOnlineWatch::RegisterWhenHeard(CNikonStatusChecker* checker)
{
    if (checker && LineSilent(*checker))
        itsRegistrationPending = true;
}
