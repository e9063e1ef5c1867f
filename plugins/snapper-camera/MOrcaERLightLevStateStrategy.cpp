/*
 * Makes light-mode states that carry the strategy's own name and tells whether they apply to the
 * grabber and camera in use.
 */
#include "MOrcaERLightLevStateStrategy.h"

#include "COrcaERCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "MOrcaERLightLevState.h"
#include "MVideoState.h"

MOrcaERLightLevStateStrategy::MOrcaERLightLevStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
    _TCLForceReferenceMOrcaERLightLevState();
}

MState* MOrcaERLightLevStateStrategy::MakeState()
{
    // The new state holds mode 0 until its SaveState has found a grabber.
    return new MOrcaERLightLevState(name);
}

bool MOrcaERLightLevStateStrategy::IsStateValidInContext() const
{
    // Null for a missing or different grabber, so the line below tests it before asking for the
    // camera.
    const auto* grabber = dynamic_cast<CSnapperDIG16FrameGrabber*>(MVideoState::GetCurrentGrabber());
    return grabber && dynamic_cast<COrcaERCamera*>(grabber->GetCurrentCamera()) != nullptr;
}
