// A plug-in for the host's tests built on the shared entry dispatcher: its module keeps every default and counts
// the automation calls it gets.

#include "PlugInEntry.h"
#include "ProbeMessages.h"

namespace {

class DeltaModule : public CAutoModule {
public:
    using CAutoModule::CAutoModule;

    void AutoDoFunction(taskExecuteRec*) override { ++doCalls; }
    short DispatchPlugMessage(short message, void* data) override
    {
        if (message != kProbeCallCount)
            return CAutoModule::DispatchPlugMessage(message, data);
        *static_cast<long*>(data) = doCalls;
        return noErr;
    }

    long doCalls = 0;
};

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new DeltaModule(plugIn);
}
