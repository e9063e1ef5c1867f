/*
 * Makes light level states for one control, whose id is narrowed from long to short for the state.
 */
#include "MDCamLightLevelStateStrategy.h"

#include "MDCamLightLevelState.h"

MDCamLightLevelStateStrategy::MDCamLightLevelStateStrategy(const CBetterString& strategyName, long control)
    : controlId(control)
{
    SetName(strategyName);
    _TCLForceReferenceMDCamLightLevelState();
}

MState* MDCamLightLevelStateStrategy::MakeState()
{
    return new MDCamLightLevelState(name, short(controlId));
}
