#pragma once

// A diaphragm of a Leica CTR stand (unit 83 or 84), offered to the filter manager as an aperture in percent of its
// range: the stand sets and reports it in its own units between a smallest and a largest value, to which a set
// value is held.

#include "shared/devices/CFilterwheel.h"

class CLeicaCTRAperture : public CFilterwheel {
public:
    enum : UInt32 { kPollInterval = 30 };
    enum : long { kPercent = 100 };

    CLeicaCTRAperture(long unitBase, const CBetterString& name);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    void SetAperture(short opening, long mode) override;
    short GetAperture() override;
    bool GetDeviceBusy() override;

    // Asks the value: mode 1 waits (priority 150), 0 posts (priority 100).
    virtual void UpdateApertureValues(long mode);
    // Reads the smallest and largest values; a largest of 0 is refused and the range of percent kept.
    virtual void UpdatePositionCount();

    // The stand's value of an opening in percent, held to the range.
    long ValueOf(short percent) const;
    long GetSmallest() const { return itsSmallest; }
    long GetLargest() const { return itsLargest; }

protected:
    // The queries of the largest and the smallest value, and the probe.
    virtual long LargestQuery() const { return itsUnitBase + 29; }
    virtual long SmallestQuery() const { return itsUnitBase + 30; }
    virtual long ProbeQuery() const { return itsUnitBase + 1; }
    // Whether the unit's range is fixed (the CTR field diaphragm on unit 83): 0 to 97, not asked.
    virtual bool FixedRange() const;

    long itsUnitBase;
    long itsCurrentValue = 0;
    UInt32 itsNextPoll = 0;
    long itsSmallest = 0;
    long itsLargest = 0;
};
