#pragma once

// The base of every motorised microscope stand: lamp, objective nosepiece, light path, the stand's own controls
// and automatic lowering. Device plug-ins derive their stands from it, make them when the microscope manager
// invites them (8000), hand each to it (8002) and delete them when it says so (8001). A derived driver sets the
// id, name, objective count and capability mask, commands the stand in the setters (still broadcasting), and polls
// it in UpdateStatus. The trailing flag of a setter tells a driver whether to wait for the hardware.

#include "shared/devices/CSerialDevice.h"

class CMiniMBarPane;
class CStringTable;

// What the stand has; the manager's palette shows a control only for a bit that is set.
enum : UInt32 {
    kMicroscopeHasLamp = 0x01,
    kMicroscopeHasNosepiece = 0x02,
    kMicroscopeHasManualSwitch = 0x04,
    kMicroscopeHasAutoLowering = 0x08,
    kMicroscopeHasLightPaths = 0x10,
    kMicroscopeHasCodedNosepiece = 0x20
};

// What the setters broadcast: the objective position (data: 32-bit), the lamp voltage (data: double), the manual
// controls and the automatic lowering (data: the 8-bit flag). A driver announces a new objective count (data:
// 16-bit), changed capabilities and a new light path (no data).
enum : long {
    kObjectiveChanged = 'MIC0',
    kLampChanged = 'MIC1',
    kManualControlsChanged = 'MIC2',
    kAutoLoweringChanged = 'MIC3',
    kObjectiveCountChanged = 'MIC4',
    kCapabilitiesChanged = 'MIC5',
    kLightPathChanged = 'MIC6'
};

class CMicroscope : public CSerialDevice {
public:
    enum : short { kNosepiecePlaces = 12 };

    CMicroscope();
    ~CMicroscope() override;

    // Hands the stand to the microscope manager: its answer, or 0 when none is loaded.
    virtual short RegisterMicroscope();
    // Asks for the stand's state at most every 121 ticks and not while the queue is crowded; never fails.
    virtual void Idle();
    virtual void UpdateStatus();
    virtual void SetLampVolts(double volts, unsigned char wait);
    virtual double GetLampVolts();
    virtual double GetLampMaxVolts();
    virtual double GetPhotoVolts();
    virtual bool ManualControlsEnabled();
    virtual void SetManualControlsEnable(unsigned char on);
    virtual void SetAutoLowering(unsigned char on, unsigned char wait);
    virtual bool AutoLoweringEnabled();
    virtual long GetObjCount();
    virtual long GetObjPosition();
    virtual void SetObjPosition(long position, unsigned char wait);
    virtual void GetLightPathList(CStringTable& paths);
    virtual void SetLightPath(long path);
    virtual long GetLightPath();
    // The objective fitted at a nosepiece place 1-12, as the manager's objective-type number; other places are
    // ignored (and answer 0).
    virtual void SetObjectiveType(long place, long type);
    virtual long GetObjectiveType(long place);
    virtual void AddCustomMenu(CMiniMBarPane* menuBar);
    virtual void UpdateCustomMenu(CMiniMBarPane* menuBar);
    virtual void DoMenuCommand(long command);
    virtual void RemoveCustomMenu(CMiniMBarPane* menuBar);

    UInt32 GetID() const { return itsID; }
    const CBetterString& GetName() const { return itsName; }
    UInt32 GetCapabilities() const { return itsCapabilities; }

protected:
    UInt32 itsID = 'NONE';
    double itsLampVolts = 0.0;
    SInt32 itsObjPosition = 1;
    SInt32 itsObjCount = 6;
    Boolean itsAutoLowering = true;
    SInt32 itsLightPath = 1;
    Boolean itsManualControls = true;
    CBetterString itsName;
    UInt32 itsLastIdleTime = 0;
    SInt16 itsObjectiveTypes[kNosepiecePlaces];
    UInt32 itsCapabilities = 0xFFFFFFFF;
};
