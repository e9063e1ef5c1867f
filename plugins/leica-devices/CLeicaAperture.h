#pragma once

// A diaphragm of an older Leica stand: unit 64 (diaphragm 1, 90 steps) or unit 65 (diaphragm 2, 97 steps). It
// keeps the value last set or reported, and tells the manager of every completed setting.

#include "CLeicaFilterDevice.h"

class CLeicaAperture : public CLeicaFilterDevice {
public:
    explicit CLeicaAperture(int index);

    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void SetAperture(short value, long type) override;
    short GetAperture() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void UpdateApertureValues(long type);

protected:
    void PollState(long type) override { UpdateApertureValues(type); }

private:
    long Unit() const { return itsIndex == 1 ? 64000 : 65000; }

    short itsValue = 0;
};
