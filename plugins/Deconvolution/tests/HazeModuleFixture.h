/*
 * Compiles the plug-in's and the framework's resources into one file for a whole test suite, then
 * gives each test a new plug-in record, a module built on that record and an empty image document.
 * The builders fill the document with computed planes of one bead, and the name lookups walk its
 * layers from the top to show what a run has added. Preferences are cleared on both sides of a
 * test, so stored settings do not pass from one to the next.
 */
#pragma once

// The world of the module tests: the plug-in's resources compiled with the framework's, its module on a plug-in
// record of the tests' own, and an image document whose layers form a small z-stack.

#include "CDeconvolution.h"
#include "HazeTestSupport.h"

#include "ImageOpsTestSupport.h"

#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace haze_test {

inline std::string SourceText(const std::string& relative)
{
    return ReadText(quorvex_test::TestDataPath(relative));
}

class HazeModuleFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string source = SourceText("../Deconvolution.r");
        // The framework's alerts, progress window and the arrows' icons (the layer palette's).
        for (const char* file : { "Alerts.r", "Progress.r", "LayerPalette.r" })
            source += SourceText(std::string("../../../core/resources/") + file);
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("haze-resources"), "haze-resources",
            source, quorvex_test::TestDataPath("../../../core/resources/pictures"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        // When the compile failed, this ends the set-up and googletest skips the test body.
        // TearDown still runs, which its resets of empty pointers allow.
        ASSERT_NE(resources, kResFileNotOpened);
        // Get1Resource looks in the current resource file alone, so this must come before the
        // descriptor is read.
        UseResFile(resources);
        ClearPreferences();
        record = std::make_unique<CPlugIn>(OSType('iKRV'), resources);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', kBase), &descriptor));
        record->Describe(descriptor, MFileSpec(), kBase, 0);
        record->MarkQuitSent();
        module = std::make_unique<layer_test::ResultDocumentsKept<CDeconvolution>>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
    }
    void TearDown() override
    {
        // The module was built on the record's raw pointer, so it has to go before the record
        // does.
        module.reset();
        record.reset();
        if (gApplication)
            gApplication->NotifyClean(nullptr);
        document.reset();
        toolbox::DisposeAllWindows();
        ClearPreferences();
    }

    CLayerManager* Manager() const { return document->Manager(); }

    // Plane z of a stack of beads that spread with their distance from the middle plane.
    std::vector<double> Plane(int z, int planes, double top) const
    {
        std::vector<double> values;
        const double spread = 1.5 + std::abs(z - planes / 2);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double r2 = (x - 14) * (x - 14) + (y - 12) * (y - 12);
                // The factor peaks at 0.1 + 0.8 / spread, so no value passes top. Of five planes,
                // the middle one (spread 1.5) reaches 0.63 of top and the outer ones (spread 3.5)
                // 0.33, over a background of 0.1.
                values.push_back(top * (0.1 + 0.8 * std::exp(-r2 / (2 * spread * spread)) / spread));
            }
        return values;
    }
    // A layer below the others: 8-bit grey (depth 8) or deep grey (128 + bits).
    CLayer* AddLayer(const std::string& name, short depth, int z, int planes, bool selected)
    {
        const bool deep = depth > 128;
        // An 8 becomes 0x88, which is 136 and would pass for a deep depth. That is why deep is
        // worked out from the plain argument first.
        auto* layer = new CLayer(Manager(), kImageLayer, short(depth == 8 ? 8 | 0x80 : depth));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name.c_str()));
        // The stamp tells the planes apart: 5000 for Z01, 5002 for Z03. Tests use it to see which
        // source a result came from.
        layer->GetTimeStamp()->SetMicroseconds(SInt64(5000 + z));
        if (selected)
            layer->Select();
        const std::vector<double> plane = Plane(z, planes, deep ? (1 << (depth - 128)) - 1 : 255);
        if (deep) {
            std::vector<UInt16> values(plane.begin(), plane.end());
            imageops_test::SetValues(*layer->GetImage(), values);
        } else {
            std::vector<UInt8> values;
            // Grey bytes are stored inverted, so the bead is low: the background 25.5 gives 230
            // and the middle plane's peak of 161.5 gives 94.
            for (double v : plane)
                values.push_back(UInt8(255 - int(v)));
            imageops_test::SetValues(*layer->GetImage(), values);
        }
        return layer;
    }
    // Planes "Z01" (top) to "Zn".
    std::vector<CLayer*> AddStack(int n, short depth, bool selected = false)
    {
        std::vector<CLayer*> layers;
        for (int z = 0; z < n; ++z) {
            char name[16];
            std::snprintf(name, sizeof name, "Z%02d", z + 1);
            layers.push_back(AddLayer(name, depth, z, n, selected));
        }
        return layers;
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
    // Gives the first match from the top, or null, so tests can also check that a layer is absent.
    CLayer* FindLayer(const std::string& name) const
    {
        for (CLayer* layer = Manager()->GetLayerBelow(nullptr); layer; layer = Manager()->GetLayerBelow(layer)) {
            CBetterString text;
            layer->GetLayerName(text);
            if (text.View() == name)
                return layer;
        }
        return nullptr;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    // SetUp sizes the document from these, and Plane and AddLayer read them again. A test that
    // changes them must make a new document as well.
    short width = 28, height = 24;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<layer_test::ResultDocumentsKept<CDeconvolution>> module;
    std::unique_ptr<layer_test::Document> document;
};

} // namespace haze_test
