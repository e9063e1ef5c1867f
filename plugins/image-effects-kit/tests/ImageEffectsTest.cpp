/*
 * Runs the module's commands against a real document and checks the resulting pixels, selection
 * bounds, undo tasks and menu state. The compiled resources are opened once for the suite, while
 * the plug-in record, module and document are built afresh for each test. The module sees the
 * document only through the info words that the test subclass fills in, so a test steers it by
 * changing the document or the command-key flag. Undo tasks arrive at the director, which owns
 * them until a test calls Forget or TearDown runs. Expected pixels are worked out from a copy
 * taken before the command.
 */
#include "CImageEffectsModule.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CRegion.h"
#include "foundation/CTask.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CallbackDispatch.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"
#include "views/CBartender.h"
#include "views/CDirectorOwner.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

using imageops_test::Noise;
using imageops_test::SetValues;
using imageops_test::ValuesOf;

namespace {

// Commands are sent as this base plus an offset, so the horizontal flip goes out as 21202.
constexpr short kBase = 21200;
// The sides differ, so a mix-up of rows and columns shows in the pixel comparisons.
constexpr short kWidth = 200, kHeight = 120;

// Keeps the undo tasks it is told of, as the application does; a null task forgets them all.
class Director : public CDirectorOwner {
public:
    ~Director() override { Forget(); }
    // Takes ownership of the task and registers as its dependent, so that a task deleted elsewhere
    // is reported to ProviderChanged.
    void Notify(CTask* task) override
    {
        if (!task) {
            Forget();
            return;
        }
        tasks.push_back(task);
        DependUpon(task);
    }
    // Drops a task that was destroyed elsewhere, because Forget would otherwise delete it a second
    // time. The pointer is only compared with the list's entries, not followed.
    void ProviderChanged(CCollaborator* provider, long reason, void*) override
    {
        if (reason == kTaskDestroyed)
            std::erase(tasks, static_cast<CTask*>(provider));
    }
    // Deletes the newest task first. Each one leaves the list and loses its dependency before the
    // delete, so its destruction does not call back into ProviderChanged and change the list
    // during the loop.
    void Forget()
    {
        while (!tasks.empty()) {
            CTask* task = tasks.back();
            tasks.pop_back();
            CancelDependency(task);
            delete task;
        }
    }
    // Owned tasks in the order they were announced; back() is the latest step, the one the tests
    // undo.
    std::vector<CTask*> tasks;
};

// Records what UpdateMenus enables and renames. Enabled commands only accumulate, so a test that
// compares two menu states has to clear the set in between.
class SpyBartender : public CBartender {
public:
    SpyBartender()
        : CBartender(0)
    {
    }
    void EnableCmd(long command) override { enabled.insert(command); }
    void SetCmdText(long command, ConstStr255Param text) override
    {
        // The text is a Pascal string: byte 0 holds the length and the characters start at byte 1.
        texts[command] = std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    std::set<long> enabled;
    std::map<long, std::string> texts;
};

// The module with the test's document in front and the command key as the test sets it.
class TestEffects : public CImageEffectsModule {
public:
    using CImageEffectsModule::CImageEffectsModule;
    // Fills the slots that the module's accessors read: 0 the document, 2 the current layer, 4 the
    // manager, 5 the view and 6 the selection. A slot changed here must change in those accessors
    // too, since the casts hide a mismatch from the compiler.
    void GetImageDocInfo(tImageDocInfo* info) override
    {
        *info = {};
        // Without a document every word stays zero, which the accessors turn into null pointers.
        if (!document)
            return;
        CLayerPanorama* view = document->GetPanorama();
        info->words[0] = reinterpret_cast<long>(document);
        info->words[2] = info->words[3] = reinterpret_cast<long>(document->GetCurrentLayer());
        info->words[4] = reinterpret_cast<long>(document->GetLayerManager());
        info->words[5] = reinterpret_cast<long>(view);
        info->words[6] = reinterpret_cast<long>(view ? view->GetSelection() : nullptr);
    }
    bool CommandKeyDown() const override { return commandKey; }
    CBenchMainDocument* document = nullptr;
    bool commandKey = false;
};

class ImageEffectsTest : public testing::Test {
protected:
    // Compiles the host's alert, palette, progress and undo resources together with the plug-in's
    // own into one file, which all tests of the suite share.
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("effects-resources"),
            "effects-resources",
            plugin_test::FileText("../../../core/resources/Alerts.r") + plugin_test::FileText("../../../core/resources/PaletteEditor.r")
                + plugin_test::FileText("../../../core/resources/Progress.r") + plugin_test::FileText("../../../core/resources/UndoTasks.r")
                + plugin_test::FileText("../ImageEffectsKit.r"),
            quorvex_test::TestDataPath("../../../core/resources/pictures"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        ClearPreferences();
        toolbox::UseVirtualClock(true);
        // Keys left in the queue by an earlier test would otherwise answer this test's dialog.
        toolbox::ResetEvents();
        CTimeStamp::InitTimeStamps();
        record = plugin_test::DescribedPlugIn(OSType('IEFX'), resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<TestEffects>(record.get());
        module->SetCallback(CallbackDispatch);
        document = std::make_unique<CBenchMainDocument>(&director, kWidth, kHeight, nullptr);
        // The module only borrows the document; the fixture owns it.
        module->document = document.get();
        savedBartender = gBartender;
        // The global must not outlive the spy, which is a member of the fixture, so TearDown puts
        // the saved pointer back.
        gBartender = &bartender;
    }
    void TearDown() override
    {
        gBartender = savedBartender;
        // Tasks go before the document they act on, and the module goes before the plug-in record
        // it was built from.
        director.Forget();
        document.reset();
        module.reset();
        record.reset();
        toolbox::DisposeAllWindows();
        FlushEvents(everyEvent, 0);
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    CLayerManager* Manager() const { return document->GetLayerManager(); }
    CImageSelection* Selection() const { return document->GetPanorama()->GetSelection(); }
    // An 8-bit layer on top holding noise.
    CLayer* AddLayer(unsigned seed, bool selected = false)
    {
        auto* layer = new CLayer(Manager(), kImageLayer, 8);
        Manager()->AddLayer(layer);
        {
            // The braces release the lock before the layer is selected and returned.
            CLayerLocker lock(layer, true);
            SetValues(*layer->GetImage(), Noise<UInt8>(size_t(kWidth) * kHeight, seed, 0xFF));
        }
        if (selected)
            layer->Select();
        return layer;
    }
    static std::vector<UInt8> Pixels(CLayer* layer)
    {
        CLayerLocker lock(layer, false);
        return ValuesOf<UInt8>(*layer->GetImage());
    }
    // The pixels flipped left to right (horizontal) or top to bottom.
    static std::vector<UInt8> Flipped(const std::vector<UInt8>& p, bool horizontal, long w = kWidth, long h = kHeight)
    {
        std::vector<UInt8> out(p.size());
        // Rows are packed without padding. At 200 by 120, a horizontal flip fills column 0 from
        // column 199, and a vertical one fills row 0 from row 119.
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x)
                out[size_t(y * w + x)] = horizontal ? p[size_t(y * w + (w - 1 - x))] : p[size_t((h - 1 - y) * w + x)];
        return out;
    }
    void Select(short left, short top, short right, short bottom)
    {
        // Rect lists top before left, unlike this method's parameters. Right and bottom are
        // exclusive, so 10 to 50 covers 40 columns.
        const Rect r { top, left, bottom, right };
        CRegion region(r);
        Selection()->SetSelection(region);
    }
    Rect SelectedBounds() const
    {
        Rect r;
        Selection()->GetSelectionBounds(&r);
        return r;
    }
    void Command(short offset) { module->DoCommand(kBase + offset); }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<TestEffects> module;
    // Declared before the document, which is given its address, so that it is destroyed after it.
    Director director;
    std::unique_ptr<CBenchMainDocument> document;
    SpyBartender bartender;
    CBartender* savedBartender = nullptr;
};

TEST_F(ImageEffectsTest, FlipsTheCurrentLayerWithAnUndoStep)
{
    CLayer* layer = AddLayer(1);
    for (bool horizontal : { true, false }) {
        const std::vector<UInt8> before = Pixels(layer);
        // Cleared in each pass, so the later check proves that this flip marked the document.
        document->SetChanged(false);
        Command(horizontal ? kFlipHorizontalOffset : kFlipVerticalOffset);
        EXPECT_EQ(Pixels(layer), Flipped(before, horizontal));
        EXPECT_TRUE(document->GetChanged());
        ASSERT_EQ(director.tasks.size(), 1u);
        director.tasks.back()->Undo();
        EXPECT_EQ(Pixels(layer), before) << horizontal;
        // Empties the list so that the second pass can again expect exactly one task.
        director.Forget();
    }
}

TEST_F(ImageEffectsTest, FlipsARectangularSelectionInPlace)
{
    CLayer* layer = AddLayer(3);
    const std::vector<UInt8> before = Pixels(layer);
    Select(10, 20, 50, 40);
    Command(kFlipHorizontalOffset);
    const Rect bounds = SelectedBounds();
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right, 50);
    EXPECT_EQ(bounds.bottom, 40);
    // After the flip the pixels still float above the layer; KillFloat puts them down, and only
    // then does the layer show the result.
    ASSERT_NE(Selection()->GetFloatingPixels(), nullptr);
    Selection()->KillFloat();
    const std::vector<UInt8> after = Pixels(layer);
    for (long y = 0; y < kHeight; ++y) {
        for (long x = 0; x < kWidth; ++x) {
            const bool inside = x >= 10 && x < 50 && y >= 20 && y < 40;
            // The mirror column is left + right - 1 - x, here 10 + 50 - 1 - x, so column 10 comes
            // from 49 and column 49 from 10. Pixels outside the selection must stay as they were.
            const long from = inside ? y * kWidth + (59 - x) : y * kWidth + x;
            ASSERT_EQ(after[size_t(y * kWidth + x)], before[size_t(from)]) << x << "," << y;
        }
    }
    ASSERT_FALSE(director.tasks.empty());
    // One undo has to bring back the layer as it was before the lift, even though the float has
    // already been put down.
    director.tasks.back()->Undo();
    EXPECT_EQ(Pixels(layer), before);
}

TEST_F(ImageEffectsTest, TurnsASelectionAboutItsCentre)
{
    CLayer* layer = AddLayer(4);
    const std::vector<UInt8> before = Pixels(layer);
    // The box is 30 wide and 10 high with its centre at (115, 55). Turned, it spans columns 110 to
    // 120 and rows 40 to 70 about the same centre.
    Select(100, 50, 130, 60);
    module->UpdateMenus();
    EXPECT_TRUE(bartender.enabled.count(kBase + kRotateClockwiseOffset));
    Command(kRotateClockwiseOffset);
    Rect bounds = SelectedBounds();
    EXPECT_EQ(bounds.right - bounds.left, 10);
    EXPECT_EQ(bounds.bottom - bounds.top, 30);
    EXPECT_EQ(bounds.left + (bounds.right - bounds.left) / 2, 115);
    EXPECT_EQ(bounds.top + (bounds.bottom - bounds.top) / 2, 55);
    Selection()->KillFloat();
    // Clockwise: the turned pixel at column c, row r of the box came from row (9 - c), column r of the original.
    const std::vector<UInt8> after = Pixels(layer);
    // For c = 0 and r = 0 the source is row 59, column 100: the old bottom left corner becomes the
    // new top left.
    for (long r = 0; r < 30; ++r)
        for (long c = 0; c < 10; ++c)
            ASSERT_EQ(after[size_t((bounds.top + r) * kWidth + bounds.left + c)],
                before[size_t((50 + 9 - c) * kWidth + 100 + r)])
                << c << "," << r;
    ASSERT_FALSE(director.tasks.empty());
    director.tasks.back()->Undo();
    EXPECT_EQ(Pixels(layer), before);
}

TEST_F(ImageEffectsTest, ATurnPastTheImageEdgeIsClippedToIt)
{
    CLayer* layer = AddLayer(5);
    const std::vector<UInt8> before = Pixels(layer);
    // The centre is (15, 7), so the turned box of 10 by 30 would span columns 10 to 20 and rows -8
    // to 22. The image cuts it at row 0.
    Select(0, 2, 30, 12);
    Command(kRotateAnticlockwiseOffset);
    const Rect bounds = SelectedBounds();
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.right, 20);
    EXPECT_EQ(bounds.bottom, 22);
    Selection()->KillFloat();
    // Anticlockwise: the turned box (top -8) at column c, row r came from row c, column 29 - r; rows above 0 are cut.
    const std::vector<UInt8> after = Pixels(layer);
    // The first 8 rows of the turned box are lost, so r starts at 8 and lands on image row r - 8.
    // For r = 8 and c = 0, pixel (10, 0) comes from row 2, column 21.
    for (long r = 8; r < 30; ++r)
        for (long c = 0; c < 10; ++c)
            ASSERT_EQ(after[size_t((r - 8) * kWidth + 10 + c)], before[size_t((2 + c) * kWidth + 29 - r)]) << c << "," << r;
}

TEST_F(ImageEffectsTest, FlipsEverySelectedUnlockedLayerAfterAsking)
{
    CLayer* a = AddLayer(6, true);
    CLayer* b = AddLayer(7, true);
    CLayer* locked = AddLayer(8, true);
    // Selected but locked, so the command has to pass over it while still reaching the selected
    // layer added after it.
    locked->Lock();
    CLayer* c = AddLayer(9, true);
    CLayer* unselected = AddLayer(10);
    const auto pa = Pixels(a), pb = Pixels(b), pl = Pixels(locked), pc = Pixels(c), pu = Pixels(unselected);
    module->commandKey = true;
    module->UpdateMenus();
    EXPECT_EQ(bartender.texts[kBase + kFlipVerticalOffset], "Flip Selected Layers Vertically");
    // Cancelled: nothing changes.
    toolbox::PostKey(kVKEscape);
    EXPECT_THROW(Command(kFlipVerticalOffset), CException);
    EXPECT_EQ(Pixels(a), pa);
    toolbox::PostKey(kVKReturn);
    Command(kFlipVerticalOffset);
    EXPECT_EQ(Pixels(a), Flipped(pa, false));
    EXPECT_EQ(Pixels(b), Flipped(pb, false));
    EXPECT_EQ(Pixels(c), Flipped(pc, false));
    EXPECT_EQ(Pixels(locked), pl);
    EXPECT_EQ(Pixels(unselected), pu);
}

TEST_F(ImageEffectsTest, MenusFollowTheLayerAndTheSelection)
{
    // On a layer of this depth the flips stay available for a selection but the quarter turns do
    // not.
    auto* deep = new CLayer(Manager(), kImageLayer, short(16 | 0x80));
    Manager()->AddLayer(deep);
    Select(10, 10, 20, 20);
    module->UpdateMenus();
    EXPECT_TRUE(bartender.enabled.count(kBase + kFlipHorizontalOffset));
    EXPECT_FALSE(bartender.enabled.count(kBase + kRotateClockwiseOffset));
    EXPECT_EQ(bartender.texts[kBase + kFlipHorizontalOffset], "Flip Horizontally");
    deep->Lock();
    // The spy keeps earlier entries, so without this the check for a locked layer would still see
    // the flips.
    bartender.enabled.clear();
    module->UpdateMenus();
    EXPECT_TRUE(bartender.enabled.empty());
    // Command 6 only marks the document changed.
    deep->Unlock();
    // Reset after the unlock, so that the flag tested below can only come from the command.
    document->SetChanged(false);
    Command(kMarkChangedOffset);
    EXPECT_TRUE(document->GetChanged());
}

} // namespace
