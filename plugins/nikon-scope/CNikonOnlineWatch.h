#pragma once

// How a Nikon device set follows its status checker from the module's idle time: the checker polls; when the
// stand comes online its versions are logged once, and once the filter manager has asked for registrations the
// set's filter devices still missing are made and the stand's capabilities read again, once per online spell.

#include <functional>

class CNikonStatusChecker;

class CNikonOnlineWatch {
public:
    // Polls through the checker (none: nothing) and runs cameOnline when the stand came online and the filter
    // manager is there.
    void Follow(CNikonStatusChecker* checker, const std::function<void()>& cameOnline);

    bool LastOnline() const { return itsLastOnline; }

private:
    bool itsLastOnline = false;
    // Came online before the filter manager asked: the registrations wait for it.
    bool itsRegistrationPending = false;
};
