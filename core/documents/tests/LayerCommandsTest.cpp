// The layer palette's director on the headless desktop: following the current document, and every layer
// command as its menu command runs it, with its alerts, progress, undo and the palette's preferences.

#include "LayerPaletteFixture.h"

#include "app/CAppLayerOperations.h"

#include "controls/CMiniMBarPane.h"
#include "documents/CLMDataPane.h"
#include "documents/CLayerManagerPalette.h"
#include "documents/LayerSelectInfo.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayerLocker.h"
#include "support/FailureOf.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

namespace {

using layer_palette_test::LayerPaletteFixture;
using quorvex_test::FailureOf;

using LayerCommandsTest = LayerPaletteFixture;

// Each test runs the director's commands by number through DoCommand and then compares the layer
// manager, the list pane and the data line with the expected result. A test makes a document,
// activates it so that the palette takes its layer manager, and selects layers by one-based
// position from the top before giving a command. Alert answers are queued before the command that
// asks, and the alert shown is read back afterwards. Merging and averaging go to the fixture's
// recording operations, whose outcome a test can set beforehand, except in the test that installs
// the application's own. Pixels and time stamps written by the small helpers let a copy or a
// composite be told from a blank layer.
std::string PaletteTitle(CKVPalette* palette)
{
    Str255 title;
    palette->GetPaletteTitle(title);
    // A Str255 keeps its length in byte 0 and its text from byte 1 with no terminating null, so
    // the length has to be passed along.
    return std::string(reinterpret_cast<char*>(title + 1), title[0]);
}

// Writes a whole 32-bit word at the start of the image, which is the first pixel only when the
// image is 32 bits deep. In an 8-bit image the same write would cover four pixels.
void SetPixel(CLayer* layer, UInt32 value)
{
    // The locker lives until the function returns, so the base address is both fetched and written
    // through while the layer is locked.
    CLayerLocker writing(layer, true);
    CGWorld* image = layer->GetImage();
    *reinterpret_cast<UInt32*>(image->GetBaseAddress()) = value;
}

UInt32 PixelOf(CLayer* layer)
{
    CLayerLocker reading(layer, false);
    // The top byte is dropped, so a test compares colour alone: a stored 0xFF123456 reads as
    // 0x123456.
    return *reinterpret_cast<UInt32*>(layer->GetImage()->GetBaseAddress()) & 0xFFFFFF;
}

void Stamp(CLayer* layer, SInt64 microseconds)
{
    layer->GetTimeStamp()->SetMicroseconds(microseconds);
}

SInt64 StampOf(CLayer* layer)
{
    SInt64 value = 0;
    layer->GetTimeStamp()->GetMicroseconds(&value);
    return value;
}

// The steps build on one another: each starts from whatever manager and selection the step before
// left in the palette, so their order matters.
TEST_F(LayerCommandsTest, ThePaletteFollowsTheCurrentDocument)
{
    CBenchMainDocument* first = MakeDocument(3, "First");
    CBenchMainDocument* second = MakeDocument(2, "Second");
    Activate(first);
    EXPECT_EQ(Manager(), first->GetLayerManager());
    EXPECT_EQ(Pane()->GetRowCount(), 3);
    EXPECT_EQ(PaletteTitle(director->GetPalette()), "First Layers");
    EXPECT_EQ(director->GetDataPane()->GetTotalCount(), 3);
    Select({ 1, 3 });
    EXPECT_EQ(director->GetDataPane()->GetSelectedCount(), 2);
    EXPECT_EQ(director->GetDataPane()->GetText(), CBetterString("Selected: 2   Layers: 3"));

    Activate(second);
    EXPECT_EQ(Pane()->GetRowCount(), 2);
    // The selection belongs to the layers, not to the palette. Layers 1 and 3 of the first
    // document stay selected while the second, with none selected, is shown, and they are counted
    // again once the first returns.
    EXPECT_EQ(director->GetDataPane()->GetSelectedCount(), 0);
    CDoranthApp::DocumentChange change { second, nullptr };
    // The deactivation is broadcast by hand and the document stays alive, so the palette has to
    // let go of its layers on the notice alone.
    application->BroadcastChange(CLayerManagerDirector::kDocumentDeactivated, &change);
    EXPECT_EQ(Manager(), nullptr);
    EXPECT_EQ(Pane()->GetRowCount(), 0);
    EXPECT_EQ(PaletteTitle(director->GetPalette()), "Layers");

    // A modal dialog in front of the document leaves the palette showing its layers and their count.
    Activate(first);
    // The dialog has to be up before the broadcast: the same notice that emptied the palette above
    // must now leave it as it is.
    application->DialogUp();
    CDoranthApp::DocumentChange firstChange { first, nullptr };
    application->BroadcastChange(CLayerManagerDirector::kDocumentDeactivated, &firstChange);
    EXPECT_EQ(Manager(), first->GetLayerManager());
    EXPECT_EQ(director->GetDataPane()->GetText(), CBetterString("Selected: 2   Layers: 3"));
    EXPECT_EQ(PaletteTitle(director->GetPalette()), "First Layers");
    application->DialogDown();
    // Nothing is caught up when the dialog goes down; the test sends the notice a second time, and
    // now it empties the palette.
    application->BroadcastChange(CLayerManagerDirector::kDocumentDeactivated, &firstChange);
    EXPECT_EQ(Manager(), nullptr);
    EXPECT_EQ(director->GetDataPane()->GetText(), CBetterString("Selected: 0   Layers: 0"));

    // While a dialog of the palette is up the palette keeps what it shows.
    director->SetBusy(true);
    // The palette is empty from the step before, so a manager that is still null shows that the
    // activation was ignored. It is sent again after the busy state ends, without relying on the
    // first being remembered.
    Activate(first);
    EXPECT_EQ(Manager(), nullptr);
    director->SetBusy(false);
    Activate(first);
    EXPECT_EQ(Pane()->GetRowCount(), 3);
    // A document that goes takes its layers out of the palette.
    documents.front().reset();
    // The reset destroyed the document, so the pointer held in first dangles from here on and must
    // not be used by steps added below.
    EXPECT_EQ(Manager(), nullptr);
    EXPECT_EQ(Pane()->GetRowCount(), 0);
}

// The three commands run on one document without a reset between them, so the list grows from 1
// layer to 4 and the single undo at the end brings it back to 3.
TEST_F(LayerCommandsTest, NewLayersAreNamedByKindAndUndone)
{
    CBenchMainDocument* document = MakeDocument(1);
    Activate(document);
    struct Case {
        long command;
        short type;
        const char* prefix;
    } cases[] = { { CLayerManagerDirector::kNewImageLayer, kImageLayer, "Layer " },
        { CLayerManagerDirector::kNewMarkerLayer, kMarkerLayer, "Marker " },
        { CLayerManagerDirector::kNewType14Layer, 14, "Overlay " } };
    for (const Case& c : cases) {
        // Read before the command, because the expected name carries the ID the manager was about
        // to give: with 7 next, the marker command must make "Marker 7".
        long number = Manager()->GetNextLayerID();
        director->DoCommand(c.command);
        // GetTopLayer returns the current layer, which need not be the one in the first row. The
        // new layer becomes current, so this finds it wherever it is listed.
        CLayer* made = Manager()->GetTopLayer();
        CBetterString name;
        made->GetLayerName(name);
        EXPECT_EQ(std::string(name), c.prefix + std::to_string(number));
        EXPECT_EQ(made->GetLayerType(), c.type);
        EXPECT_EQ(Pane()->GetRowCount(), Manager()->CountLayers());
    }
    long count = Manager()->CountLayers();
    application->DoCommand(CApplication::kUndoCommand);
    EXPECT_EQ(Manager()->CountLayers(), count - 1) << "the last new layer is undone";
}

TEST_F(LayerCommandsTest, CloneCopiesEachSelectedLayerAfterAskingForSeveral)
{
    CBenchMainDocument* document = MakeDocument(3);
    Activate(document);
    // The source gets a pixel and a stamp of its own, so that a new layer with the right name but
    // without the copied contents would fail.
    SetPixel(Nth(2), 0x123456);
    Stamp(Nth(2), 5'000'000);
    Select({ 2 });
    director->DoCommand(CLayerManagerDirector::kCloneLayers);
    // An ID of 0 means that no alert has been shown, which holds here only because nothing earlier
    // in this test asks anything.
    EXPECT_EQ(toolbox::LastAlert().alertID, 0) << "one layer is cloned without asking";
    ASSERT_EQ(Manager()->CountLayers(), 4);
    CLayer* copy = Manager()->GetTopLayer();
    CBetterString name;
    copy->GetLayerName(name);
    EXPECT_EQ(std::string(name), "L2 copy");
    EXPECT_EQ(PixelOf(copy), 0x123456u);
    EXPECT_EQ(StampOf(copy), 5'000'000);
    EXPECT_EQ(Pane()->GetRowCount(), 4) << "the list is shown again";

    // The copy is listed at the bottom, so the list reads L1, L2, L3, L2 copy, and these positions
    // pick L2, L3 and the copy. Three more copies make 4 + 3 = 7.
    Select({ 2, 3, 4 });
    toolbox::AnswerNextAlert(2);
    director->DoCommand(CLayerManagerDirector::kCloneLayers);
    EXPECT_EQ(toolbox::LastAlert().alertID, CLayerManagerDirector::kCloneAlert);
    EXPECT_EQ(Manager()->CountLayers(), 4) << "declined";
    toolbox::AnswerNextAlert(1);
    director->DoCommand(CLayerManagerDirector::kCloneLayers);
    EXPECT_EQ(Manager()->CountLayers(), 7);
    EXPECT_NE(toolbox::LastAlert().itemTexts.back().find("3 layers"), std::string::npos);
}

TEST_F(LayerCommandsTest, DeleteAsksByHowManySelectedLayersAreLocked)
{
    // The positions to lock among the selected layers 1 and 2, the alert expected, the button that
    // answers it and the names that must remain. With both locked even button 1 deletes nothing;
    // with one locked only the other goes.
    struct Case {
        std::vector<long> locked;
        short alert;
        short answer;
        const char* left;
    } cases[] = {
        { { 1, 2 }, CLayerManagerDirector::kDeleteAllLockedAlert, 1, "L1 L2 L3 L4" },
        { { 1 }, CLayerManagerDirector::kDeleteSomeLockedAlert, 1, "L1 L3 L4" },
        { {}, CLayerManagerDirector::kDeleteAlert, 2, "L1 L2 L3 L4" },
        { {}, CLayerManagerDirector::kDeleteAlert, 1, "L3 L4" },
    };
    for (const Case& c : cases) {
        // Each case needs four fresh layers without the locks and deletions of the case before, so
        // the earlier document is destroyed first.
        documents.clear();
        CBenchMainDocument* document = MakeDocument(4);
        Activate(document);
        Select({ 1, 2 });
        for (long position : c.locked)
            Nth(position)->Lock();
        // The last two cases expect the same alert. Without this, the ID left by the third would
        // satisfy the fourth even if no alert came up.
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(c.answer);
        director->DoCommand(CLayerManagerDirector::kDeleteLayers);
        EXPECT_EQ(toolbox::LastAlert().alertID, c.alert);
        EXPECT_EQ(Names(), c.left);
        EXPECT_EQ(Pane()->GetRowCount(), Manager()->CountLayers());
        // The moving state has to be off after every outcome, also when the deletion is declined
        // or refused.
        EXPECT_FALSE(director->IsMoving());
    }
}

TEST_F(LayerCommandsTest, MergeGivesTheSelectedLayersToANewLayer)
{
    CBenchMainDocument* document = MakeDocument(3);
    Activate(document);
    // The fixture's AddLayer puts a layer on top, so the list becomes Video, Red, L1, L2, L3, and
    // positions 1, 2 and 4 are Video, Red and L2.
    CLayer* separation = AddLayer(Manager(), "Red", kFirstSeparationLayer, 8);
    CLayer* video = AddLayer(Manager(), "Video", kVideoLayer, 0);
    Select({ 1, 2, 4 });
    // Taken before the command, since Nth goes by position and the merge adds a layer to the list.
    std::vector<CLayer*> sources { separation, Nth(4) };
    director->DoCommand(CLayerManagerDirector::kMergeLayers);
    ASSERT_NE(operations.mergeDestination, nullptr);
    EXPECT_EQ(operations.mergeMode, 2);
    EXPECT_EQ(operations.mergeSources, sources) << "the selected layers but the video layer, from the top";
    EXPECT_EQ(operations.mergeDestination->GetLayerDepth(), 32) << "a separation layer asks for millions of colours";
    EXPECT_EQ(Manager()->GetTopLayer(), operations.mergeDestination);
    EXPECT_NE(video, nullptr);

    // A merge that fails leaves no empty layer behind.
    long count = Manager()->CountLayers();
    // The destination layer is made before the merge runs, so a merge that returns an error must
    // have that layer removed again. The count taken just above includes the layer of the first,
    // successful merge.
    operations.mergeResult = -36;
    EXPECT_EQ(FailureOf([&] { director->DoCommand(CLayerManagerDirector::kMergeLayers); }), -36);
    EXPECT_EQ(Manager()->CountLayers(), count);
}

// With the application's operations the merge is the image merger's colour composite: the per-channel maximum of
// the sources as shown, stamped with their mean time.
TEST_F(LayerCommandsTest, TheApplicationsMergeCompositesTheSelectedLayers)
{
    CAppLayerOperations merging;
    MLayerOperations::Install(&merging);
    // Declared after merging, so it is destroyed first: the fixture's operations are installed
    // again before the local object goes, also when an ASSERT leaves the test early.
    ScopeGuard scripted([this] { MLayerOperations::Install(&operations); });
    CBenchMainDocument* document = MakeDocument(3);
    Activate(document);
    SetPixel(Nth(1), 0xC00010);
    SetPixel(Nth(2), 0x2000F0);
    Stamp(Nth(1), 1'000'000);
    Stamp(Nth(2), 3'000'000);
    Select({ 1, 2 });
    director->DoCommand(CLayerManagerDirector::kMergeLayers);
    ASSERT_EQ(Manager()->CountLayers(), 4);
    CLayer* merged = Manager()->GetTopLayer();
    EXPECT_EQ(merged->GetLayerDepth(), 32);
    // By channel: red is max(C0, 20) = C0, green max(00, 00) = 00 and blue max(10, F0) = F0. A sum
    // or a mean would give other values for red and blue.
    EXPECT_EQ(PixelOf(merged), 0xC000F0u);
    EXPECT_EQ(StampOf(merged), 2'000'000);
    application->DoCommand(CApplication::kUndoCommand);
    EXPECT_EQ(Manager()->CountLayers(), 3) << "the merge is undone with its layer";

    // Without a source the merger refuses, and no empty layer stays.
    EXPECT_EQ(merging.Merge(Nth(1), {}, 2), paramErr);
    // A missing destination is refused with the same error even though there is a source.
    EXPECT_EQ(merging.Merge(nullptr, { Nth(1) }, 2), paramErr);
}

TEST_F(LayerCommandsTest, SplitMakesThreeChannelLayersPerLayerAndSkipsSomeTypes)
{
    CBenchMainDocument* document = MakeDocument(2);
    Activate(document);
    AddLayer(Manager(), "Marker", kMarkerLayer, 1);
    AddLayer(Manager(), "Overlay", 14, 8);
    // With Overlay and Marker added on top, position 3 is L1, the one selected layer whose type
    // can be split.
    SetPixel(Nth(3), 0x00FF8000);
    Select({ 1, 2, 3 });
    toolbox::AnswerNextAlert(1);
    director->DoCommand(CLayerManagerDirector::kSplitLayers);
    EXPECT_EQ(toolbox::LastAlert().alertID, CLayerManagerDirector::kSplitAlert);
    // The alert counts three new layers for each selected one, 3 x 3 = 9, the skipped types
    // included. Only L1 is really split, so the list grows by 3, from 4 to 7.
    EXPECT_NE(toolbox::LastAlert().itemTexts.back().find("makes 9 new"), std::string::npos);
    EXPECT_EQ(Manager()->CountLayers(), 4 + 3);
    std::string names = Names();
    EXPECT_NE(names.find("L1 Red"), std::string::npos) << names;
    EXPECT_NE(names.find("L1 Blue"), std::string::npos) << names;
    EXPECT_EQ(names.find("Marker Red"), std::string::npos) << names;
    EXPECT_EQ(names.find("Overlay Red"), std::string::npos) << names;
    // Runs over the new channel layers as well as the sources, so none of them may be left with
    // the first separation type either.
    for (long n = 1; n <= Manager()->CountLayers(); ++n)
        EXPECT_NE(Nth(n)->GetLayerType(), kFirstSeparationLayer) << "every source has its own type back";
    EXPECT_TRUE(document->GetChanged());

    // Stopped halfway, the split still gives the layer its type back.
    documents.clear();
    document = MakeDocument(2);
    Activate(document);
    Select({ 1, 2 });
    toolbox::AnswerNextAlert(1);
    // The key is posted before the command starts, so the split finds it waiting in the event
    // queue while it works.
    toolbox::PostKey(0x2F, cmdKey);
    director->DoCommand(CLayerManagerDirector::kSplitLayers);
    EXPECT_EQ(Nth(Manager()->CountLayers())->GetLayerType(), kImageLayer);
    for (long n = 1; n <= Manager()->CountLayers(); ++n)
        EXPECT_EQ(Nth(n)->GetLayerType(), kImageLayer);
    // Run to its end, the split of two layers would leave 2 + 6 = 8. How many are made before the
    // stop is left open.
    EXPECT_LT(Manager()->CountLayers(), 2 + 6) << "the stop ends the split";
    EXPECT_EQ(Pane()->GetRowCount(), Manager()->CountLayers());
}

TEST_F(LayerCommandsTest, AverageAndCompositeMakeUndoableLayers)
{
    CBenchMainDocument* document = MakeDocument(3);
    Activate(document);
    Stamp(Nth(1), 1'000'000);
    Stamp(Nth(2), 3'000'000);
    SetPixel(Nth(2), 0x00FF00);
    Select({ 1, 2 });
    director->DoCommand(CLayerManagerDirector::kAverageLayers);
    EXPECT_EQ(operations.averaged.size(), 2u);
    EXPECT_EQ(Manager()->CountLayers(), 4);
    // The depth comes from the image that the recording operations hand back; the composite
    // further down is 32 bits deep instead.
    EXPECT_EQ(Manager()->GetTopLayer()->GetLayerDepth(), 8) << "the new layer holds the average's image";
    application->DoCommand(CApplication::kUndoCommand);
    EXPECT_EQ(Manager()->CountLayers(), 3);

    // Makes the recording operations report that no average was made. The command must then fail
    // with memFullErr and leave the list at 3 layers.
    operations.averageMade = false;
    EXPECT_EQ(FailureOf([&] { director->DoCommand(CLayerManagerDirector::kAverageLayers); }), memFullErr);
    EXPECT_EQ(Manager()->CountLayers(), 3);

    Select({ 1, 2 });
    director->DoCommand(CLayerManagerDirector::kCompositeLayers);
    CLayer* composite = Manager()->GetTopLayer();
    CBetterString name;
    composite->GetLayerName(name);
    EXPECT_EQ(std::string(name), "Composite");
    EXPECT_EQ(StampOf(composite), 2'000'000) << "the mean of 1 s and 3 s";
    EXPECT_EQ(composite->GetLayerDepth(), 32);
}

TEST_F(LayerCommandsTest, CompositeAveragesStampsWhoseSumOverflowsSixtyFourBits)
{
    // Thousands of layers of a long series sum past 2^63 as three such stamps do.
    constexpr SInt64 kLate = 4'000'000'000'000'000'000;
    CBenchMainDocument* document = MakeDocument(3);
    Activate(document);
    // The stamps are kLate, kLate + 2 and kLate + 4, so the mean is kLate + 2. Doubles of this
    // size lie 512 apart, so a mean worked out in floating point would lose the 2.
    for (long n = 1; n <= 3; ++n)
        Stamp(Nth(n), kLate + 2 * (n - 1));
    Select({ 1, 2, 3 });
    director->DoCommand(CLayerManagerDirector::kCompositeLayers);
    EXPECT_EQ(StampOf(Manager()->GetTopLayer()), kLate + 2);
}

TEST_F(LayerCommandsTest, TypeTransparencyAndLockChangeEverySelectedLayerThatAllows)
{
    CBenchMainDocument* document = MakeDocument(3);
    Activate(document);
    Nth(2)->Lock();
    Select({ 1, 2 });
    director->DoCommand(CLayerManagerDirector::CommandOfType(16));
    EXPECT_EQ(Nth(1)->GetLayerType(), 16);
    EXPECT_EQ(Nth(2)->GetLayerType(), kImageLayer) << "a locked layer keeps its type, silently";
    EXPECT_TRUE(document->GetChanged());
    toolbox::AnswerNextAlert(2);
    // Declining does not simply return: the command ends in a failure with code 1, and the type
    // set before stays.
    EXPECT_EQ(FailureOf([&] { director->DoCommand(CLayerManagerDirector::CommandOfType(kMarkerLayer)); }), 1);
    EXPECT_EQ(Nth(1)->GetLayerType(), 16);

    EXPECT_EQ(director->CountTransBackgroundLayers(), 0);
    director->DoCommand(CLayerManagerDirector::kTransparentBackground);
    EXPECT_TRUE(Nth(1)->IsTransparent());
    Select({ 1, 3 });
    EXPECT_EQ(director->CountTransBackgroundLayers(), 1);
    // Layer 1 is transparent already and layer 3 is not. A mixed selection is made transparent
    // throughout, so the count goes from 1 to 2, and the next run of the same command clears both.
    director->DoCommand(CLayerManagerDirector::kTransparentBackground);
    EXPECT_EQ(director->CountTransBackgroundLayers(), 2);
    director->DoCommand(CLayerManagerDirector::kTransparentBackground);
    EXPECT_EQ(director->CountTransBackgroundLayers(), 0) << "all transparent: the command clears them";

    director->DoCommand(CLayerManagerDirector::kLockLayers);
    EXPECT_TRUE(Nth(1)->IsLocked());
    EXPECT_TRUE(Nth(3)->IsLocked());
    director->DoCommand(CLayerManagerDirector::kUnlockLayers);
    EXPECT_FALSE(Nth(1)->IsLocked());
    EXPECT_TRUE(Nth(2)->IsLocked()) << "not selected";
}

TEST_F(LayerCommandsTest, SelectionCommandsKeepTheListAndTheLayersInStep)
{
    CBenchMainDocument* document = MakeDocument(2);
    Activate(document);
    AddLayer(Manager(), "M1", kMarkerLayer, 1);
    AddLayer(Manager(), "M2", kMarkerLayer, 1);
    // M2 M1 L1 L2
    auto selected = [&] {
        std::string text;
        for (long n = 1; n <= Manager()->CountLayers(); ++n) {
            bool layer = Nth(n)->IsSelected();
            // Rows count from 0 and layers from 1, and a Point holds its vertical part, the row,
            // first.
            bool row = Pane()->IsSelected(Point { short(n - 1), 0 });
            text += layer != row ? '?' : layer ? '1' : '0';
        }
        return text;
    };
    director->DoCommand(CLayerManagerDirector::kSelectMarkerLayers);
    EXPECT_EQ(selected(), "1100");
    director->DoCommand(CLayerManagerDirector::kSelectOtherLayers);
    EXPECT_EQ(selected(), "0011");
    director->DoCommand(CLayerManagerDirector::kSelectInverse);
    EXPECT_EQ(selected(), "1100");
    director->DoCommand(CLayerManagerDirector::kDeselectAll);
    EXPECT_EQ(selected(), "0000");
    director->DoCommand(CLayerManagerDirector::kSelectAll);
    EXPECT_EQ(selected(), "1111");
    EXPECT_EQ(director->GetDataPane()->GetSelectedCount(), 4);

    // Extending, the commands only add.
    Select({ 3 });
    // Stays on for the commands that follow. L1 in position 3 remains selected when the two
    // markers are added, giving 1110.
    director->DoCommand(CLayerManagerDirector::kExtendSelection);
    director->DoCommand(CLayerManagerDirector::kSelectMarkerLayers);
    EXPECT_EQ(selected(), "1110");
    // A plain inverse of 1110 would be 0001. While extending, the unselected L2 is added and
    // nothing is taken away.
    director->DoCommand(CLayerManagerDirector::kSelectInverse);
    EXPECT_EQ(selected(), "1111");
}

// Three stages on names: the results join from left to right by the earlier stage's join.
tSelectInfo** Criteria(const std::vector<std::pair<const char*, short>>& stages)
{
    // The block is sized for the number of stages and starts zeroed, so fields not set below are
    // 0. The caller owns the handle and has to dispose of it.
    Handle handle = NewHandleClear(SelectInfoSize(long(stages.size())));
    auto info = reinterpret_cast<tSelectInfo**>(handle);
    (**info).count = short(stages.size());
    for (size_t n = 0; n < stages.size(); ++n) {
        tStageInfo* stage = StageOf(info, long(n));
        stage->property = kPropName;
        stage->qualifier = 1; // contains
        stage->join = stages[n].second;
        // The name is stored as a Pascal string, length byte first, so it can be at most 255
        // characters long and needs no terminating null.
        stage->params[0] = UInt8(std::strlen(stages[n].first));
        std::memcpy(stage->params + 1, stages[n].first, stage->params[0]);
    }
    return info;
}

TEST_F(LayerCommandsTest, SelectSpecialJoinsTheStagesFromLeftToRight)
{
    CBenchMainDocument* document = MakeDocument(0);
    Activate(document);
    for (const char* name : { "AC", "BC", "A", "C", "AB" })
        AddLayer(Manager(), name, kImageLayer, 8);
    // (A or B) and C: with precedence, A or (B and C) would also take "A" and "AB".
    tSelectInfo** criteria = Criteria({ { "A", 1 }, { "B", 0 }, { "C", 0 } });
    director->SelectSpecial(criteria);
    std::string chosen;
    // Each added layer went on top, so the walk meets AB, C, A, BC, AC in that order, and BC is
    // collected before AC.
    for (long n = 1; n <= Manager()->CountLayers(); ++n) {
        if (Nth(n)->IsSelected()) {
            CBetterString name;
            Nth(n)->GetLayerName(name);
            chosen += std::string(name) + " ";
        }
    }
    // The first two stages take AB, A, BC and AC; joining the third with "and" keeps those that
    // contain C, which leaves BC and AC.
    EXPECT_EQ(chosen, "BC AC ");
    // A stage whose name length runs past its record reads no further than the record.
    StageOf(criteria, 0)->params[0] = 200;
    EXPECT_NO_THROW(director->SelectSpecial(criteria));
    // SelectSpecial leaves the criteria to its caller: the same handle served both calls above and
    // is disposed of here.
    DisposeHandle(reinterpret_cast<Handle>(criteria));
    EXPECT_EQ(FailureOf([&] { director->SelectSpecial(nullptr); }), memFullErr);
}

TEST_F(LayerCommandsTest, ThePalettesSettingsComeBackFromItsPreferences)
{
    CBenchMainDocument* document = MakeDocument(2);
    Activate(document);
    director->DoCommand(CLayerManagerDirector::kCompactRows);
    director->DoCommand(CLayerManagerDirector::kShowID);
    director->DoCommand(CLayerManagerDirector::kScrollToCurrent);
    director->DoCommand(CLayerManagerDirector::kShowOpticalPath);
    director->DoCommand(CLayerManagerDirector::kThumbsInBackground);
    director->DoCommand(CLayerManagerDirector::kExtendSelection);
    director->DoCommand(CLayerManagerDirector::kReverseSort);
    // Destroying the director is what writes the preferences, so the record can be read only after
    // this. The pointer dangles until the new director is assigned below, and nothing in between
    // may use it.
    delete director;
    Handle record = GetPrefResource(CLayerManagerDirector::kPrefsType, CLayerManagerDirector::kPrefsID, 0);
    ASSERT_NE(record, nullptr);
    // The 44 bytes are 8 bytes of settings, compared one by one, and 36 more that must be zero.
    ASSERT_EQ(GetHandleSize(record), 44);
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 8), (std::vector<int> { 1, 1, 1, 0, 0, 1, 0, 2 }));
    EXPECT_EQ(std::vector<int>(bytes + 8, bytes + 44), std::vector<int>(36, 0));
    DisposeHandle(record);

    // The new director takes its settings from the stored record while it is constructed; no
    // command is given before the checks.
    director = new CLayerManagerDirector(application.get(), docker);
    EXPECT_EQ(Pane()->GetViewState(), CLayerManagerPane::kCompactRows);
    EXPECT_EQ(Pane()->GetShowOption(), CLayerManagerPane::kShowID);
    EXPECT_EQ(Pane()->GetScrollOption(), 0);
    EXPECT_FALSE(Pane()->GetShowOpticalPath());
    EXPECT_TRUE(Pane()->GetUpdateThumbsInBackground());
    EXPECT_TRUE(director->IsExtending());
    EXPECT_FALSE(director->IsReversed()) << "the reverse order always starts off";
    EXPECT_EQ(Pane()->GetDefRowHeight(), CLayerManagerPane::kCompactRowHeight);
}

