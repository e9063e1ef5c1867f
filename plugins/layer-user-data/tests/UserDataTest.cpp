// The user-data palette on documents of the tests' own: which formats the module keeps, which rows a layer's user
// data gives for the groups shown, the menu's commands and texts, the record of the shown groups, and the module
// following the front document's current layer.

#include "CUserData.h"
#include "CUserDataArrayPane.h"
#include "CUserDataPalette.h"
#include "CUserDataVariablePane.h"

#include "app/CDoranthApp.h"
#include "controls/CDocker.h"
#include "controls/CMiniMBarPane.h"
#include "controls/CPaletteDock.h"
#include "views/CScrollBar.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "plugin-host/CUserDataFormatStrategy.h"
#include "plugin-host/CallbackDispatch.h"
#include "shared/entry/tests/FrontLayerTestSupport.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "support/CompiledResources.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr short kBase = 26300;

using App = plugin_test::DockedApp;
// The module with the front document of the test instead of the host's.
using Module = plugin_test::FrontDocumentModule<CUserData>;

std::unique_ptr<CUserDataFormatStrategy> Strategy(const char* name, short group)
{
    auto strategy = std::make_unique<CUserDataFormatStrategy>(name, "<", ">", 0);
    strategy->SetGroup(group);
    return strategy;
}

using RowTexts = std::vector<std::string>;

class UserDataTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        framework = plugin_test::OpenFrameworkResources("user-data-framework");
        own = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("user-data-resources"), "user-data-resources",
            plugin_test::FileText("../LayerUserData.r"), quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite()
    {
        CloseResFile(own);
        CloseResFile(framework);
    }
    void SetUp() override
    {
        ASSERT_NE(own, kResFileNotOpened);
        UseResFile(own);
        ClearPreferences();
        app = std::make_unique<App>();
        app->MakeDocks();
        record = plugin_test::DescribedPlugIn('UsrD', own, kBase);
        ASSERT_NE(record, nullptr);
        StartModule();
        document = std::make_unique<layer_test::Document>(nullptr, 20, 12);
    }
    void StartModule()
    {
        module = std::make_unique<Module>(record.get());
        module->SetCallback(CallbackDispatch);
        module->AppStartingUp();
        ASSERT_NE(Palette(), nullptr);
    }
    // Quit, the palette going with the docks, and start again.
    void Restart()
    {
        app.reset();
        module.reset();
        app = std::make_unique<App>();
        app->MakeDocks();
        StartModule();
    }
    void TearDown() override
    {
        module.reset();
        record.reset();
        document.reset();
        app.reset();
        toolbox::DisposeAllWindows();
        ClearPreferences();
    }
    CUserDataPalette* Palette() const { return module->GetPalette(); }
    short Register(CUserDataFormatStrategy* strategy) { return module->DispatchPlugMessage(17510, strategy); }
    CLayer* AddLayer(const char* name)
    {
        auto* layer = new CLayer(document->Manager(), kImageLayer, short(8 | 0x80));
        layer->SetLayerName(CBetterString(name));
        document->Manager()->AddLayer(layer);
        document->Manager()->SelectLayer(layer);
        return layer;
    }
    // The document made front, as the application announces it.
    void Activate()
    {
        module->front = document->document.get();
        CApplication::DocumentChange change { document->document.get(), nullptr };
        module->ProviderChanged(app.get(), 'Doc+', &change);
    }
    // "name=value" of each row, "+" after the value when a strategy formats it.
    RowTexts Rows() const
    {
        std::vector<std::string> rows;
        CUserDataArrayPane* list = Palette()->GetArrayPane();
        for (long n = 1; n <= list->CountSubviews(); ++n) {
            auto* row = dynamic_cast<CUserDataVariablePane*>(list->GetNthSubview(n));
            if (row)
                rows.push_back(std::string(row->GetName().View()) + "=" + std::string(row->GetValueAsString().View())
                    + (row->GetStrategy() ? "+" : ""));
        }
        return rows;
    }
    std::string Title() const
    {
        Str255 title;
        Palette()->GetPaletteTitle(title);
        return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
    }
    // Whether the palette's menu bar enables its command, and the command's text, after a menu update.
    std::pair<bool, std::string> Command(short offset)
    {
        CMiniMBarPane* bar = Palette()->GetMenuBar();
        CBureaucrat* gopher = gGopher;
        CBartender* bartender = gBartender;
        ScopeGuard back([&] {
            gGopher = gopher;
            gBartender = bartender;
        });
        gGopher = bar;
        gBartender = bar;
        bar->UpdateAllMenus();
        short menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        bar->FindMenuItem(kBase + offset, &menuID, &menu, &item);
        Str255 text;
        bar->GetCmdText(kBase + offset, text);
        return { menu && IsMenuItemEnabled(menu, item), std::string(reinterpret_cast<const char*>(text + 1), text[0]) };
    }

    static inline ResFileRefNum framework = kResFileNotOpened, own = kResFileNotOpened;
    std::unique_ptr<App> app;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<Module> module;
    std::unique_ptr<layer_test::Document> document;
};

} // namespace

