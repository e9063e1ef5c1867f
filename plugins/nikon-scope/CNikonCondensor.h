#pragma once

// The E1000's condenser turret (three places): moved with CD and the place, read with CAR. A move is stored and
// broadcast once the stand has taken it.

#include "CNikonE1000Part.h"

class CNikonCondensor : public CNikonE1000Part {
public:
    enum : SInt32 { kPollID = 'NIKT', kSetID = 'NIKW' };

    CNikonCondensor();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    void UpdateState(long type) override;

private:
    SInt16 itsPosition = 0;
};
