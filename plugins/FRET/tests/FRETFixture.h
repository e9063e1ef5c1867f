#pragma once

// The world of the plug-in's document tests: its resources compiled with the framework's alerts and progress
// window, and a small image document whose layers the tests add, name, fill and select.

#include "FRETImages.h"

#include "foundation/CTimeStamp.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Resources.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace fret_test {

class FRETFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("fret-module-resources"),
            "fret-module-resources",
            plugin_test::FileText("../../../core/resources/Alerts.r")
                + plugin_test::FileText("../../../core/resources/Progress.r") + plugin_test::FileText("../FRET.r"),
            quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        ClearPreferences();
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
    }
    void TearDown() override
    {
        document.reset();
        ClearPreferences();
    }

    CLayerManager& Manager() const { return *document->Manager(); }

    // A layer at the bottom of the document: bits 8 (grey), 6 (8 bits with a colour table) or deep grey of that
    // many bits, each pixel value (8-bit layers hold indices), selected unless asked otherwise.
    CLayer* AddLayer(const char* name, int bits, UInt16 value, bool selected = true, short kind = kImageLayer)
    {
        const short depth = bits == 8 ? short(8 | kGreyDepthFlag) : bits == 6 ? short(8) : short(128 + bits);
        auto* layer = new CLayer(&Manager(), kind, depth);
        Manager().AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        if (layer->GetImage()) {
            const size_t count = size_t(width) * size_t(height);
            if (bits <= 8)
                imageops_test::SetValues(*layer->GetImage(), std::vector<UInt8>(count, UInt8(value)));
            else
                imageops_test::SetValues(*layer->GetImage(), std::vector<UInt16>(count, value));
        }
        if (selected)
            layer->Select();
        else
            layer->Deselect();
        return layer;
    }
    CLayer* FindLayer(const char* name) const
    {
        Str255 title;
        CBetterString(name).GetPStr(title);
        return Manager().FindLayerByName(title);
    }
    static std::string NameOf(const CLayer* layer)
    {
        if (!layer)
            return "(none)";
        CBetterString name;
        layer->GetLayerName(name);
        return std::string(name.View());
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    short width = 5, height = 3;
    std::unique_ptr<layer_test::Document> document;
};

} // namespace fret_test
