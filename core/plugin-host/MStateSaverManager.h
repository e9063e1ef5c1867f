#pragma once

#include "foundation/CPtrArray.h"

class MStateStrategy;

// The one registry of saved-state strategies; the application makes it at start-up and plug-ins reach it through
// sStateSaver. It owns the strategies registered with it.
class MStateSaverManager : public CPtrArray<MStateStrategy> {
public:
    MStateSaverManager();
    ~MStateSaverManager() override;

    // Appends the strategy; the manager owns it from then on.
    virtual void RegisterStrategy(MStateStrategy* strategy);

    // The manager, or null while there is none.
    static MStateSaverManager* sStateSaver;
};
