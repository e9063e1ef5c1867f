#pragma once

// The zeiss-scope module ('ZEIS'): the classic Zeiss stands on one serial line and the AxioImager on a line of its
// own ('ZAxI'). It owns every device object of the plug-in: the focus drive, the microscope stand, the XY stage, and
// the filter wheels, shutters and apertures the detected stand type offers, made when the device managers invite them
// and deleted when they say so. A status checker for each kind of stand tells whether it answers; when it comes online
// the module logs its versions, registers the filter devices the filter manager asked for and refreshes the other
// devices. It keeps two focus switches as its preferences and offers one task, the AttoArc 2 lamp intensity.

#include "automation/CAutoModule.h"

#include <array>

class CAxiovertShutter;
class CZeissAperture;
class CZeissFDrive;
class CZeissFilterwheel;
class CZeissMicroscope;
class CZeissShutter;
class CZeissStatusChecker;
class CZeissXYStage;
class CZeissAxioImagerStatusChecker;
class MZeissAxioImagerFocusDrive;
class MZeissAxioImagerChanger;
class MZeissAxioImagerMicroscope;
class CMicroscope;
class CSerialDevice;

class CZeissHardware : public CAutoModule {
public:
    enum : short { kLogInfo = 1024, kLogWarning = 256, kLogError = 512 };
    enum : long { kUnknownStand = 1, kAxioskopStand = 4, kAxioImagerStand = 8 };
    enum : int { ZEISS_WHEELS = 30 };
    enum : long { kLampTask = 1 };
    enum : Size { kPrefsSize = 98 };
    enum : short { kFailedDeviceLine = 1 };

    explicit CZeissHardware(CPlugIn* plugIn);
    // Releases what the device managers have not: the checker, and any device still held.
    ~CZeissHardware() override;

    short DispatchPlugMessage(short message, void* data) override;
    void Idle() override;
    Handle InitPrefs() override;
    void EnterPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void ExitPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void PrefsUpdated(Handle prefs) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual CZeissFilterwheel** GetWheels();
    virtual bool GetOnline();
    virtual void RegisterFocusDevices();
    virtual void DeleteFocusDevices();
    virtual void RegisterFilterDevices();
    virtual void RegisterAxioplanFilters();
    virtual void RegisterAxioplan2ieFilters();
    virtual void RegisterAxioplanShutters();
    virtual void RegisterAxiovertShutters();
    virtual void RegisterApertures();
    virtual void RegisterFilter(int code, int index);
    virtual void RegisterAperture(int code, int index);
    virtual void RegisterShutter(int code, int index);
    virtual void RegisterAxiovertShutter(int index);
    virtual void RegisterCANShutter();
    virtual void RegisterAxioImagerFiltersAndShutters();
    virtual void DeleteFilterDevices();
    virtual void RegisterMicroscopes();
    virtual void DeleteMicroscopes();
    virtual void FinishSerialDevices();

    void MakeStatusChecker();
    long GetMicroscopeType();
    bool AxioImagerOnline() const;

    CZeissStatusChecker* GetStatusChecker() const { return itsChecker; }
    CZeissAxioImagerStatusChecker* GetAxioImagerChecker() const { return itsAxioChecker; }
    CZeissFDrive* GetFocusDrive() const { return itsFocusDrive; }
    MZeissAxioImagerFocusDrive* GetAxioImagerFocusDrive() const { return itsAxioFocusDrive; }
    CZeissMicroscope* GetMicroscope() const { return itsMicroscope; }
    MZeissAxioImagerMicroscope* GetAxioImagerMicroscope() const { return itsAxioMicroscope; }
    CZeissXYStage* GetXYStage() const { return itsStage; }
    CZeissShutter* GetShutter(int index) const { return itsShutters.at(size_t(index)); }
    CAxiovertShutter* GetAxiovertShutter(int index) const { return itsAxiovertShutters.at(size_t(index)); }
    CZeissAperture* GetAperture(int index) const { return itsApertures.at(size_t(index)); }
    CZeissShutter* GetCANShutter() const { return itsCANShutter; }
    // The AxioImager's fluorescence and transmitted-light shutters, reflector turret, virtual wheels and condenser.
    MZeissAxioImagerChanger* GetAxioImagerChanger(int index) const { return itsAxioChangers.at(size_t(index)); }
    bool FiltersRegistered() const { return itsFiltersRegistered; }

private:
    // Probes a filter device made into its slot and hands it to the filter manager; one that does not answer is
    // deleted silently, one whose set-up fails is logged and deleted.
    template <class Device> void Probe(Device*& slot, Device* device);
    // Writes the failure being handled to the session log as a device that could not be set up, unless the user has
    // given the device no port.
    void LogDeviceFailure(CSerialDevice& device);
    // Runs a step of the device's set-up: false, the failure logged, when it fails.
    template <class Step> bool Attempt(CSerialDevice& device, Step step);
    // Sets a focus drive made into its slot up and offers it; one whose set-up fails is logged and deleted. One that
    // the focus manager fails to take is logged and kept: the manager may hold it already.
    template <class Drive> bool SetUpFocusDrive(Drive*& slot);
    // Sets a microscope up and offers it; one whose set-up fails is logged and offered all the same.
    void SetUpMicroscope(CMicroscope& microscope);
    // Polls a status checker; when it has come online since the last poll, the module does what follows.
    template <class Checker> void Poll(Checker* checker, Boolean& lastSeen, void (CZeissHardware::*cameOnline)());
    void StandCameOnline();
    // The classic stand's stage, made and handed to the stage manager unless the AxioImager is online; one whose
    // set-up fails is logged and stays offered.
    void RegisterStages();
    void DeleteStages();
    void AxioImagerCameOnline();

    std::array<CZeissFilterwheel*, ZEISS_WHEELS + 1> itsWheels {};
    std::array<CZeissShutter*, 5> itsShutters {};
    std::array<CAxiovertShutter*, 3> itsAxiovertShutters {};
    std::array<CZeissAperture*, 6> itsApertures {};
    CZeissShutter* itsCANShutter = nullptr;
    std::array<MZeissAxioImagerChanger*, 6> itsAxioChangers {};
    CZeissFDrive* itsFocusDrive = nullptr;
    MZeissAxioImagerFocusDrive* itsAxioFocusDrive = nullptr;
    CZeissMicroscope* itsMicroscope = nullptr;
    MZeissAxioImagerMicroscope* itsAxioMicroscope = nullptr;
    CZeissXYStage* itsStage = nullptr;
    CZeissStatusChecker* itsChecker = nullptr;
    CZeissAxioImagerStatusChecker* itsAxioChecker = nullptr;
    Boolean itsClassicOnline = false;
    Boolean itsAxioOnline = false;
    Boolean itsFiltersAsked = false;
    Boolean itsFiltersRegistered = false;
};

extern CZeissHardware* gModule;
extern short gRB;
