#pragma once

// The E1000's macro slider, used as a shutter: opened with ML1, closed with ML2, read with MLR (only 1 is open).

#include "CNikonE1000Part.h"

class CNikonMacroSlider : public CNikonE1000Part {
public:
    enum : SInt32 { kPollID = 'NIKf', kSetID = 'NIKd' };

    CNikonMacroSlider();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;
    void UpdateState(long type) override;
};
