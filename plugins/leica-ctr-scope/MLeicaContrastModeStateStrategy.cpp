/*
 * Makes contrast mode states carrying the id and name taken from one microscope at construction,
 * and holds them valid while the current microscope has that id and is present.
 */
#include "MLeicaContrastModeStateStrategy.h"

#include "CLeicaCTRMicroscope.h"
#include "MLeicaContrastModeState.h"

MLeicaContrastModeStateStrategy::MLeicaContrastModeStateStrategy(CLeicaCTRMicroscope& microscope)
    : itsMicroscopeID(microscope.GetID())
{
    SetName(MLeicaContrastModeState::NameFor(microscope));
    // Refers to the state's class information so that it is linked in.
    _TCLForceReferenceMLeicaContrastModeState();
}

MState* MLeicaContrastModeStateStrategy::MakeState()
{
    return new MLeicaContrastModeState(itsMicroscopeID, name);
}

bool MLeicaContrastModeStateStrategy::IsStateValidInContext() const
{
    CLeicaCTRMicroscope* microscope = CLeicaCTRMicroscope::Current();
    return microscope && microscope->GetID() == itsMicroscopeID && microscope->IsPresent();
}
