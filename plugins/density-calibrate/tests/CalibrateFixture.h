#pragma once

// The world of the density-calibrate tests: the plug-in's resources compiled with the framework's, its module on a
// plug-in record of the tests' own, and an image document in an image window in front, whose layers the tests
// make.

#include "CDensityCalibrateModule.h"

#include "ImageOpsTestSupport.h"
#include "app/CDoranthSwitchboard.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageWindow.h"
#include "foundation/Preferences.h"
#include "image/CDensityCalibration.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace calibrate_test {

constexpr short kBase = 27100;

// The application whose switchboard shows events to the event hooks, which the unit name's edit box is one of.
class HookedApplication : public CApplication {
public:
    HookedApplication()
        : CApplication(0, 1000, 500, 200)
    {
    }
    CSwitchboard* GetSwitchboard() const override { return &hooks; }
    mutable CDoranthSwitchboard hooks;
};

class CalibrateFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string source = plugin_test::FileText("../DensityCalibrate.r");
        for (const char* file :
            { "Alerts.r", "Progress.r", "PaletteEditor.r", "ImageWindow.r", "SettingSaver.r", "Variables.r" })
            source += plugin_test::FileText(std::string("../../../core/resources/") + file);
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("calibrate-resources"),
            "calibrate-resources", source, quorvex_test::TestDataPath("../../../core/resources/pictures"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        ClearPreferences();
        if (!gApplication)
            application = std::make_unique<HookedApplication>();
        if (!gDesktop) {
            gDesktop = new CDesktop(gApplication);
            ownDesktop = true;
        }
        record = plugin_test::DescribedPlugIn('DCAL', resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CDensityCalibrateModule>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
        auto* window = new CImageWindow(CBenchMainDocument::kImageWindowID, false, document->document.get());
        document->document->SetWindow(window);
        window->Select();
    }
    void TearDown() override
    {
        module.reset();
        record.reset();
        if (gApplication)
            gApplication->NotifyClean(nullptr);
        if (CWindow* window = document->document->GetWindow()) {
            document->document->SetWindow(nullptr);
            delete window;
        }
        document.reset();
        if (ownDesktop) {
            delete gDesktop;
            gDesktop = nullptr;
        }
        application.reset();
        toolbox::DisposeAllWindows();
        ClearPreferences();
    }

    CLayerManager* Manager() const { return document->Manager(); }
    CBenchMainDocument* Document() const { return document->document.get(); }

    // A layer on top of the others, made current: 8-bit grey (depth 8), 16- or 32-bit colour (16, 32) or deep grey
    // (128 + bits).
    CLayer* AddLayer(const char* name, short depth, bool selected = false)
    {
        auto* layer = new CLayer(Manager(), kImageLayer, short(depth == 8 ? 8 | 0x80 : depth));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        if (selected)
            layer->Select();
        Manager()->SelectLayer(layer);
        return layer;
    }
    // A step of sample points fitted with the degree, its input range that of 8-bit images.
    static CDensityCalibrationStep Fitted(const CDoublePointList& points, int degree)
    {
        CDensityCalibrationStep step;
        step.SetXRange(0, 255, 1);
        step.SetSampleList(points);
        step.SetDegree(degree);
        return step;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    short width = 16, height = 12;
    std::unique_ptr<CApplication> application;
    bool ownDesktop = false;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CDensityCalibrateModule> module;
    std::unique_ptr<layer_test::Document> document;
};

} // namespace calibrate_test
