/*
 * Owns the registered strategies and publishes itself through sStateSaver while it exists.
 */
#include "plugin-host/MStateSaverManager.h"

#include "plugin-host/MStateStrategy.h"

MStateSaverManager* MStateSaverManager::sStateSaver = nullptr;

MStateSaverManager::MStateSaverManager()
    : CPtrArray<MStateStrategy>(3)
{
    sStateSaver = this;
}

MStateSaverManager::~MStateSaverManager()
{
    for (long index = 1; index <= GetNumItems(); ++index)
        delete NthItem(index);
    // If a later manager has taken the pointer over, it stays.
    if (sStateSaver == this)
        sStateSaver = nullptr;
}

void MStateSaverManager::RegisterStrategy(MStateStrategy* strategy)
{
    Add(strategy);
}
