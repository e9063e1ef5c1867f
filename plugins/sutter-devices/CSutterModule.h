#pragma once

// The sutter-devices module: a Lambda 10 controller's two filter wheels and two shutters on one line and a DG-4's
// filter selector on another. It makes them when the filter manager invites its devices, hands each over, lets them
// go off their lines when the serial server stops and deletes them when the manager says so. Its preferences hold
// the two wheels' speeds and whether the Lambda 10 commands are preceded by 0xEE, in one 88-byte big-endian record;
// an older record of 4 bytes holds the speeds alone.

#include "automation/CAutoModule.h"

#include <array>

class CSutterDG4Filterwheel;
class CSutterFilterwheel;
class CSutterShutter;

class CSutterModule : public CAutoModule {
public:
    enum : Size { kPrefsSize = 88, kSpeedsOnlySize = 4 };

    struct Prefs {
        UInt16 speedA = 2;
        UInt16 speedB = 2;
        UInt32 prefixSetting = 0;
    };

    explicit CSutterModule(CPlugIn* plugIn);
    ~CSutterModule() override;

    short DispatchPlugMessage(short message, void* data) override;
    Handle InitPrefs() override;
    void EnterPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void ExitPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void PrefsUpdated(Handle prefs) override;

    virtual void RegisterFilterDevices();
    virtual void RegisterShutterDevices();
    virtual void DeleteFilterShutterDevices();
    virtual void FinishSerialDevices();

    // The record's fields; a 4-byte record gives the prefix setting 0.
    static Prefs ReadPrefs(Handle record);
    // Writes the fields into a record of 88 bytes (a 4-byte one gets the speeds alone).
    static void WritePrefs(const Prefs& prefs, Handle record);

    CSutterFilterwheel* GetWheel(size_t index) const { return itsWheels.at(index); }
    CSutterShutter* GetShutter(size_t index) const { return itsShutters.at(index); }
    CSutterDG4Filterwheel* GetDG4() const { return itsDG4[0]; }

private:
    // Sets a device up on its line; a failure is logged and passed on when asked.
    void SetUp(class CFilterwheel& device, bool passOn);

    std::array<CSutterFilterwheel*, 2> itsWheels {};
    std::array<CSutterDG4Filterwheel*, 1> itsDG4 {};
    std::array<CSutterShutter*, 2> itsShutters {};
};

extern CSutterModule* gModule;
extern short gRB;
