#pragma once

// One of the E1000's three motorised apertures: index 0 the A aperture, 1 the F, 2 the N (the letters of their
// commands). Set with AMC, FMC or NMC and the opening in hexadecimal, read with AMR, FMR or NMR; a read of 0 is
// ignored. Openings run from 26 to the element count (128, 202, 179).

#include "CNikonE1000Part.h"

class CNikonAperture : public CNikonE1000Part {
public:
    enum : short { kMinAperture = 26 };

    explicit CNikonAperture(short index);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SetAperture(short opening, long mode) override;
    short GetAperture() override;
    short GetMinAperture() override;
    void GetApertureDisplayValue(CBetterString& text) override;
    void UpdateState(long type) override;

protected:
    bool PollsAtStart() override { return false; }

private:
    static bool IsPollID(SInt32 id);

    SInt16 itsIndex;
    SInt16 itsValue = 0;
};
