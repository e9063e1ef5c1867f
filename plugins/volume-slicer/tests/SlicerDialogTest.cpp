// The volume slicer dialog: the count that follows the distance, the ratio's floor and its repair, the slices
// OK makes in a new document and in the document itself, the preview on either side of the line, and its
// settings kept through the preferences and a settings set.

#include "SlicerFixture.h"

#include "CVolumeSlicerSettings.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CPlugInTask.h"
#include "controls/ProgressDialog.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "image/CGWorld.h"
#include "toolbox/storage/MacMemory.h"

#include <cmath>
#include <limits>

using namespace slicer_test;

namespace {

Point P(short h, short v)
{
    return Point { v, h };
}

const RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };
constexpr UInt16 kEscapeKey = 0x35;

// The image rectangle of a 240 x 120 layer in the pane: (40, 82)-(280, 202), one pane pixel per image pixel.
constexpr short kTop = 82;

class SlicerDialogTest : public SlicerFixture {
protected:
    // A horizontal line across the whole image at image row y, the second line side pane pixels below it.
    void Line(short y, double side)
    {
        Pane().UseTheseSettings(P(40, short(kTop + y)), P(280, short(kTop + y)), side, 0, kWhite);
        dialog->ProviderChanged(&Pane(), CVolumeSlicerControlPane::kSecondLineMoved, nullptr);
    }
};

TEST_F(SlicerDialogTest, TheCountFollowsTheDistanceDownToWholePixels)
{
    AddStack(4);
    Open();
    EXPECT_DOUBLE_EQ(Pane().GetScale(), 1.0);
    Line(10, 10.6);
    Command(kCountFollowsDistanceCommand);
    EXPECT_EQ(Field(kSliceCountItem), 10);
    EXPECT_DOUBLE_EQ(dialog->GetSliceStep(), 1.0);
    // A user count of 1 lies on the line; 2 puts one slice on each line.
    Command(kUserCountCommand);
    SetField(kSliceCountItem, 1);
    EXPECT_DOUBLE_EQ(dialog->GetSliceStep(), 0.0);
    SetField(kSliceCountItem, 2);
    EXPECT_DOUBLE_EQ(dialog->GetSliceStep(), 10.6);
    // The position cannot pass the count.
    Command(kNextSliceCommand);
    Command(kNextSliceCommand);
    EXPECT_EQ(Field(kSlicePositionItem), 2);
}

