/*
 * Splits the set-up by cost: the resources are compiled and opened once for a test class, while
 * each test gets cleared preferences and its own record, module and document. The module is built
 * on the record, so SetUp makes the record first and TearDown lets it go after the module. Tests
 * fill the document with AddBinary and AddGrey and read it back through Count and FindLayer.
 */
#pragma once

// The world of the dialog and task tests: the plug-in's resources compiled with the framework's alerts, its module
// on a plug-in record of the tests' own, and a small image document whose layers the tests fill.

#include "CBinaryOper.h"
#include "MorphologyImages.h"

#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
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

namespace morphology_test {

constexpr short kBase = 17700;

// The path is taken relative to the test data. A file that can't be opened gives an empty string.
inline std::string FileText(const std::string& relative)
{
    std::ifstream in(quorvex_test::TestDataPath(relative));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MorphologyFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("morphology-resources"),
            "morphology-resources", FileText("../../../core/resources/Alerts.r") + FileText("../BinaryMorphology.r"),
            quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        // Without the resource file nothing below can work, so the test stops here.
        ASSERT_NE(resources, kResFileNotOpened);
        // Get1Resource below searches only the current resource file, so this one has to be made
        // current first.
        UseResFile(resources);
        // Cleared here and again in TearDown, so that settings saved by one test never reach
        // another.
        ClearPreferences();
        record = std::make_unique<CPlugIn>(OSType('BiOp'), resources);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', kBase), &descriptor));
        record->Describe(descriptor, MFileSpec(), kBase, 0);
        record->MarkQuitSent();
        module = std::make_unique<CBinaryOper>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
    }
    void TearDown() override
    {
        // The module was given a bare pointer to the record, so it has to go first.
        module.reset();
        record.reset();
        document.reset();
        toolbox::DisposeAllWindows();
        ClearPreferences();
    }

    CLayerManager* Manager() const { return document->Manager(); }
    size_t Count() const { return size_t(Manager()->CountLayers()); }

    // A binary layer on top of the document with those pixels, named, marked in that colour at that time.
    CLayer* AddBinary(const char* name, const Bits& bits, SInt64 microseconds = 0)
    {
        // The layer is handed over with AddLayer and is not deleted here. Its pixels go in
        // afterwards, and bits must hold width * height entries, row after row.
        auto* layer = new CLayer(Manager(), kMarkerLayer, 1);
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        layer->GetTimeStamp()->SetMicroseconds(microseconds);
        SetBits(*layer->GetImage(), bits);
        return layer;
    }
    CLayer* AddGrey(const char* name)
    {
        // Eight bits a pixel with the grey flag: a layer that the binary operations must refuse.
        auto* layer = new CLayer(Manager(), kImageLayer, short(8 | kGreyDepthFlag));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        return layer;
    }
    CLayer* FindLayer(const char* name) const
    {
        Str255 title;
        CBetterString(name).GetPStr(title);
        return Manager()->FindLayerByName(title);
    }
    // The same seed gives the same pixels, so a test can rely on its values from run to run.
    Bits Random(unsigned seed, double set = 0.5) const { return RandomBits(width, height, seed, set); }

    // Static because the suite's set-up runs before any fixture object exists.
    static inline ResFileRefNum resources = kResFileNotOpened;
    short width = 24, height = 18;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CBinaryOper> module;
    std::unique_ptr<layer_test::Document> document;
};

} // namespace morphology_test