TEST_F(LayerCommandsTest, TheMoveMenuListsTheOtherImageWindows)
{
    CBenchMainDocument* source = MakeDocument(2, "Source");
    CBenchMainDocument* target = MakeDocument(1, "Target");
    // Brings the source's window to the front, although the target was made later, and the menu is
    // expected to list it first.
    source->GetWindow()->Select();
    Activate(source);
    Select({ 1 });
    director->UpdateMoveTargetMenu(false);
    MenuHandle menu = director->GetMenuBar()->GetRealMenu(CLayerManagerDirector::kMoveTargetMenu);
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> items;
    // Menu items count from 1 and the vector from 0, so items[2] below is menu item 3.
    for (short item = 1; item <= CountMenuItems(menu); ++item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        items.emplace_back(reinterpret_cast<char*>(text + 1), text[0]);
    }
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "Move Layers To");
    EXPECT_EQ(items[1], "-") << "one separator before the windows";
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    EXPECT_EQ(items[2], "Move to \xD2Source\xD3");
    EXPECT_EQ(items[3], "Move to \xD2Target\xD3");
    EXPECT_FALSE(IsMenuItemEnabled(menu, 3)) << "the source's own window";
    CharParameter mark = 0;
    GetItemMark(menu, 3, &mark);
    EXPECT_EQ(mark, CharParameter(0xD7));
    EXPECT_TRUE(IsMenuItemEnabled(menu, 4));
    EXPECT_EQ(director->GetTargetDocumentFromMenu(4), target);
    // Item 2 is the separator and item 5 lies past the end of the menu; both must give null rather
    // than some document.
    EXPECT_EQ(director->GetTargetDocumentFromMenu(2), nullptr);
    EXPECT_EQ(director->GetTargetDocumentFromMenu(5), nullptr);

    // Moving by the menu takes the selected layer to the target.
    director->DoCommand(-(long(CLayerManagerDirector::kMoveTargetMenu) * 65536 + 4));
    EXPECT_EQ(source->GetLayerManager()->CountLayers(), 1);
    EXPECT_EQ(target->GetLayerManager()->CountLayers(), 2);
    // The palette still shows the source, so its rows drop from 2 to 1 while the target grows to 2
    // layers.
    EXPECT_EQ(Pane()->GetRowCount(), 1);
}

} // namespace