TEST_F(SlicerDialogTest, TheRatioHasAFloorAndNotANumberBecomesOne)
{
    AddStack(4);
    Open();
    struct Case {
        double typed, local, height;
    };
    const double most = CGWorld::GetMaximumImageDimension();
    const Case cases[] = { { -5, 0.001, 1 }, { 0, 0.001, 1 }, { 2.5, 2.5, 10 }, { 1e9, 1e9, most } };
    for (const Case& c : cases) {
        SetField(kSpacingRatioItem, c.typed);
        dialog->DialogToLocal();
        EXPECT_DOUBLE_EQ(dialog->GetSpacingRatio(), c.local) << c.typed;
        EXPECT_EQ(dialog->GetNewDocumentHeight(), short(c.height)) << c.typed;
    }
    SetField(kSpacingRatioItem, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(dialog->GetNewDocumentHeight(), 4);
    EXPECT_EQ(Field(kSpacingRatioItem), 1.0);
    dialog->DialogToLocal();
    EXPECT_DOUBLE_EQ(dialog->GetSpacingRatio(), 1.0);
    // The arrows: one up, one down, and a negative ratio becomes the floor.
    Command(kRatioUpCommand);
    EXPECT_EQ(Field(kSpacingRatioItem), 2.0);
    SetField(kSpacingRatioItem, -3);
    Command(kRatioDownCommand);
    EXPECT_EQ(Field(kSpacingRatioItem), 0.001);
}

// Column i of a slice along image row y samples x = 240 - i: column 0 lies on the line's end, just outside the
// image, and is blank.
TEST_F(SlicerDialogTest, OKMakesOneLayerPerSliceInANewDocumentOfTheLineByTheStretchedStack)
{
    AddStack(5);
    Open();
    Line(30, 6);
    Command(kUserCountCommand);
    SetField(kSliceCountItem, 3);
    SetField(kSpacingRatioItem, 1);
    dialog->DoSlice();
    ASSERT_EQ(module->made.size(), 1u);
    CBenchMainDocument* made = dialog->GetNewDocument();
    ASSERT_EQ(made, module->made.front()->document.get());
    short w = 0, h = 0;
    made->GetSize(&w, &h);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 5);
    CLayerManager* slices = made->GetLayerManager();
    ASSERT_EQ(slices->CountLayers(), 3);
    EXPECT_EQ(Manager()->CountLayers(), 5) << "the stack itself is left alone";
    for (long s = 1; s <= 3; ++s) {
        CLayer* layer = slices->GetNthLayer(s);
        EXPECT_EQ(NameOf(layer).rfind("Slice ", 0), 0u) << NameOf(layer);
        CLayerLocker lock(layer, false);
        const std::vector<UInt8> values = imageops_test::ValuesOf<UInt8>(*layer->GetImage());
        ASSERT_EQ(values.size(), 240u * 5u);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(values[std::size_t(k) * 240], 255) << "the default blank colour, black; slice " << s;
            for (int i = 1; i < 240; ++i)
                ASSERT_EQ(values[std::size_t(k) * 240 + std::size_t(i)], Value(k, 240 - i))
                    << "slice " << s << " row " << k << " column " << i;
        }
    }
}

TEST_F(SlicerDialogTest, ADeepStackMakesDeepSlicesOfItsOwnValues)
{
    AddStack(3, true);
    Open();
    Line(30, 4);
    Command(kUserCountCommand);
    SetField(kSliceCountItem, 2);
    SetField(kSpacingRatioItem, 1);
    dialog->DoSlice();
    CBenchMainDocument* made = dialog->GetNewDocument();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetLayerManager()->CountLayers(), 2);
    CLayer* layer = made->GetLayerManager()->GetNthLayer(1);
    EXPECT_TRUE(layer->IsDeepGreyscaleLayer());
    CLayerLocker lock(layer, false);
    const std::vector<UInt16> values = imageops_test::ValuesOf<UInt16>(*layer->GetImage());
    ASSERT_EQ(values.size(), 240u * 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(values[std::size_t(k) * 240], 255) << "the blank grey, written as it is";
        for (int i = 1; i < 240; ++i)
            ASSERT_EQ(values[std::size_t(k) * 240 + std::size_t(i)], Value(k, 240 - i)) << k << " " << i;
    }
}

TEST_F(SlicerDialogTest, LayersOfMixedTypesMakeColourSlices)
{
    AddLayer(0);
    AddLayer(1, true);
    Open();
    EXPECT_TRUE(dialog->HasMixedTypes());
    Line(30, 0);
    dialog->DoSlice();
    CBenchMainDocument* made = dialog->GetNewDocument();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetLayerManager()->CountLayers(), 1);
    EXPECT_EQ(made->GetLayerManager()->GetNthLayer(1)->GetLayerDepth(), 32);
}

TEST_F(SlicerDialogTest, SlicesIntoTheDocumentAreCentredOnIt)
{
    AddStack(4);
    Open();
    Line(30, 0);
    dialog->SetControlValue(kThisDocumentItem, 1);
    dialog->SetControlValue(kNewDocumentItem, 0);
    SetField(kSpacingRatioItem, 10);
    dialog->DoSlice();
    EXPECT_TRUE(module->made.empty());
    ASSERT_EQ(Manager()->CountLayers(), 5);
    CLayer* slice = Manager()->GetLastAddedLayer();
    ASSERT_NE(slice, nullptr);
    Rect bounds;
    slice->GetLayerBounds(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, 240);
    EXPECT_EQ(bounds.bottom - bounds.top, 120);
}

