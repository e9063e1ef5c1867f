#pragma once

// An aperture of an older Olympus stand, by slot: the field stops (1 transmitted, 2 reflected) and aperture stops
// (3, 4), moved to an opening, and the neutral-density filters (5, 6), stepped up or down, whose value v stands for
// the transmission 1/2^(13 - v). The usable range of each depends on the objective and is kept per objective in
// the record 'OMap' gRB + slot: eight minimums, then eight maximums, big-endian 16-bit, then 40 zero bytes.

#include "shared/devices/CFilterwheel.h"

class COlympusAperture : public CFilterwheel {
public:
    enum : SInt32 { kQueryID = 7, kSetID = 8 };
    enum : short { kObjectives = 8, kLargestMaximum = 999, kDensitySteps = 13 };
    enum : Size { kRangeRecordSize = 72 };

    explicit COlympusAperture(SInt32 slot);

    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    bool GetDeviceBusy() override;
    void SetAperture(short opening, long mode) override;
    short GetAperture() override;
    short GetMinAperture() override;
    short GetMaxAperture() override;
    void GetApertureDisplayValue(CBetterString& text) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void SetApertureMax(long type);
    virtual void SetApertureMin(long type);
    virtual void UpdateApertureValues(long type);
    // Takes the range of the objective at that position (1 to 8) from the record, measured first when there is
    // none; other positions are ignored.
    virtual void UpdateApertureRanges(long objective);
    // Measures the range of the objective at that position (1 to 8) and stores it; other positions are ignored.
    virtual void FindApertureRanges(long objective);

    bool IsDensityFilter() const { return itsSlot >= 5; }

private:
    void PostCommand(const CBetterString& text, long type, SInt32 id, SInt32 timeout);
    void MoveToEnd(const char* end, long type);
    void StepDensityTo(short target);
    void TakeValue(short value);
    // The value told by a query's result; -1 when it holds none.
    long ValueOf(const CBetterString& result) const;

    CBetterString itsUnit;
    CBetterString itsSide;
    SInt32 itsValue = 0;
    SInt32 itsSlot;
    SInt32 itsMinimum = 0;
    SInt32 itsMaximum = 100;
};