TEST_F(UserDataTest, TheFirstFormatForANameIsKeptAndBelongsToTheModule)
{
    auto first = Strategy("Exposure", 6);
    auto second = Strategy("Exposure", 2);
    auto other = Strategy("Stage X", 7);
    EXPECT_EQ(Register(first.get()), 0);
    EXPECT_EQ(Register(second.get()), 0);
    EXPECT_EQ(Register(other.get()), 0);
    EXPECT_EQ(Register(nullptr), 0);
    EXPECT_TRUE(first->IsRegistered());
    EXPECT_FALSE(second->IsRegistered()) << "the second stays its sender's";
    EXPECT_EQ(module->GetStrategy("Exposure"), first.get());
    EXPECT_EQ(module->GetStrategy("exposure"), nullptr) << "names match byte for byte";
    EXPECT_EQ(module->GetStrategies().GetNumItems(), 2);
    // The module deletes the ones it kept.
    first.release();
    other.release();
}

TEST_F(UserDataTest, RowsFollowTheShownGroupsFormatsFirstThenTheRestInListOrder)
{
    for (auto [name, group] : { std::pair { "Stage X", 7 }, std::pair { "Exposure", 6 } })
        ASSERT_EQ(Register(Strategy(name, short(group)).release()), 0);
    CLayer* layer = AddLayer("Frame 1");
    layer->AttachUserData(new CFloatVariable("Exposure", 6, 0.25));
    layer->AttachUserData(new CFloatVariable("Stage X", 7, 1200));
    layer->AttachUserData(new CStringVariable("Comment", 8, "beads"));
    // A second variable of a formatted name is not shown.
    layer->GetUserData()->Add(new CFloatVariable("Exposure", 6, 9));
    Activate();
    EXPECT_EQ(Title(), "Frame 1 User Data ");
    EXPECT_EQ(Rows(), (RowTexts { "Stage X=1200+", "Exposure=0.25+", "Comment=beads" })) << "all shown at first";
    Palette()->DoCommand(kBase + CUserDataPalette::kHideAllCommand);
    EXPECT_EQ(Rows(), RowTexts {});
    EXPECT_EQ(Palette()->GetPresentGroups(), (std::set<SInt16> { 6, 7, 8 }));
    // Only the groups in the layer are offered; every group's text says what its command does.
    EXPECT_EQ(Command(CUserDataPalette::kShowAllCommand).first, true);
    EXPECT_EQ(Command(CUserDataPalette::kHideAllCommand).first, true);
    EXPECT_EQ(Command(2), std::make_pair(false, std::string("Show Filter Positions")));
    EXPECT_EQ(Command(6), std::make_pair(true, std::string("Show Camera Settings")));

    Palette()->DoCommand(kBase + 8);
    EXPECT_EQ(Rows(), RowTexts { "Comment=beads" });
    EXPECT_EQ(Command(8), std::make_pair(true, std::string("Hide Other Data")));
    Palette()->DoCommand(kBase + CUserDataPalette::kShowAllCommand);
    // Registration order (Stage X, then Exposure), then the list's own order.
    EXPECT_EQ(Rows(), (RowTexts { "Stage X=1200+", "Exposure=0.25+", "Comment=beads" }));
    Palette()->DoCommand(kBase + 7);
    EXPECT_EQ(Rows(), (RowTexts { "Exposure=0.25+", "Comment=beads" }));
    Palette()->DoCommand(kBase + CUserDataPalette::kHideAllCommand);
    EXPECT_EQ(Rows(), RowTexts {});
}

TEST_F(UserDataTest, AFormattedRowShowsItsStrategysTextAndAPlainOneItsValue)
{
    ASSERT_EQ(Register(Strategy("Exposure", 6).release()), 0);
    CLayer* layer = AddLayer("Frame 1");
    layer->AttachUserData(new CFloatVariable("Exposure", 6, 0.25));
    layer->AttachUserData(new CStringVariable("Comment", 8, "beads"));
    Activate();
    Palette()->DoCommand(kBase + CUserDataPalette::kShowAllCommand);
    CUserDataArrayPane* list = Palette()->GetArrayPane();
    ASSERT_EQ(list->CountSubviews(), 2);
    for (long n = 1; n <= 2; ++n) {
        auto* row = static_cast<CUserDataVariablePane*>(list->GetNthSubview(n));
        Rect all { 0, 0, 40, 200 };
        row->Draw(&all);
    }
    EXPECT_EQ(static_cast<CUserDataVariablePane*>(list->GetNthSubview(1))->GetDisplayString(), "<0.25>");
    EXPECT_EQ(static_cast<CUserDataVariablePane*>(list->GetNthSubview(2))->GetDisplayString(), "beads");
}

