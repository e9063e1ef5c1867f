/*
 * Makes contrast states that bear the strategy's name and start out as off.
 */
#include "MDCamAutoContrastStateStrategy.h"

#include "MDCamAutoContrastState.h"

MDCamAutoContrastStateStrategy::MDCamAutoContrastStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
}

MState* MDCamAutoContrastStateStrategy::MakeState()
{
    return new MDCamAutoContrastState(name);
}
