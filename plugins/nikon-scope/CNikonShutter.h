#pragma once

// The E1000's epi-fluorescence shutter: opened with T3ESD1, closed with T3ESD0, read with T3ESA (any value but 0
// is open). A set is followed by a read of the state.

#include "CNikonE1000Part.h"

class CNikonShutter : public CNikonE1000Part {
public:
    static constexpr SInt32 kPollID = CNikonCommand::ID(0x93);
    static constexpr SInt32 kSetID = CNikonCommand::ID(0x91);

    CNikonShutter();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;
    void UpdateState(long type) override;
};
