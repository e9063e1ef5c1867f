/*
 * Makes scan-mode states under the strategy's own name and counts them valid while the current
 * grabber is a DC300. The constructor's reference keeps the state's class information linked in.
 */
#include "MLeicaDC300ScanStateStrategy.h"

#include "CLeicaDC300FrameGrabber.h"
#include "MLeicaDC300ScanState.h"
#include "shared/cameras/MC14ResState.h"

MLeicaDC300ScanStateStrategy::MLeicaDC300ScanStateStrategy(const CBetterString& strategyName)
{
    SetName(strategyName);
    _TCLForceReferenceMLeicaDC300ScanState();
}

MState* MLeicaDC300ScanStateStrategy::MakeState()
{
    return new MLeicaDC300ScanState(name);
}

bool MLeicaDC300ScanStateStrategy::IsStateValidInContext() const
{
    return dynamic_cast<CLeicaDC300FrameGrabber*>(MC14ResState::GetCurrentGrabber()) != nullptr;
}
