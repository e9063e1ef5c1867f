#pragma once

// The one base of the light-path devices: motorised filter wheels, shutters and apertures (iris diaphragms), of a
// kind fixed when made. Device plug-ins derive their drivers from it, make them when the filter-wheel manager
// invites them (12700), hand each one to it (12702) and delete them when it says so (12701); the manager, its
// generic slots, states, preferences and tasks use a device only through the operations below. The device
// belongs to its plug-in; the manager keeps a pointer. Positions are numbered from 1; 0 means none is known.
// Changes carry the posting mode of the serial command behind them: 0 queue and return, 1 wait until done, 2
// stop the running command and go first.

#include "shared/devices/CSerialDevice.h"

typedef OSType FWDeviceType;
enum : FWDeviceType { kFilterWheelDevice = 'fwhl', kShutterDevice = 'shtr', kApertureDevice = 'aper' };

enum ShutterState : SInt32 { kShutterClosed = 0, kShutterOpen = 1 };

// What a derived device broadcasts to its dependants: a new position or opening (data: the 16-bit value), a
// shutter opened or closed, an aperture's range changed.
enum : long {
    kFilterPositionChanged = 'fw01',
    kShutterSetOpen = 'fw02',
    kShutterSetClosed = 'fw03',
    kApertureChanged = 'fw04',
    kApertureRangeChanged = 'fw05'
};

// The filter-wheel manager's plug-in messages: register all (broadcast when it starts), delete all (broadcast at
// quit), register one (data: the device).
enum : short { kFilterMsgRegisterAll = 12700, kFilterMsgDeleteAll = 12701, kFilterMsgRegister = 12702 };

class CFilterwheel : public CSerialDevice {
public:
    explicit CFilterwheel(FWDeviceType type);
    ~CFilterwheel() override;
    CFilterwheel(const CFilterwheel&) = delete;
    CFilterwheel& operator=(const CFilterwheel&) = delete;

    virtual void GetName(unsigned char* name);
    virtual void SetName(const unsigned char* name);
    virtual UInt32 GetID();
    virtual void SetID(unsigned long id);
    virtual FWDeviceType GetDeviceType();
    virtual void Idle();
    virtual void HomeFilterPosition();
    virtual void SetFilterPosition(short position, long mode);
    virtual short GetFilterPosition();
    virtual bool GetDeviceBusy();
    virtual void SetShutterState(ShutterState state, long mode);
    virtual ShutterState GetShutterState();
    virtual void SetAperture(short opening, long mode);
    virtual short GetAperture();
    virtual short GetMinAperture();
    virtual short GetMaxAperture();
    virtual short GetApertureRange();
    // The opening followed by "%".
    virtual void GetApertureDisplayValue(CBetterString& text);
    // A wheel's positions; an aperture's largest opening.
    virtual short GetElementCount();
    // Hands the device to the filter-wheel manager: 0 when it took the device or is not loaded, else its error.
    virtual short RegisterFilterWheel();
    virtual void SetDeviceRefCon(long refCon);
    virtual long GetDeviceRefCon();
    virtual void SetUserName(const unsigned char* name);
    virtual void GetUserName(unsigned char* name);
    // A wheel is present once it also knows its position: one that never answered knows none (0) and could go to
    // none.
    bool IsPresent() override;

    // The device's name as a string.
    void GetName(CBetterString& name);

    // A shutter that follows capture: opened when it starts, closed when it ends. Set by the manager.
    Boolean itsSyncWithCapture = false;

protected:
    FWDeviceType itsDeviceType;
    UInt32 itsID;
    SInt16 itsElementCount = 1;
    long itsRefCon = 0;
    Str255 itsName = { 0 };
    Str255 itsUserName = { 0 };
};
