/*
 * Makes colour-mode states that bear the strategy's name, and finds them valid only if the current
 * grabber casts to a SPOT grabber, which a null one does not.
 */
#include "MSpotColourStateStrategy.h"

#include "CSPOTFrameGrabber.h"
#include "MSpotColourState.h"
#include "shared/cameras/GrabberSupport.h"

MSpotColourStateStrategy::MSpotColourStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
    _TCLForceReferenceMSpotColourState();
}

MState* MSpotColourStateStrategy::MakeState()
{
    return new MSpotColourState(name);
}

bool MSpotColourStateStrategy::IsStateValidInContext() const
{
    return dynamic_cast<CSPOTFrameGrabber*>(CurrentGrabberOfManager()) != nullptr;
}
