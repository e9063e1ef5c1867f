#pragma once

// What the filter-wheel manager keeps for each of its device lists: one per real filter wheel (the filter in each
// of the wheel's positions, and the position it shows), one of all shutters and one of all apertures. It has no
// window of its own yet: the manager's builds, its device preferences and its change codes go through it, and the
// docked palette that shows it takes its place without changing them.

#include "COpticalFilter.h"
#include "CFilterwheel.h"
#include "foundation/CBetterString.h"
#include "foundation/CPtrArray.h"

class CFilterwheelPalette {
public:
    enum : short { kErrWrongDeviceKind = 12706 };

    explicit CFilterwheelPalette(FWDeviceType type);
    virtual ~CFilterwheelPalette();
    CFilterwheelPalette(const CFilterwheelPalette&) = delete;
    CFilterwheelPalette& operator=(const CFilterwheelPalette&) = delete;

    FWDeviceType GetDeviceType() const { return itsDeviceType; }
    void SetPaletteTitle(const CBetterString& title) { itsTitle = title; }
    const CBetterString& GetPaletteTitle() const { return itsTitle; }
    unsigned long GetSignature() const { return itsSignature; }
    // Sets the signature; a wheel palette takes the wheel with that id: one filter of the first kind per
    // position, named positionName, the wheel's name as its title and its position as the current one.
    virtual void SetSignature(unsigned long signature, const CBetterString& positionName);
    virtual void SetDeviceID(long index) { itsDeviceIndex = index; }
    virtual long GetDeviceID() const { return itsDeviceIndex; }
    // The position shown; ignored outside 1 to the number of filters.
    virtual void UpdateIndicatedPosition(short position);
    short GetIndicatedPosition() const { return itsIndicated; }
    // A device of another kind raises 12706; a device already listed is listed once.
    virtual void AddShutter(CFilterwheel* device);
    virtual void AddAperture(CFilterwheel* device);
    // Wheel palettes: one filter per position. Null for the others.
    CPtrArray<COpticalFilter>* GetFilterList() { return itsFilters; }
    // Shutter and aperture palettes: the devices shown. Null until the first is added.
    CPtrArray<CFilterwheel>* GetDeviceList() { return itsDevices; }

private:
    void AddDevice(CFilterwheel* device, FWDeviceType type);

    FWDeviceType itsDeviceType;
    unsigned long itsSignature = 0;
    long itsDeviceIndex = 0;
    short itsIndicated = 0;
    CBetterString itsTitle;
    CPtrArray<COpticalFilter>* itsFilters = nullptr;
    CPtrArray<CFilterwheel>* itsDevices = nullptr;
};
