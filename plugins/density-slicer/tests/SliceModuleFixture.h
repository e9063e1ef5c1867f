#pragma once

// The world of the module tests: the plug-in's resources compiled with the framework's, its module on a plug-in
// record of the tests' own, and an image document whose layers the tests fill.

#include "CDensitySlice.h"

#include "ImageOpsTestSupport.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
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

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace slice_test {

constexpr short kBase = 18500;

class SliceModuleFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string source = plugin_test::FileText("../DensitySlicer.r");
        for (const char* file : { "Alerts.r", "Progress.r" })
            source += plugin_test::FileText(std::string("../../../core/resources/") + file);
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("slicer-resources"), "slicer-resources",
            source, quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        ClearPreferences();
        record = plugin_test::DescribedPlugIn('DNSL', resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CDensitySlice>(record.get());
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

    // A layer on top of the others: 8-bit grey (depth 8), 32-bit colour (32) or deep grey (128 + bits), its
    // pixels the values given row after row (8-bit grey as stored: 0 white).
    template <typename Value>
    CLayer* AddLayer(const char* name, short depth, const std::vector<Value>& values, bool selected = false)
    {
        auto* layer = new CLayer(Manager(), kImageLayer, short(depth == 8 ? 8 | 0x80 : depth));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        layer->GetTimeStamp()->SetMicroseconds(SInt64(4242));
        if (selected)
            layer->Select();
        imageops_test::SetValues(*layer->GetImage(), values);
        Manager()->SelectLayer(layer);
        return layer;
    }
    // A ramp of values 0, step, 2 step ... over the whole layer.
    template <typename Value> std::vector<Value> Ramp(long step, long top) const
    {
        std::vector<Value> values;
        for (long n = 0; n < long(width) * height; ++n)
            values.push_back(Value((n * step) % (top + 1)));
        return values;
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
    // The set pixels of a 1-bit layer, row after row.
    static std::vector<UInt8> MaskOf(CLayer* layer)
    {
        Rect b;
        layer->GetLayerBounds(&b);
        std::vector<UInt8> bits;
        for (long y = 0; y < b.bottom - b.top; ++y)
            for (long x = 0; x < b.right - b.left; ++x)
                bits.push_back(UInt8(layer->GetImage()->GetIndexValueOfPixel(x, y)));
        return bits;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    short width = 24, height = 16;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CDensitySlice> module;
    std::unique_ptr<layer_test::Document> document;
};

} // namespace slice_test