TEST_F(UserDataTest, TheShownGroupsAreKeptInTheRecordAndShortOrOddRecordsKeepWhatTheyHold)
{
    Palette()->DoCommand(kBase + CUserDataPalette::kHideAllCommand);
    Palette()->DoCommand(kBase + 5);
    Palette()->DoCommand(kBase + 2);
    Restart();
    const std::string file = quorvex_test::PrefFilePath(false);
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(file, "UsrD 128 IHH20x"), "2 2 5\n");
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(file, "UsrD 128 28x"), "\n") << "28 bytes";
    EXPECT_EQ(Palette()->GetShownGroups(), (std::set<SInt16> { 2, 5 }));

    struct Case {
        std::vector<UInt8> bytes;
        std::set<SInt16> shown;
    };
    const std::vector<Case> cases = {
        { { 0, 0, 0, 3, 0, 4, 0, 9 }, { 4, 9 } }, // three counted, two there; 9 kept though no command has it
        { { 0, 0, 0, 0, 0, 4 }, {} }, // none counted
        { { 0x80, 0, 0, 1, 0, 4 }, {} }, // a count of 2^31 or more
        { { 0, 0 }, {} }, // shorter than the count
    };
    for (const Case& c : cases) {
        Palette()->DoCommand(kBase + CUserDataPalette::kHideAllCommand);
        app.reset();
        module.reset();
        Handle stored = NewHandle(Size(c.bytes.size()));
        std::copy(c.bytes.begin(), c.bytes.end(), reinterpret_cast<UInt8*>(*stored));
        ASSERT_EQ(UpdateOrAddPrefResource('UsrD', 128, stored, kUserPrefLevel), 0);
        app = std::make_unique<App>();
        app->MakeDocks();
        StartModule();
        EXPECT_EQ(Palette()->GetShownGroups(), c.shown) << int(c.bytes.size()) << " bytes";
    }
}

// On a first use, with no settings stored, every group shows; layers a capture adds are shown as they come, with the
// data they were given after they became current.
TEST_F(UserDataTest, AFirstUseShowsEveryGroupAndAddedLayersShowTheirData)
{
    EXPECT_EQ(Palette()->GetShownGroups(), (std::set<SInt16> { 2, 3, 4, 5, 6, 7, 8 }));
    ASSERT_EQ(Register(Strategy("Exposure", 6).release()), 0);
    Activate();
    CLayer* slice = AddLayer("Slice 1");
    module->ProviderChanged(document->Manager(), 'LayS', nullptr);
    EXPECT_EQ(Rows(), RowTexts {}) << "no data yet";
    slice->AttachUserData(new CFloatVariable("Exposure", 6, 0.25));
    slice->AttachUserData(new CFloatVariable("Z", 6, 1.5));
    module->ProviderChanged(document->Manager(), 'La++', nullptr);
    EXPECT_EQ(Rows(), (RowTexts { "Exposure=0.25+", "Z=1.5" }));
    EXPECT_EQ(Title(), "Slice 1 User Data ");
    // A stored choice of none stays none.
    Palette()->DoCommand(kBase + CUserDataPalette::kHideAllCommand);
    Restart();
    EXPECT_TRUE(Palette()->GetShownGroups().empty());
}

