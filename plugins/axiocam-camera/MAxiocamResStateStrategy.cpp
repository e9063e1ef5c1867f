/*
 * Makes resolution states that carry the strategy's own name, and finds them valid while a dynamic
 * cast shows the manager's current grabber to be an AxioCam.
 */
#include "MAxiocamResStateStrategy.h"

#include "CAxiocamFrameGrabber.h"
#include "MAxiocamResState.h"
#include "shared/cameras/GrabberSupport.h"

MAxiocamResStateStrategy::MAxiocamResStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
    _TCLForceReferenceMAxiocamResState();
}

MState* MAxiocamResStateStrategy::MakeState()
{
    return new MAxiocamResState(name);
}

bool MAxiocamResStateStrategy::IsStateValidInContext() const
{
    return dynamic_cast<CAxiocamFrameGrabber*>(CurrentGrabberOfManager()) != nullptr;
}
