#pragma once

// The uniblitz-shutter module: the three shutters of one shutter controller on one serial line. It makes them when
// the filter manager invites its devices, hands each over, lets them go off the line when the serial server stops
// and deletes them when the manager says so. No preferences, no idle work.

#include "automation/CAutoModule.h"

#include <array>

class CUniblitzShutter;

class CUniblitzModule : public CAutoModule {
public:
    enum : long { kShutters = 3 };

    explicit CUniblitzModule(CPlugIn* plugIn);
    ~CUniblitzModule() override;

    short DispatchPlugMessage(short message, void* data) override;

    virtual void RegisterShutterDevices();
    virtual void DeleteFilterShutterDevices();
    virtual void FinishSerialDevices();

    // Shutter n (1..3), or null.
    CUniblitzShutter* GetShutter(long n) const { return itsShutters.at(size_t(n - 1)); }

private:
    std::array<CUniblitzShutter*, kShutters> itsShutters {};
};

extern CUniblitzModule* gModule;
extern short gRB;
