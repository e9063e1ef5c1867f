/*
 * Makes binning states that carry the strategy's own name, and counts them as valid as soon as one
 * of the controls 17, 18 and 19 is shown.
 */
#include "MVideoBinStateStrategy.h"

#include "MVideoBinState.h"
#include "MVideoStateStrategy.h"

MVideoBinStateStrategy::MVideoBinStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
    _TCLForceReferenceMVideoBinState();
}

MState* MVideoBinStateStrategy::MakeState()
{
    return new MVideoBinState(name);
}

bool MVideoBinStateStrategy::IsStateValidInContext() const
{
    for (long id : { 17, 18, 19 }) {
        if (MVideoStateStrategy::ControlShown(id))
            return true;
    }
    return false;
}
