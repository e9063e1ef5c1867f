#pragma once

// The world of the module, pane and dialog tests: the plug-in's resources compiled with the framework's, its
// module on a plug-in record of the tests' own (new documents are the tests' own documents, there being no
// application to make them), and an image document holding a stack of 8-bit layers whose pixel at (x, y) of layer
// k is (k * 16 + x) mod 256.

#include "CVolumeSlicer.h"
#include "CVolumeSlicerControlPane.h"
#include "CVolumeSlicerDlg.h"
#include "CVolumeSlicerSettings.h"

#include "controls/CSettingSaver.h"
#include "controls/CValidatedText.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace slicer_test {

constexpr short kBase = 22000;

// The module whose new documents the test keeps.
class TestSlicer : public CVolumeSlicer {
public:
    using CVolumeSlicer::CVolumeSlicer;
    CBenchMainDocument* CloneDocument(short width, short height) override
    {
        made.push_back(layer_test::ResultDocument(width, height, withVideoLayer));
        return made.back()->document.get();
    }
    std::vector<std::unique_ptr<layer_test::Document>> made;
    bool withVideoLayer = false;
};

inline std::string NameOf(CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

class SlicerFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string source = plugin_test::FileText("../VolumeSlicer.r");
        // The framework's alerts, progress window, settings sets and the arrows' icons (the layer palette's).
        for (const char* file : { "Alerts.r", "Progress.r", "SettingSaver.r", "LayerPalette.r" })
            source += plugin_test::FileText(std::string("../../../core/resources/") + file);
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("slicer-resources"), "slicer-resources",
            source, quorvex_test::TestDataPath("../../../core/resources/pictures"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        ClearPreferences();
        record = plugin_test::DescribedPlugIn(OSType('RCUT'), resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<TestSlicer>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
    }
    void TearDown() override
    {
        dialog.reset();
        module.reset();
        record.reset();
        document.reset();
        toolbox::DisposeAllWindows();
        ClearPreferences();
    }

    CLayerManager* Manager() const { return document->Manager(); }

    // Pixel (x, y) of layer k.
    static UInt8 Value(int k, int x) { return UInt8((k * 16 + x) % 256); }

    // A selected 8-bit grey layer (or 12-bit deep grey one) below the others.
    CLayer* AddLayer(int k, bool deep = false)
    {
        auto* layer = new CLayer(Manager(), kImageLayer, short(deep ? 12 | 0x80 : 8 | 0x80));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(("z" + std::to_string(k + 1)).c_str()));
        layer->Select();
        std::vector<UInt16> values;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                values.push_back(Value(k, x));
        CLayerLocker lock(layer, true);
        if (deep)
            imageops_test::SetValues(*layer->GetImage(), values);
        else
            imageops_test::SetValues(*layer->GetImage(), std::vector<UInt8>(values.begin(), values.end()));
        return layer;
    }
    void AddStack(int n, bool deep = false)
    {
        for (int k = 0; k < n; ++k)
            AddLayer(k, deep);
    }
    // A settings set of that name after the others.
    static void StoreSet(const char* name, const CVolumeSlicerSettings& settings)
    {
        CSettingSaver sets('RCUT');
        Str255 title;
        CBetterString(name).GetPStr(title);
        const long position = sets.AddNameOfPos(title);
        Handle data = NewHandle(0);
        settings.WriteStream(data);
        ASSERT_TRUE(sets.WriteData(position, data));
        sets.CommitDir();
    }

    CVolumeSlicerDlg& Open()
    {
        dialog.reset();
        dialog = std::make_unique<CVolumeSlicerDlg>(kBase, document->document.get(), document->document.get());
        return *dialog;
    }
    CVolumeSlicerControlPane& Pane() const { return *dialog->GetControlPane(); }
    double Field(short item) const
    {
        auto* field = dynamic_cast<CValidatedText*>(dialog->FindViewByID(item));
        return field ? field->GetFPValue() : -1;
    }
    void SetField(short item, double value)
    {
        auto* field = dynamic_cast<CValidatedText*>(dialog->FindViewByID(item));
        ASSERT_NE(field, nullptr) << item;
        field->SetFPValue(value);
        dialog->ProviderChanged(field, kValidatedTextChanged, nullptr);
    }
    void Command(long own) { dialog->DoCommand(kBase + own); }

    static inline ResFileRefNum resources = kResFileNotOpened;
    // 240 pixels wide: the pane shows the layers at their own size, one image pixel per pane pixel.
    short width = 240, height = 120;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<TestSlicer> module;
    std::unique_ptr<layer_test::Document> document;
    std::unique_ptr<CVolumeSlicerDlg> dialog;
};

} // namespace slicer_test
