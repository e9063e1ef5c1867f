#pragma once

// The E1000's filter-block turret (five places): moved with T3EFD and the place, read with T3EFA. The position
// changes only when a read shows it, so a move is followed by one.

#include "CNikonE1000Part.h"

class CNikonFilterBlocks : public CNikonE1000Part {
public:
    static constexpr SInt32 kPollID = CNikonCommand::ID(0x8E);
    static constexpr SInt32 kSetID = CNikonCommand::ID(0x8D);

    CNikonFilterBlocks();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    void UpdateState(long type) override;

private:
    SInt16 itsPosition = 0;
};