namespace {

// The application that keeps the last undo task, and the layers of a manager from the top.
class UndoApplication : public CApplication {
public:
    UndoApplication()
        : CApplication(0, 1000, 500, 200)
    {
    }
};

std::vector<CLayer*> LayersOf(CLayerManager* manager)
{
    std::vector<CLayer*> layers;
    for (CLayer* layer = manager->GetLayerBelow(nullptr); layer; layer = manager->GetLayerBelow(layer))
        layers.push_back(layer);
    return layers;
}

} // namespace

// Slices made into the document itself are one step of undo: Undo takes every one away and leaves the stack and
// its current layer as they were, Redo puts the same slices back in their places, as many times as asked; the
// task that goes while it holds the slices frees them.
TEST_F(SlicerDialogTest, FiveSlicesIntoTheDocumentAreUndoneAndRedoneAsOneStep)
{
    ASSERT_EQ(gApplication, nullptr);
    UndoApplication application;
    AddStack(5);
    CLayer* current = Manager()->GetNthLayer(3);
    Manager()->SelectLayer(current);
    const std::vector<CLayer*> stack = LayersOf(Manager());
    Open();
    Line(30, 8);
    Command(kUserCountCommand);
    SetField(kSliceCountItem, 5);
    SetField(kSpacingRatioItem, 1);
    dialog->SetControlValue(kThisDocumentItem, 1);
    dialog->SetControlValue(kNewDocumentItem, 0);
    document->document->SetChanged(false);
    dialog->DoSlice();
    const std::vector<CLayer*> sliced = LayersOf(Manager());
    ASSERT_EQ(sliced.size(), 10u);
    EXPECT_EQ(std::vector<CLayer*>(sliced.begin(), sliced.begin() + 5), stack);
    for (size_t s = 5; s < 10; ++s)
        EXPECT_EQ(NameOf(sliced[s]), "Slice " + std::to_string(s - 4));
    std::vector<std::vector<UInt8>> pixels;
    for (size_t s = 5; s < 10; ++s) {
        CLayerLocker lock(sliced[s], false);
        pixels.push_back(imageops_test::ValuesOf<UInt8>(*sliced[s]->GetImage()));
    }
    ASSERT_NE(application.GetLastTask(), nullptr);
    EXPECT_EQ(application.GetLastTask()->GetOwner(), document->document.get());
    Str255 name;
    ASSERT_NE(dynamic_cast<CPlugInTask*>(application.GetLastTask()), nullptr);
    dynamic_cast<CPlugInTask*>(application.GetLastTask())->GetTaskString(name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Volume Slicing");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        application.DoCommand(CApplication::kUndoCommand);
        EXPECT_EQ(LayersOf(Manager()), stack);
        EXPECT_EQ(Manager()->GetLastAddedLayer(), nullptr) << "no pointer to a slice that is out";
        EXPECT_EQ(document->document->GetCurrentLayer(), current);
        EXPECT_TRUE(document->document->GetChanged());
        application.DoCommand(CApplication::kUndoCommand);
        EXPECT_EQ(LayersOf(Manager()), sliced);
        for (size_t s = 5; s < 10; ++s) {
            CLayerLocker lock(sliced[s], false);
            EXPECT_EQ(imageops_test::ValuesOf<UInt8>(*sliced[s]->GetImage()), pixels[s - 5]) << NameOf(sliced[s]);
        }
    }
    // Undone, then forgotten by the application: the slices go with the task.
    application.DoCommand(CApplication::kUndoCommand);
    struct Watcher : CCollaborator {
        void ProviderChanged(CCollaborator*, long reason, void*) override { deleted += reason == kLayerDeleted; }
        int deleted = 0;
    } watcher;
    for (size_t s = 5; s < 10; ++s)
        watcher.DependUpon(sliced[s]);
    application.NotifyClean(nullptr);
    EXPECT_EQ(watcher.deleted, 5);
    EXPECT_EQ(LayersOf(Manager()), stack);
    dialog.reset();
}

