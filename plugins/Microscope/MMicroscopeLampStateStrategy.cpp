/*
 * Creates lamp states for one stand and tells when they apply. A state from MakeState is new,
 * belongs to the caller and holds no voltage until its SaveState runs.
 */
#include "MMicroscopeLampStateStrategy.h"

#include "CMicroscopeModule.h"
#include "MMicroscopeLampState.h"
#include "foundation/FailureReporting.h"

MMicroscopeLampStateStrategy::MMicroscopeLampStateStrategy(CMicroscope* microscope)
    : itsMicroscope(microscope)
{
    QX_ASSERT(microscope);
    SetName(LampStateName(*microscope));
}

MState* MMicroscopeLampStateStrategy::MakeState()
{
    return new MMicroscopeLampState(itsMicroscope);
}

bool MMicroscopeLampStateStrategy::IsStateValidInContext() const
{
    // The pointer is compared before it is used, so a stand that is no longer current is not
    // dereferenced.
    return gModule && gModule->GetCurrentMic() == itsMicroscope && itsMicroscope->IsPresent();
}
