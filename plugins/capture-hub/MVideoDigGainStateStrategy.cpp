/*
 * Makes MVideoDigGainState objects under the strategy's name and hands control 9 to the base
 * class, whose validity check asks about that control.
 */
#include "MVideoDigGainStateStrategy.h"

#include "MVideoDigGainState.h"

namespace {

enum : long { kDigitalGain = 9 };

} // namespace

MVideoDigGainStateStrategy::MVideoDigGainStateStrategy(const CBetterString& strategyName)
    : MVideoStateStrategy(kDigitalGain, strategyName, CBetterString())
{
    _TCLForceReferenceMVideoDigGainState();
}

MState* MVideoDigGainStateStrategy::MakeState()
{
    return new MVideoDigGainState(name);
}
