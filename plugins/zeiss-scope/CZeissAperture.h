#pragma once

// A motorised diaphragm of a classic Zeiss stand (component c of the "HPCs" family), set in steps. Its openings
// are kept from 0 and sent and read from 1; the largest is the stand's maximum less one.

#include "shared/devices/CFilterwheel.h"

class CZeissAperture : public CFilterwheel {
public:
    enum : SInt32 { kValueID = 12 };
    enum : UInt32 { kPollTicks = 120 };
    enum : long { kSettleMilliseconds = 10000 };

    CZeissAperture(long component, int index);

    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    void SetAperture(short opening, long type) override;
    short GetAperture() override;
    void GetApertureDisplayValue(CBetterString& text) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void UpdateMaxPosition();
    virtual void UpdateApertureValues();

private:
    long itsComponent;
    long itsAperture = 0;
    UInt32 itsLastPoll = 0;
    Boolean itsPollPending = false;
    Boolean itsSettled = true;
};
