#pragma once

// The leica-devices module ('LEIC'): the older motorised Leica stands on one serial line. It owns every device
// object of the plug-in: the focus drive, up to two filter wheels, shutters and diaphragms, the microscope stand
// and the XY stage, made when the device managers invite them and deleted when they say so. Its status checker
// tells whether the stand answers; at the stand's first coming online the module reads the stand type, logs its
// versions and refreshes the microscope, and at every coming online it offers the filter devices the filter
// manager asked for. Its one preference: whether the focus drive may move at a constant speed.

#include "automation/CAutoModule.h"

#include <array>

class CLeicaAperture;
class CLeicaFDrive;
class CLeicaFilterwheel;
class CLeicaMicroscope;
class CLeicaShutter;
class CLeicaStatusChecker;
class CLeicaXYStage;
class CSerialDevice;

class CLeicaHardware : public CAutoModule {
public:
    enum : short { kLogInfo = 1024, kLogWarning = 256, kLogError = 512 };
    enum : Size { kPrefsSize = 130 };
    enum : short { kFailedDeviceLine = 1 };

    explicit CLeicaHardware(CPlugIn* plugIn);
    // Releases what the device managers have not: any device still held, and the checker.
    ~CLeicaHardware() override;

    void AppStartingUp() override;
    short DispatchPlugMessage(short message, void* data) override;
    void Idle() override;
    Handle InitPrefs() override;
    void EnterPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void ExitPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void PrefsUpdated(Handle prefs) override;

    virtual void RegisterFocusDevices();
    virtual void DeleteFocusDevices();
    virtual void RegisterFilterDevices();
    virtual void DeleteFilterDevices();
    virtual void RegisterMicroscopes();
    virtual void DeleteMicroscopes();
    virtual void RegisterStageDevices();
    virtual void DeleteStageDevices();
    virtual void FinishSerialDevices();

    // The stand type the checker read at the stand's first coming online (CLeicaStatusChecker's kinds).
    long GetStandType() const { return itsStandType; }

    CLeicaStatusChecker* GetStatusChecker() const { return itsChecker; }
    CLeicaFDrive* GetFocusDrive() const { return itsFocusDrive; }
    CLeicaFilterwheel* GetFilterwheel(int index) const { return itsWheels.at(size_t(index - 1)); }
    CLeicaShutter* GetShutter(int index) const { return itsShutters.at(size_t(index - 1)); }
    CLeicaAperture* GetAperture(int index) const { return itsApertures.at(size_t(index - 1)); }
    CLeicaMicroscope* GetMicroscope() const { return itsMicroscope; }
    CLeicaXYStage* GetXYStage() const { return itsStage; }

private:
    void MakeStatusChecker();
    void StandCameOnline();
    void LogDeviceFailure();
    // Sets a device up; a failure is logged and answers false.
    bool SetUp(CSerialDevice& device);
    // Sets a filter device made into its slot up and probes it: one that answers goes to the filter manager, one
    // that does not is deleted silently, one whose set-up fails is logged and deleted.
    template <class Device> void Probe(Device*& slot, int index, Boolean& asked, bool askAgain);
    // The filter devices still missing, made and asked for; those asked for in this online spell only when askAgain.
    void OfferFilterDevices(bool askAgain);

    CLeicaStatusChecker* itsChecker = nullptr;
    CLeicaFDrive* itsFocusDrive = nullptr;
    std::array<CLeicaFilterwheel*, 2> itsWheels {};
    std::array<CLeicaShutter*, 2> itsShutters {};
    std::array<CLeicaAperture*, 2> itsApertures {};
    CLeicaMicroscope* itsMicroscope = nullptr;
    CLeicaXYStage* itsStage = nullptr;
    Boolean itsFiltersAsked = false;
    Boolean itsLastOnline = false;
    // The filter slots (wheels, shutters, apertures) asked for while the stand was online.
    std::array<Boolean, 6> itsAsked {};
    Boolean itsStandInitialised = false;
    long itsStandType = 0;
};

extern CLeicaHardware* gModule;
extern short gRB;
