// A plug-in for the host's tests whose code calls a function that nothing provides: a host that binds its code
// only at the first call would end the program there.

#include "plugin-host/PlugInInterface.h"

extern "C" void QuorvexTestFunctionNobodyProvides();

extern "C" __attribute__((visibility("default"))) short PluginEntryPoint(
    short message, CPlugIn*, CModule*, PlugInCallbackProc, void* data)
{
    if (message == kPlugMsgStartUp) {
        QuorvexTestFunctionNobodyProvides();
        *static_cast<CModule**>(data) = nullptr;
    }
    return noErr;
}
