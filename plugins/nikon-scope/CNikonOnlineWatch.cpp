#include "CNikonOnlineWatch.h"

#include "CNikonHardware.h"
#include "CNikonStatusChecker.h"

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
    if (itsSteps.Continue())
        return;
    if (itsLastOnline && itsRegistrationPending && CNikonHardware::sFilterModuleReady) {
        itsRegistrationPending = false;
        itsSteps.Run(*checker, registrations());
    }
}
