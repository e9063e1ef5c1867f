#pragma once

// The DG-4's filter selector: sixteen positions, each chosen by its index byte after the prefix 0xEE. Its
// position changes once the DG-4 has answered; a failed move leaves it. Set up, it moves to position 1 without
// waiting.

#include "shared/devices/CFilterwheel.h"

class CSutterDG4Filterwheel : public CFilterwheel {
public:
    enum : short { kPositions = 16 };
    enum : SInt32 { kTimeout = 60, kSetUpID = 1 };

    explicit CSutterDG4Filterwheel(short index);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;

private:
    SInt16 itsPosition = 0;
};
