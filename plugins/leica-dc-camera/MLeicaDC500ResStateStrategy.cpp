/*
 * Makes DC500 states under the strategy's own name, valid while a DC500 grabber is current; the
 * constructor's reference keeps their class information linked in.
 */
#include "MLeicaDC500ResStateStrategy.h"

#include "CLeicaDC500FrameGrabber.h"
#include "MLeicaDC500ResState.h"

MLeicaDC500ResStateStrategy::MLeicaDC500ResStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
    _TCLForceReferenceMLeicaDC500ResState();
}

MState* MLeicaDC500ResStateStrategy::MakeState()
{
    return new MLeicaDC500ResState(name);
}

bool MLeicaDC500ResStateStrategy::IsStateValidInContext() const
{
    return dynamic_cast<CLeicaDC500FrameGrabber*>(MC14ResState::GetCurrentGrabber()) != nullptr;
}
