#pragma once

// The FIM setting of the older Leica stands (DMRXA2, DMIRE2, DMRA2, DMLFSA, DMLA100) as a wheel of five positions:
// the stand's settings 5 to 9 (unit 95), read for the current position of the fluorescence turret.

#include "CLeicaCTRFilterwheel.h"

class CLeicaFIMFilterwheel : public CLeicaCTRFilterwheel {
public:
    enum : SInt32 { kTurretID = 78023, kSettingID = 78034, kSetID = 78033 };
    enum : short { kSettingOffset = 4, kPositions = 5 };

    using CLeicaCTRFilterwheel::CLeicaCTRFilterwheel;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void SetFilterPosition(short position, long mode) override;
    void UpdateFilterPos(long mode) override;
    void UpdatePositionCount() override;
    // The fluorescence turret's position, waited for.
    virtual long GetFluoFilterPos();

    // Whether the stand's model text names one of the older stands with a FIM.
    static bool HasFIM(const CBetterString& model);
};
