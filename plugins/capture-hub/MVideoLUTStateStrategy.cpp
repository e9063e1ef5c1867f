/*
 * Makes MVideoLUTState objects under the strategy's own name, a newly allocated one for each call.
 */
#include "MVideoLUTStateStrategy.h"

#include "MVideoLUTState.h"

MVideoLUTStateStrategy::MVideoLUTStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
    _TCLForceReferenceMVideoLUTState();
}

MState* MVideoLUTStateStrategy::MakeState()
{
    return new MVideoLUTState(name);
}
