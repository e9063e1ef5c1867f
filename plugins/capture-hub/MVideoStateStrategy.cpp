/*
 * Makes states for one control and tells whether they can be offered now. MakeState passes on the
 * id, name and format held here, while IsStateValidInContext asks the capture hub through
 * ControlShown at every call, so the answer is not cached. Without a hub no control counts as
 * shown.
 */
#include "MVideoStateStrategy.h"

#include "CCaptureHub.h"
#include "MVideoState.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugIn.h"

MVideoStateStrategy::MVideoStateStrategy(long id, const CBetterString& strategyName, const CBetterString& stateFormat)
    : controlID(SInt32(id))
    , format(stateFormat)
{
    SetName(strategyName);
    _TCLForceReferenceMVideoState();
}

MState* MVideoStateStrategy::MakeState()
{
    return new MVideoState(controlID, name, format);
}

bool MVideoStateStrategy::IsStateValidInContext() const
{
    return ControlShown(controlID);
}

bool MVideoStateStrategy::ControlShown(long id)
{
    CPlugIn* hub = ApplicationPlugIn(kCaptureHubSignature);
    if (!hub)
        return false;
    // The answer starts at 0, so a question the hub leaves unanswered counts as no.
    TControlExists question = { SInt32(id), 0 };
    hub->CallPlugIn(kCaptureMsgControlExists, &question);
    return question.exists != 0;
}
