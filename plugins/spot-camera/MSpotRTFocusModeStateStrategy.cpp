/*
 * Makes live-mode states that bear the strategy's name, valid only if the current grabber is a
 * SPOT grabber and its camera has a live mode; the null test must precede the question.
 */
#include "MSpotRTFocusModeStateStrategy.h"

#include "CSPOTFrameGrabber.h"
#include "MSpotRTFocusModeState.h"
#include "shared/cameras/GrabberSupport.h"

MSpotRTFocusModeStateStrategy::MSpotRTFocusModeStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
    _TCLForceReferenceMSpotRTFocusModeState();
}

MState* MSpotRTFocusModeStateStrategy::MakeState()
{
    return new MSpotRTFocusModeState(name);
}

bool MSpotRTFocusModeStateStrategy::IsStateValidInContext() const
{
    auto* grabber = dynamic_cast<CSPOTFrameGrabber*>(CurrentGrabberOfManager());
    return grabber && grabber->HasLiveMode();
}
