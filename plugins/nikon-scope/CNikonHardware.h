#pragma once

// The nikon-scope module: the Nikon E1000 and TE2000 stands, one device set each (the E1000's first), to which it
// forwards every manager and serial-server message and its idle time. Which stand a port reaches is decided by
// the serial server's assignment of ports to the two sets' signatures. Its preference record (130 bytes) holds
// in byte 0 whether the TE2000 also drives up to three Uniblitz shutters through the stand.

#include "automation/CAutoModule.h"

#include <memory>
#include <vector>

class MMicroscopeDeviceSet;

class CNikonHardware : public CAutoModule {
public:
    enum : Size { kPrefsSize = 130 };

    explicit CNikonHardware(CPlugIn* plugIn);
    ~CNikonHardware() override;

    short DispatchPlugMessage(short message, void* data) override;
    void Idle() override;
    Handle InitPrefs() override;
    void EnterPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void ExitPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void PrefsUpdated(Handle prefs) override;

    MMicroscopeDeviceSet* GetSet(size_t n) const { return itsSets.at(n).get(); }

    // Whether the filter manager has asked for registrations (12700).
    static inline bool sFilterModuleReady = false;

private:
    template <class Operation> void ForEachSet(Operation operation);

    std::vector<std::unique_ptr<MMicroscopeDeviceSet>> itsSets;
};

extern CNikonHardware* gModule;
extern short gRB;
// The base interval in ticks at which devices poll their state.
extern short gPollTicks;
