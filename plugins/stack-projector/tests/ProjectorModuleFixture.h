#pragma once

// The world of the module's tests: the framework's texts, alerts, progress window, unit names and arrow icons in
// one compiled file and the plug-in's resources with its pictures in another, the module on a plug-in record of
// the tests' own, and an image document whose selected layers form a small stack.

#include "CStackProjector.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace projector_test {

constexpr short kBase = 23300;

// The framework's part first, so that the plug-in's file is the current one, in front of it in the chain.
inline void OpenProjectorResources(ResFileRefNum& framework, ResFileRefNum& own)
{
    std::string source;
    for (const char* file : { "Alerts.r", "Progress.r", "Calibration.r" })
        source += plugin_test::FileText(std::string("../../../core/resources/") + file);
    // The layer palette's arrows, which the dialog's arrow buttons show.
    source += "resource 'cicn' (352) png \"LayerArrows.png\";\n"
              "resource 'cicn' (353) png \"LayerArrows-up.png\";\n"
              "resource 'cicn' (354) png \"LayerArrows-down.png\";\n";
    framework = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("projector-framework"), "projector-framework",
        source, quorvex_test::TestDataPath("../../../core/resources/pictures"));
    own = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("projector-resources"), "projector-resources",
        plugin_test::FileText("../StackProjector.r"), quorvex_test::TestDataPath(".."));
}

class ProjectorModuleFixture : public testing::Test {
protected:
    static void SetUpTestSuite() { OpenProjectorResources(framework, resources); }
    static void TearDownTestSuite()
    {
        CloseResFile(resources);
        CloseResFile(framework);
    }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        ClearPreferences();
        record = plugin_test::DescribedPlugIn(OSType('3DPJ'), resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CStackProjector>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
    }
    void TearDown() override
    {
        module.reset();
        record.reset();
        if (gApplication)
            gApplication->NotifyClean(nullptr);
        document.reset();
        toolbox::DisposeAllWindows();
        ClearPreferences();
    }

    CLayerManager* Manager() const { return document->Manager(); }
    // A selected layer below the others, 8-bit grey or indexed colour (the value is the index) or 32-bit colour
    // (the value is the pixel word), every pixel the value.
    CLayer* AddLayer(short depth, UInt32 value, bool grey = true)
    {
        auto* layer = new CLayer(Manager(), kImageLayer, depth == 8 && grey ? short(8 | kGreyDepthFlag) : depth);
        Manager()->AddLayer(layer);
        Manager()->GetLayerList()->MoveItemToIndex(Manager()->GetLayerPosition(layer), Manager()->CountLayers());
        {
            CLayerLocker lock(layer, true);
            const size_t count = size_t(width) * size_t(height);
            if (depth == 32)
                imageops_test::SetValues(*layer->GetImage(), std::vector<UInt32>(count, value));
            else
                imageops_test::SetValues(*layer->GetImage(), std::vector<UInt8>(count, UInt8(value)));
        }
        layer->Select();
        return layer;
    }
    std::vector<std::string> LayerNames() const
    {
        std::vector<std::string> names;
        for (CLayer* layer = Manager()->GetLayerBelow(nullptr); layer; layer = Manager()->GetLayerBelow(layer)) {
            CBetterString name;
            layer->GetLayerName(name);
            names.emplace_back(name.View());
        }
        return names;
    }

    static inline ResFileRefNum framework = kResFileNotOpened;
    static inline ResFileRefNum resources = kResFileNotOpened;
    short width = 24, height = 18;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CStackProjector> module;
    std::unique_ptr<layer_test::Document> document;
};

} // namespace projector_test
