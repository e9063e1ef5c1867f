#include "CNikonOnlineWatch.h"

#include "CNikonHardware.h"
#include "CNikonStatusChecker.h"

void CNikonOnlineWatch::Follow(CNikonStatusChecker* checker, const std::function<void()>& cameOnline)
{
    if (!checker)
        return;
    checker->Idle();
    const bool online = checker->IsOnline();
    if (online != itsLastOnline) {
        itsLastOnline = online;
        itsRegistrationPending = online;
        if (online)
            checker->ReportVersionInfo();
    }
    if (itsLastOnline && itsRegistrationPending && CNikonHardware::sFilterModuleReady) {
        itsRegistrationPending = false;
        cameOnline();
    }
}
