/*
 * Makes look-up table states, each a new MVideoCEState with the strategy's own name.
 */
#include "MVideoCEStateStrategy.h"

#include "MVideoCEState.h"

MVideoCEStateStrategy::MVideoCEStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
    _TCLForceReferenceMVideoCEState();
}

MState* MVideoCEStateStrategy::MakeState()
{
    return new MVideoCEState(name);
}
