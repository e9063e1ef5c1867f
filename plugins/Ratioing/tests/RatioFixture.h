/*
 * Compiles and opens the plug-in's resources once per test suite, and gives each test cleared
 * preferences, a fresh record, module and document, and a folder for its files. A test fills the
 * document with layers, then either opens the dialog and picks layers in its lists, or sends the
 * module messages that work on the document. The module holds a pointer to the record and the
 * dialog one to the document, so those two must outlive their users, and TearDown takes the
 * objects down in that order.
 */
#pragma once

// The world of the dialog and task tests: the plug-in's resources compiled with the framework's alerts, its module
// on a plug-in record of the tests' own, and a small image document whose layers the tests fill.

#include "CLayerListBox.h"
#include "CRatioDlgDirector.h"
#include "CRatioing.h"
#include "RatioImages.h"

#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "foundation/CTimeStamp.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace ratio_test {

// One number ties the pieces together: it is the id of the MDIR resource, the base handed to
// Describe and the first argument of the dialog director. The task tests also expect error codes
// counted from it.
constexpr short kBase = 17300;

// A file that cannot be opened gives an empty string and no failure here.
inline std::string FileText(const std::string& relative)
{
    std::ifstream in(quorvex_test::TestDataPath(relative));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RatioFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("ratio-resources"), "ratio-resources",
            FileText("../../../core/resources/Alerts.r") + FileText("../Ratioing.r"), quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        // A fatal failure here skips the test body, yet TearDown still runs, with the pointers
        // below still null.
        ASSERT_NE(resources, kResFileNotOpened);
        // Get1Resource searches the current resource file only, so this has to come before MDIR is
        // read.
        UseResFile(resources);
        ClearPreferences();
        record = std::make_unique<CPlugIn>(OSType('RATI'), resources);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', kBase), &descriptor));
        record->Describe(descriptor, MFileSpec(), kBase, 0);
        record->MarkQuitSent();
        module = std::make_unique<CRatioing>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
        filesFolder = quorvex_test::TestHome().MakeFolder("ratio-files");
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

    // A layer on top of the document, named, of that depth (8 is grey), with those values and that time.
    template <typename Value>
    CLayer* AddLayer(const char* name, short depth, const std::vector<Value>& values, SInt64 microseconds = 0)
    {
        // Depth 8 is passed as 0x88, the 0x80 bit asking for the grey table; 12 or 32 pass
        // unchanged.
        auto* layer = new CLayer(Manager(), kImageLayer, short(depth == 8 ? 8 | 0x80 : depth));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        layer->GetTimeStamp()->SetMicroseconds(microseconds);
        SetValues(*layer->GetImage(), values);
        return layer;
    }
    CLayer* FindLayer(const char* name) const
    {
        Str255 title;
        CBetterString(name).GetPStr(title);
        return Manager()->FindLayerByName(title);
    }

    CRatioDlgDirector& Open()
    {
        // Without this reset the new director would be built while the old one still existed.
        // References from an earlier Open end here.
        dialog.reset();
        dialog = std::make_unique<CRatioDlgDirector>(kBase, document->document.get());
        dialog->SetImageDocument(document->document.get());
        dialog->IRatioDlgDirector();
        return *dialog;
    }
    // Picks the layer in list n (1 numerator, 2 denominator) as a click would.
    void Pick(int n, CLayer* layer)
    {
        CLayerListBox* list = dialog->GetLayerList(n);
        for (short row = 0; row < list->CountListed(); ++row) {
            // Setting the last selected cell only probes which layer a row holds; SelectCell below
            // makes the real selection. Open must have run first, and Point takes the row before
            // the column.
            list->SetLastSelectedCell(Point { row, 0 });
            if (list->GetLastSelectedLayer() == layer) {
                list->SelectCell(Point { row, 0 }, false, false);
                dialog->ProviderChanged(list, kLayerListClicked, nullptr);
                return;
            }
        }
        // Not fatal: the test goes on with whatever was selected before.
        ADD_FAILURE() << "the layer is not listed";
    }
    // A file in the test's own folder.
    MFileSpec FileNamed(const std::string& name) const
    {
        FSRef folder;
        toolbox::FSRefOfPath(filesFolder, &folder);
        return MFileSpec(MFileSpec(folder), CBetterString(name.c_str()));
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    // Read by SetUp when it makes the document, so a later change would not resize it. Layers need
    // width * height values, here 192.
    short width = 16, height = 12;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CRatioing> module;
    std::unique_ptr<layer_test::Document> document;
    std::unique_ptr<CRatioDlgDirector> dialog;
    std::string filesFolder;
};

} // namespace ratio_test