TEST_F(UserDataTest, ThePaletteFollowsTheCurrentLayerAndEmptiesWhenTheShownLayerGoes)
{
    ASSERT_EQ(Register(Strategy("Exposure", 6).release()), 0);
    Palette()->DoCommand(kBase + CUserDataPalette::kShowAllCommand);
    CLayer* first = AddLayer("First");
    first->AttachUserData(new CFloatVariable("Exposure", 6, 0.5));
    CLayer* second = AddLayer("Second");
    Activate();
    EXPECT_EQ(Title(), "Second User Data ");
    EXPECT_EQ(module->GetWatchedLayer(), second);
    EXPECT_EQ(Rows(), RowTexts {}) << "a layer without user data";
    document->Manager()->SelectLayer(first);
    module->ProviderChanged(document->Manager(), 'LayS', nullptr);
    EXPECT_EQ(Rows(), RowTexts { "Exposure=0.5+" });
    EXPECT_EQ(module->GetWatchedLayer(), first);
    // The shown layer being destroyed: nothing shown, the title without a layer.
    module->ProviderChanged(first, 'lyrx', nullptr);
    EXPECT_EQ(Rows(), RowTexts {});
    EXPECT_EQ(Title(), "User Data");
    EXPECT_EQ(module->GetWatchedLayer(), nullptr);
    // Another layer's destruction is not the shown one's.
    module->ProviderChanged(document->Manager(), 'LayS', nullptr);
    module->ProviderChanged(second, 'lyrx', nullptr);
    EXPECT_EQ(Title(), "First User Data ");
    CApplication::DocumentChange change { document->document.get(), nullptr };
    module->ProviderChanged(app.get(), 'Doc-', &change);
    EXPECT_EQ(Title(), "User Data");
}


// Rows made while the palette is iconised draw their names once it opens, and so do the rows a drag of the scroll
// bar's thumb brings into sight, wherever the drag stops and when it goes back: each row in sight has dark text
// pixels on its name line, drawn into the palette's window.
TEST_F(UserDataTest, RowsMadeOutOfSightOrScrolledIntoSightByTheThumbDrawTheirText)
{
    CLayer* layer = AddLayer("Frame 1");
    constexpr int kRows = 14;
    for (int n = 1; n <= kRows; ++n)
        layer->AttachUserData(new CFloatVariable(("Row " + std::to_string(n)).c_str(), 8, n));
    CPaletteDock* dock = Palette()->GetDock();
    ASSERT_NE(dock, nullptr);
    dock->IconiseWindow();
    ASSERT_TRUE(dock->GetIconised());
    Activate();
    dock->IconiseWindow();
    ASSERT_FALSE(dock->GetIconised());
    CUserDataArrayPane* list = Palette()->GetArrayPane();
    ASSERT_EQ(list->CountSubviews(), kRows);
    CScrollPane* scroller = list->GetScrollPane();
    ASSERT_TRUE(scroller && scroller->GetVScrollBar());
    CScrollBar* bar = scroller->GetVScrollBar();
    CWindow* window = list->GetWindow();
    ASSERT_TRUE(window && list->ReallyVisible());
    // Whether the row shows dark pixels where its name is written, in the window as it is drawn now.
    // Where the list puts the row, in window coordinates.
    auto cellInWindow = [&](long n) {
        LongRect cell;
        list->GetCellRect(Point { short(n - 1), 0 }, &cell);
        Rect inWindow;
        list->FrameToWindR(&cell, &inWindow);
        return inWindow;
    };
    auto showsText = [&](long n) {
        const Rect inWindow = cellInWindow(n);
        window->Prepare(true);
        for (short v = short(inWindow.top + 5); v < inWindow.top + 18; ++v) {
            for (short h = short(inWindow.left + 3); h < inWindow.left + 60; ++h) {
                RGBColor pixel;
                GetCPixel(h, v, &pixel);
                if (pixel.red < 0x8000 && pixel.green < 0x8000 && pixel.blue < 0x8000)
                    return true;
            }
        }
        return false;
    };
    // The rows wholly inside the list's visible part, in window coordinates.
    auto rowsInSight = [&] {
        std::vector<long> rows;
        LongRect aperture;
        list->GetAperture(&aperture);
        Rect shown;
        list->FrameToWindR(&aperture, &shown);
        for (long n = 1; n <= kRows; ++n) {
            const Rect inWindow = cellInWindow(n);
            if (inWindow.top >= shown.top && inWindow.top + 20 <= shown.bottom)
                rows.push_back(n);
        }
        return rows;
    };
    window->Update();
    ASSERT_FALSE(rowsInSight().empty());
    for (long n : rowsInSight())
        EXPECT_TRUE(showsText(n)) << "row " << n << " made while iconised";
    for (short value : { short(bar->GetMaxValue() / 2), bar->GetMaxValue(), short(1), short(0) }) {
        SCOPED_TRACE("thumb at " + std::to_string(value) + " of " + std::to_string(bar->GetMaxValue()));
        // As the bar tracks the thumb: the new value, then the drag by the values passed.
        const short before = bar->GetValue();
        bar->SetValue(value);
        scroller->DoThumbDrag(0, short(value - before));
        window->Update();
        const std::vector<long> rows = rowsInSight();
        ASSERT_FALSE(rows.empty());
        for (long n : rows)
            EXPECT_TRUE(showsText(n)) << "row " << n;
    }
    EXPECT_EQ(rowsInSight().front(), 1) << "back at the top";
}
