#pragma once

// A filter wheel (1 or 2) of one Prior controller. The controller says at start-up whether the wheel is fitted and
// how many positions it has; moves wait for the controller to be idle and, when waited for, for the wheel to stop.

#include "shared/devices/CFilterwheel.h"

class CPriorFilterwheel : public CFilterwheel {
public:
    enum : SInt32 { kPositionID = 3, kPositionTimeout = 60 };
    enum : short { kErrFilterDevice = 12720, kMostPositions = 10, kDefaultPositions = 10 };
    enum : UInt32 { kPollInterval = 121, kStationaryLimit = 3600 };
    enum : long { kStartWaitMilliseconds = 60 };

    CPriorFilterwheel(long wheel, long controller);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    bool GetDeviceBusy() override;

    virtual void Home();
    // Waits up to 60 ms for the wheel to start moving, then until it stops; 12503 after a minute.
    virtual void WaitUntilFilterStationary();
    virtual void UpdateFilterPos(long type);
    // Asks the controller whether the wheel is fitted and its positions, and logs what it said.
    virtual void UpdateWheelInfo();
    // Whether the controller reports a filter wheel moving.
    virtual bool GetDeviceStatus();

private:
    CBetterString Command(const char* tail) const;

    short itsPosition = 0;
    UInt32 itsLastIdleTime = 0;
    long itsController;
    long itsWheel;
    Boolean itsPresent = false;
    Boolean itsBusy = false;
};
