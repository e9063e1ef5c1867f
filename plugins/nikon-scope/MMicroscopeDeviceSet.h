#pragma once

// The devices of one stand model and its status checker, as the Nikon module drives them: every manager and
// serial-server message the module hears reaches each set, which makes, hands over and deletes its own devices.

class MMicroscopeDeviceSet {
public:
    virtual ~MMicroscopeDeviceSet() = default;

    // Makes the set's status checker, which polls once.
    virtual void OnSerialServerStartingUp() = 0;
    // Ends the status checker's serial link.
    virtual void OnSerialServerClosingDown() = 0;
    virtual void RegisterMicroscope() = 0;
    virtual void DeleteMicroscope() = 0;
    virtual void RegisterFocusDevice() = 0;
    virtual void DeleteFocusDevice() = 0;
    // Makes, probes and hands over every filter-type device whose slot is empty.
    virtual void RegisterFilterDevices() = 0;
    virtual void DeleteFilterDevices() = 0;
    // Drives the status checker and follows the stand coming online.
    virtual void OnIdle() = 0;
};
