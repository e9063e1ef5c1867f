#pragma once

// A filter wheel, shutter or aperture of the device library, as the acquisition manager drives it. The
// filter-wheel manager owns its devices and lists them (generic devices first, then the real ones); users only
// hold pointers. Positions are 1-based; mode 1 returns only when the move is done.

#include "foundation/CBetterString.h"
#include "toolbox/base/MacTypes.h"

enum : OSType { kFilterWheelDevice = 'fwhl', kShutterDevice = 'shtr', kApertureDevice = 'aper' };

class CFilterwheel {
public:
    virtual ~CFilterwheel() = default;
    // kFilterWheelDevice, kShutterDevice or kApertureDevice.
    virtual OSType GetDeviceType() const = 0;
    // The device's own four-character identifier, by which settings find it again.
    virtual OSType GetID() const = 0;
    virtual void GetName(CBetterString& name) const = 0;
    // The number of positions.
    virtual long GetElementCount() const = 0;
    virtual void SetFilterPosition(short position, long mode) = 0;
};
