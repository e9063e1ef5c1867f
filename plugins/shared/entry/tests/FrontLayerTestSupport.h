#pragma once

// For the tests of a module that follows the front image document: an application with palette docks, and the
// module answering the test's own document as the front one instead of asking the host.

#include "app/CDoranthApp.h"
#include "controls/CDocker.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "image/CLayerManager.h"

namespace plugin_test {

class DockedApp : public CDoranthApp {
public:
    void MakeDocks()
    {
        if (!itsDocker)
            itsDocker = new CDocker(this, 2, 130);
    }
};

template <class Module> class FrontDocumentModule : public Module {
public:
    using Module::Module;
    void GetImageDocInfo(tImageDocInfo* info) override
    {
        *info = {};
        if (!front)
            return;
        info->words[0] = reinterpret_cast<long>(front);
        info->words[2] = info->words[3] = reinterpret_cast<long>(front->GetCurrentLayer());
        info->words[4] = reinterpret_cast<long>(front->GetLayerManager());
        info->words[5] = reinterpret_cast<long>(front->GetPanorama());
    }
    CBenchMainDocument* front = nullptr;
};

} // namespace plugin_test
