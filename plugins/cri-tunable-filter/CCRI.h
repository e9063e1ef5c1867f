#pragma once

// The cri-tunable-filter module: a CRI tunable filter, handed to the monochromator manager, and a CRI RGB colour
// filter, handed to the filter manager as a four-position wheel, each on its own line. It makes them when their
// managers invite them, lets them go off their lines when the serial server stops and deletes them when the
// managers say so; deleting the tunable filter keeps its stores.

#include "automation/CAutoModule.h"

class CCRIPolychromeDevice;
class CCRIRGBFilterwheel;

class CCRI : public CAutoModule {
public:
    explicit CCRI(CPlugIn* plugIn);
    ~CCRI() override;

    short DispatchPlugMessage(short message, void* data) override;

    virtual void RegisterFilterDevices();
    // The filters have no shutter.
    virtual void RegisterShutterDevices();
    virtual void DeleteFilterShutterDevices();
    virtual void RegisterPolychromeDevice();
    virtual void DeletePolychromeDevice();
    virtual void FinishSerialDevices();

    CCRIRGBFilterwheel* GetRGBFilter() const { return itsRGBFilter; }
    CCRIPolychromeDevice* GetTunableFilter() const { return itsTunableFilter; }

private:
    CCRIRGBFilterwheel* itsRGBFilter = nullptr;
    CCRIPolychromeDevice* itsTunableFilter = nullptr;
};

extern CCRI* gModule;
extern short gRB;
