#pragma once

// A plug-in's module run in the test program as the host runs it: an application with its plug-in manager, and
// the plug-in's record whose messages go straight to the module (a failure becomes the message's answer, as the
// host's plug-in call reports it).

#include "app/CDoranthApp.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"

namespace quorvex_test {

template <class Module> class InProcessPlugIn : public CPlugIn {
public:
    using CPlugIn::CPlugIn;
    short CallPlugIn(short message, void* data) override
    {
        try {
            auto* module = dynamic_cast<Module*>(GetModule());
            return module ? module->DispatchPlugMessage(message, data) : 0;
        } catch (const CException&) {
            return short(gLastError);
        }
    }
};

struct PlugInHostApp : CDoranthApp {
    CPlugInManager* MakeManager()
    {
        auto* manager = new CPlugInManager(this);
        manager->IDirector(this);
        itsPlugInManager = manager;
        return manager;
    }
};

} // namespace quorvex_test
