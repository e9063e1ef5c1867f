#include "views/MEventHook.h"

#include "foundation/FailureReporting.h"

constinit MEventHook::Registry MEventHook::sRegistry {};

void MEventHook::InstallRegistry(Registry registry)
{
    sRegistry = registry;
}

MEventHook::MEventHook()
{
    bool joined = sRegistry.add && sRegistry.add(this);
    QX_ASSERT(joined);
}

MEventHook::~MEventHook()
{
    // A destructor cannot raise: without the switchboard there is simply nothing to leave.
    if (sRegistry.remove)
        sRegistry.remove(this);
}
