/*
 * Makes the sensitivity's saved state for whichever control the strategy holds at that moment,
 * narrowed from long to short.
 */
#include "MDCamSensitivityStateStrategy.h"

#include "MDCamSensitivityState.h"

MDCamSensitivityStateStrategy::MDCamSensitivityStateStrategy(const CBetterString& strategyName, long control)
    : controlId(control)
{
    SetName(strategyName);
    _TCLForceReferenceMDCamSensitivityState();
}

MState* MDCamSensitivityStateStrategy::MakeState()
{
    return new MDCamSensitivityState(name, short(controlId));
}