// The new document every image document's live video layer comes with, as the application makes them: the slices
// made into it leave the first slice current, not the video layer.
TEST_F(SlicerDialogTest, AVolumeSliceIntoANewDocumentLeavesItsFirstSliceCurrent)
{
    UndoApplication application;
    module->withVideoLayer = true;
    AddStack(3);
    Open();
    Line(30, 4);
    Command(kUserCountCommand);
    SetField(kSliceCountItem, 2);
    dialog->DoSlice();
    CBenchMainDocument* made = dialog->GetNewDocument();
    ASSERT_NE(made, nullptr);
    CLayerManager* layers = made->GetLayerManager();
    ASSERT_EQ(layers->CountLayers(), 3);
    EXPECT_EQ(layers->GetNthLayer(1)->GetLayerType(), kVideoLayer) << "kept";
    ASSERT_NE(made->GetCurrentLayer(), nullptr);
    EXPECT_EQ(NameOf(made->GetCurrentLayer()), "Slice 1");
    // Its undo goes with the new document.
    ASSERT_NE(application.GetLastTask(), nullptr);
    EXPECT_EQ(application.GetLastTask()->GetOwner(), made);
    application.DoCommand(CApplication::kUndoCommand);
    EXPECT_EQ(layers->CountLayers(), 1);
    EXPECT_EQ(made->GetCurrentLayer(), layers->GetNthLayer(1));
    application.DoCommand(CApplication::kUndoCommand);
    EXPECT_EQ(layers->CountLayers(), 3);
    // Without the video layer, a redo gives the document a current layer again.
    module->withVideoLayer = false;
    Open();
    Line(30, 4);
    Command(kUserCountCommand);
    SetField(kSliceCountItem, 2);
    dialog->DoSlice();
    CBenchMainDocument* bare = dialog->GetNewDocument();
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(bare, made);
    application.DoCommand(CApplication::kUndoCommand);
    EXPECT_EQ(bare->GetLayerManager()->CountLayers(), 0);
    application.DoCommand(CApplication::kUndoCommand);
    ASSERT_NE(bare->GetCurrentLayer(), nullptr);
    EXPECT_EQ(NameOf(bare->GetCurrentLayer()), "Slice 1");
    application.KillUndoTasks(bare);
    EXPECT_EQ(application.GetLastTask(), nullptr);
    dialog.reset();
}

// A long slicing shows its progress once it has worked a tenth of a second, and Stop there ends it after the
// slice in hand; the slices made stay, and are one undo step.
TEST_F(SlicerDialogTest, ALongSlicingShowsItsProgressAndStops)
{
    UndoApplication application;
    AddStack(4);
    Open();
    Line(30, 10);
    Command(kUserCountCommand);
    SetField(kSliceCountItem, 10);
    dialog->SetControlValue(kThisDocumentItem, 1);
    dialog->SetControlValue(kNewDocumentItem, 0);
    // Each slice takes 60 ms of the virtual clock; Escape comes while the third is made.
    struct Clockwork : CCollaborator {
        void ProviderChanged(CCollaborator*, long reason, void* info) override
        {
            // The manager tells of a new layer more than once.
            if (reason != kLayerAdded || info == last)
                return;
            last = info;
            ++added;
            toolbox::AdvanceClock(60000);
            WindowRef front = FrontWindow();
            if (added == 3) {
                progressShown = front && IsWindowVisible(front);
                toolbox::PostKey(kEscapeKey);
            }
        }
        void* last = nullptr;
        int added = 0;
        bool progressShown = false;
    } clockwork;
    toolbox::UseVirtualClock(true);
    toolbox::ResetEvents();
    clockwork.DependUpon(Manager());
    dialog->DoSlice();
    clockwork.CancelDependency(Manager());
    toolbox::UseVirtualClock(false);
    EXPECT_TRUE(clockwork.progressShown) << "shown after 120 ms";
    EXPECT_FALSE(gProgressUp);
    const long made = Manager()->CountLayers() - 4;
    EXPECT_GE(made, 3);
    EXPECT_LT(made, 10) << "stopped";
    application.DoCommand(CApplication::kUndoCommand);
    EXPECT_EQ(Manager()->CountLayers(), 4);
    application.NotifyClean(nullptr);
    dialog.reset();
    toolbox::ResetEvents();
}

