/*
 * Makes scan-mode states that carry the strategy's own name, and counts them valid only while the
 * current grabber is this plug-in's; with no grabber the cast yields null, hence false.
 */
#include "MJenoptikC14ResStateStrategy.h"

#include "CJenoptikC14FrameGrabber.h"
#include "MJenoptikC14ResState.h"

MJenoptikC14ResStateStrategy::MJenoptikC14ResStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
    _TCLForceReferenceMJenoptikC14ResState();
}

MState* MJenoptikC14ResStateStrategy::MakeState()
{
    return new MJenoptikC14ResState(name);
}

bool MJenoptikC14ResStateStrategy::IsStateValidInContext() const
{
    return dynamic_cast<CJenoptikC14FrameGrabber*>(MC14ResState::GetCurrentGrabber()) != nullptr;
}
