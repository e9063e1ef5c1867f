#pragma once

// The world of the Filters tests that need the plug-in: its resources compiled with the framework's that its
// dialogs and the settings pane use, its module on a plug-in record of the tests' own, and a small image document
// whose layers the tests fill.

#include "CFilters.h"
#include "FiltersResources.h"

#include "ImageOpsTestSupport.h"

#include "controls/tests/TableFixture.h"
#include "documents/CLayerPanorama.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace filters_test {

constexpr short kBase = 17600;

inline std::string FileText(const std::string& relative)
{
    std::ifstream in(quorvex_test::TestDataPath(relative));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string FrameworkSource(const char* file)
{
    return FileText(std::string("../../../core/resources/") + file);
}

class FiltersFixture : public tabletest::TableFixture {
protected:
    static void SetUpTestSuite()
    {
        std::string source = FileText("../Filters.r");
        for (const char* file :
            { "Alerts.r", "SettingSaver.r", "PaletteEditor.r", "Selection.r", "PreviewPane.r", "Application.r",
                "ImageWindow.r", "ImageWindowFrame.r", "Panorama.r", "Windows.r", "Files.r", "Docks.r", "Progress.r" })
            source += FrameworkSource(file);
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("filters-resources"), "filters-resources",
            source, quorvex_test::TestDataPath("../../../core/resources/pictures"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        ClearPreferences();
        tabletest::TableFixture::SetUp();
        record = std::make_unique<CPlugIn>(OSType('FILT'), resources);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', kBase), &descriptor));
        record->Describe(descriptor, MFileSpec(), kBase, 0);
        record->MarkQuitSent();
        module = std::make_unique<CFilters>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
    }
    void TearDown() override
    {
        module.reset();
        record.reset();
        // An undo task goes with its layer; the application must not keep it past the document.
        if (gApplication)
            gApplication->NotifyClean(nullptr);
        document.reset();
        tabletest::TableFixture::TearDown();
        ClearPreferences();
    }

    CLayerManager* Manager() const { return document->Manager(); }

    // A layer on top of the document of that depth (8 is grey, 1 a marker layer), with those values.
    template <typename Value> CLayer* AddLayer(short depth, const std::vector<Value>& values, bool selected = false)
    {
        const short type = depth == 1 ? kMarkerLayer : kImageLayer;
        auto* layer = new CLayer(Manager(), type, short(depth == 8 ? 8 | 0x80 : depth));
        Manager()->AddLayer(layer);
        if (!values.empty())
            imageops_test::SetValues(*layer->GetImage(), values);
        if (selected)
            layer->Select();
        return layer;
    }
    void Select(const Rect& area)
    {
        RgnHandle region = NewRgn();
        RectRgn(region, &area);
        document->Panorama()->GetSelection()->SetSelection(region);
        DisposeRgn(region);
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    short width = 24, height = 18;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CFilters> module;
    std::unique_ptr<layer_test::Document> document;
};

} // namespace filters_test