TEST_F(SlicerDialogTest, EverySliceOnTheNegativeSideCanBePreviewed)
{
    AddStack(4);
    Open();
    Line(60, -12);
    Command(kUserCountCommand);
    SetField(kSliceCountItem, 3);
    Command(kNextSliceCommand);
    Command(kNextSliceCommand);
    EXPECT_EQ(Field(kSlicePositionItem), 3);
    EXPECT_DOUBLE_EQ(Pane().GetCurrentSlice(), -12);
    dialog->RedrawSubview(&Pane());
    EXPECT_EQ(Field(kSlicePositionItem), 3) << "drawing the pane keeps the slice shown";
    ASSERT_NE(dialog->GetPreviewImage(), nullptr);
}

TEST_F(SlicerDialogTest, SettingsKeepTheSecondLineOnThePositiveSide)
{
    AddStack(4);
    Open();
    Line(60, -12);
    Command(kUserCountCommand);
    SetField(kSliceCountItem, 4);
    SetField(kSpacingRatioItem, 2.5);
    Handle set = NewHandle(0);
    dialog->SaveSettingsToHandle(set);
    CVolumeSlicerSettings stored;
    stored.ReadStream(set);
    EXPECT_EQ(stored.start.h, 280);
    EXPECT_EQ(stored.end.h, 40);
    EXPECT_DOUBLE_EQ(stored.distance, 12);
    EXPECT_EQ(stored.count, 4);

    // Read back, the second line lies where it was, now on the positive side of the exchanged line.
    const Point second = Pane().GetSecondStart();
    Line(10, 0);
    dialog->LoadSettingsFromHandle(set);
    EXPECT_DOUBLE_EQ(Pane().GetSideLength(), 12);
    EXPECT_EQ(Pane().GetSecondEnd().h, second.h);
    EXPECT_EQ(Pane().GetSecondEnd().v, second.v);
    EXPECT_EQ(Field(kSpacingRatioItem), 2.5);
    DisposeHandle(set);

    // Closing keeps them in the preferences, and the next dialog starts from them.
    dialog.reset();
    Open();
    EXPECT_EQ(Pane().GetStart().h, 280);
    EXPECT_EQ(Field(kSliceCountItem), 4);
    EXPECT_FALSE(dialog->CountFollowsDistance());
}

// A set saved while the count follows the distance brings that choice back.
TEST_F(SlicerDialogTest, ASetKeepsTheCountFollowingTheDistance)
{
    AddStack(4);
    Open();
    Line(60, 12);
    Command(kCountFollowsDistanceCommand);
    EXPECT_EQ(dialog->GetControlValue(kCountFollowsDistanceItem), 1);
    Handle set = NewHandle(0);
    dialog->SaveSettingsToHandle(set);
    CVolumeSlicerSettings stored;
    stored.ReadStream(set);
    EXPECT_TRUE(stored.countFollowsDistance);
    dialog->LoadSettingsFromHandle(set);
    EXPECT_TRUE(dialog->CountFollowsDistance());
    EXPECT_EQ(dialog->GetControlValue(kCountFollowsDistanceItem), 1);
    DisposeHandle(set);
}

} // namespace
