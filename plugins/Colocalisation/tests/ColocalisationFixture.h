#pragma once

// The world of the window and task tests: the plug-in's resources compiled with the framework's alerts, its module
// on a plug-in record of the tests' own, and a small image document whose layers the tests fill; the module gives
// the document its director as it does for every new document.

#include "CColocalisation.h"
#include "CColocalisationDirector.h"
#include "CColocalisationGraphPane.h"

#include "files/CFileFilterManager.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace coloc_test {

constexpr short kBase = 17100;

inline std::string FileText(const std::string& relative)
{
    std::ifstream in(quorvex_test::TestDataPath(relative));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ColocalisationFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("coloc-resources"), "coloc-resources",
            FileText("../../../core/resources/Alerts.r") + FileText("../../../core/resources/Selection.r")
                + FileText("../Colocalisation.r"),
            quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        ClearPreferences();
        record = std::make_unique<CPlugIn>(OSType('CLOC'), resources);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', kBase), &descriptor));
        record->Describe(descriptor, MFileSpec(), kBase, 0);
        record->MarkQuitSent();
        module = std::make_unique<CColocalisation>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
        module->ProviderChanged(nullptr, kDocumentMade, document->document.get());
        director = module->GetColocalisationFromImageDoc(document->document.get());
        ASSERT_NE(director, nullptr);
    }
    void TearDown() override
    {
        document.reset();
        module.reset();
        record.reset();
        toolbox::DisposeAllWindows();
        ClearPreferences();
    }

    CLayerManager* Manager() const { return document->Manager(); }
    CColocalisationTool& Tool() const { return director->GetTool(); }

    // A selected image layer on top of the document with those values (8-bit: indexes).
    template <typename Value> CLayer* AddLayer(const char* name, short depth, const std::vector<Value>& values)
    {
        auto* layer = new CLayer(Manager(), kImageLayer, short(depth == 8 ? 8 | 0x80 : depth));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        imageops_test::SetValues(*layer->GetImage(), values);
        layer->Select();
        return layer;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    short width = 24, height = 16;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CColocalisation> module;
    std::unique_ptr<layer_test::Document> document;
    CColocalisationDirector* director = nullptr;
};

} // namespace coloc_test
