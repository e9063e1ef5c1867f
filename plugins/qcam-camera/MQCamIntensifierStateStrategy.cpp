/*
 * Makes gain states that carry the strategy's own name, and counts them valid only while the
 * current grabber is an MQCamFrameGrabber whose camera type is kQCamTypeIntensified.
 */
#include "MQCamIntensifierStateStrategy.h"

#include "MQCamFrameGrabber.h"
#include "MQCamIntensifierState.h"

MQCamIntensifierStateStrategy::MQCamIntensifierStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
    _TCLForceReferenceMQCamIntensifierState();
}

MState* MQCamIntensifierStateStrategy::MakeState()
{
    return new MQCamIntensifierState(name);
}

bool MQCamIntensifierStateStrategy::IsStateValidInContext() const
{
    auto* grabber = dynamic_cast<MQCamFrameGrabber*>(MQCamIntensifierState::GetCurrentGrabber());
    return grabber && grabber->GetCameraType() == kQCamTypeIntensified;
}
