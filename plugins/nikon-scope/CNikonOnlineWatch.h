#pragma once

// How a Nikon device set follows its status checker from the module's idle time: the checker polls; when the
// stand comes online its versions are logged once, and once the filter manager has asked for registrations the
// set's filter devices still missing are made and the stand's capabilities read again, once per online spell. That
// work goes in steps, one question to the stand per idle pass, so that a stand that turns quiet or slow as it comes
// online never holds the event loop.

#include "CNikonStandSteps.h"

#include <functional>

class CNikonStatusChecker;

class CNikonOnlineWatch {
public:
    // The steps of the registrations that follow the stand coming online.
    using Registrations = std::function<CNikonStandSteps::Steps()>;

    // Polls through the checker (none: nothing), starts the steps of a stand that came online and goes on with
    // those under way.
    void Follow(CNikonStatusChecker* checker, const Registrations& registrations);
    // After a registration on a line found silent: the devices still missing are made and the capabilities read
    // again from idle time, once the stand is heard.
    void RegisterWhenHeard(CNikonStatusChecker* checker);
    // Drops the steps under way: the checker, or the devices being probed, go.
    void Stop() { itsSteps.Stop(); }

    bool LastOnline() const { return itsLastOnline; }
    bool Busy() const { return itsSteps.IsRunning(); }

private:
    bool itsLastOnline = false;
    // Came online before the filter manager asked: the registrations wait for it.
    bool itsRegistrationPending = false;
    CNikonStandSteps itsSteps;
};
