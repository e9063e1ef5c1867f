/*
 * Checks that undoable tasks restore exactly what they replaced and go away together with the
 * layer they act on. Image edits, layer properties, layer creation, image size and plug-in edits
 * are each taken through undo, and most through redo as well. Tasks that a layer's deletion will
 * delete are held by raw pointer, while the others belong to the test.
 */
#include "../../image/tests/SelectionTestSupport.h"

#include "documents/CChangeLayerTask.h"
#include "documents/CCreateLayerTask.h"
#include "documents/CImageSizeTask.h"
#include "foundation/CPlugInTask.h"
#include "image/CImageEditTask.h"
#include "plugin-host/CPlugInEditTask.h"

#include <cstring>

using namespace selection_test;

namespace {

// Hears when a task goes away.
class TaskWatcher : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason == kTaskDestroyed)
            ++destroyed;
    }
    int destroyed = 0;
};

// Builds a Pascal string: a length byte followed by the characters. The text must be at most 255
// bytes, as that is all the count and the buffer can hold.
struct PascalText {
    explicit PascalText(const std::string& text)
    {
        bytes[0] = UInt8(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    // The pointer leads into this object and is valid only while the object lives.
    operator StringPtr() { return bytes; }
    Str255 bytes = { 0 };
};

// Takes the length from the first byte, since a Pascal string has no terminating zero.
std::string Text(const unsigned char* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

class UndoTaskTest : public SelectionFixture { };

TEST_F(UndoTaskTest, ImageEditUndoAndRedoSwapTheImagesExactly)
{
    Paint(3, 3, 50);
    // The task keeps the image as it is at construction, so it has to be made before the edit it
    // is to undo.
    auto task = std::make_unique<CImageEditTask>(150, 5, layer);
    EXPECT_TRUE(task->CanUndo());
    EXPECT_EQ(task->GetOwner(), layer);
    Paint(3, 3, 90);
    Paint(4, 4, 91);
    task->Undo();
    EXPECT_TRUE(task->IsUndone());
    EXPECT_EQ(Pixel(3, 3), 50);
    EXPECT_EQ(Pixel(4, 4), 0);
    // Undo exchanged the two images rather than copying one back, so the edited pixels are still
    // there for redo.
    task->Redo();
    EXPECT_FALSE(task->IsUndone());
    EXPECT_EQ(Pixel(3, 3), 90);
    EXPECT_EQ(Pixel(4, 4), 91);
}

TEST_F(UndoTaskTest, NullLayerIsRefused)
{
    PascalText name("Edit");
    // The refusal comes from the constructor, so no half-made task is left behind.
    EXPECT_EQ(ErrorOf([&] { CImageEditTask task(name, nullptr); }), -108);
    short type = kMarkerLayer;
    EXPECT_EQ(ErrorOf([&] { CChangeLayerTask task(nullptr, 9, kChangeLayerType, &type); }), -108);
}

TEST_F(UndoTaskTest, DestroyingTheLayerDeletesItsTasks)
{
    TaskWatcher watcher;
    // Deleting the layer deletes both tasks, so a smart pointer here would delete them a second
    // time.
    auto* edit = new CImageEditTask(150, 5, layer);
    RGBColor red = { 0xFFFF, 0, 0 };
    auto* change = new CChangeLayerTask(layer, 9, kChangeMarkerColour, &red);
    watcher.DependUpon(edit);
    watcher.DependUpon(change);
    // Only the edit is handed to the director, which must forget it when it dies; the other task
    // dies without ever having been registered.
    director.Notify(edit);
    Manager()->DeleteLayer(layer);
    layer = nullptr;
    EXPECT_EQ(watcher.destroyed, 2);
    EXPECT_TRUE(director.tasks.empty());
}

TEST_F(UndoTaskTest, LayerPropertiesAreExchangedBothWays)
{
    layer->SetLayerOpacity(80);
    short opacity = 30;
    // The last argument is an untyped value whose type must suit the kind of change: a short for
    // opacity or layer type, a Pascal string for a name, a Boolean for transparency, an RGBColor
    // for the marker colour.
    auto opacityTask = std::make_unique<CChangeLayerTask>(layer, 9, kChangeOpacity, &opacity);
    opacityTask->Do();
    EXPECT_EQ(layer->GetLayerOpacity(), 30);
    opacityTask->Undo();
    EXPECT_EQ(layer->GetLayerOpacity(), 80);
    EXPECT_TRUE(opacityTask->IsUndone());
    opacityTask->Redo();
    EXPECT_EQ(layer->GetLayerOpacity(), 30);
    EXPECT_FALSE(opacityTask->IsUndone());

    Str255 oldName;
    PascalText newName("Nuclei");
    layer->GetLayerName(oldName);
    CChangeLayerTask nameTask(layer, 9, kChangeLayerName, newName);
    // The index passed was 9; a change of name reports 10 instead.
    EXPECT_EQ(nameTask.GetNameIndex(), 10);
    nameTask.Do();
    Str255 now;
    layer->GetLayerName(now);
    EXPECT_EQ(Text(now), "Nuclei");
    nameTask.Undo();
    layer->GetLayerName(now);
    EXPECT_EQ(Text(now), Text(oldName));

    // The old transparency is taken as "not opaque", which a layer below full opacity also is.
    layer->SetLayerOpacity(100);
    Boolean transparent = true;
    CChangeLayerTask transparency(layer, 9, kChangeTransparency, &transparent);
    transparency.Do();
    EXPECT_TRUE(layer->IsTransparent());
    // With full opacity set above, the old state was opaque. At the 30 left by the opacity task it
    // would have counted as transparent, and undo would have kept it so.
    transparency.Undo();
    EXPECT_FALSE(layer->IsTransparent());
}

TEST_F(UndoTaskTest, UndoingTheMarkerTypeBringsBackTheFullImage)
{
    // Two different values that one bit a pixel cannot hold, so only a saved copy of the image can
    // bring them back.
    Paint(5, 5, 123);
    Paint(6, 5, 7);
    short marker = kMarkerLayer;
    CChangeLayerTask task(layer, 9, kChangeLayerType, &marker);
    task.Do();
    EXPECT_EQ(layer->GetLayerType(), kMarkerLayer);
    EXPECT_EQ(layer->GetImage()->GetDepth(), 1);
    task.Undo();
    EXPECT_EQ(layer->GetLayerType(), kImageLayer);
    EXPECT_EQ(layer->GetImage()->GetDepth(), 8);
    EXPECT_EQ(Pixel(5, 5), 123);
    EXPECT_EQ(Pixel(6, 5), 7);
    // A second round shows that the full image is saved again on redo and not used up by the first
    // undo.
    task.Redo();
    EXPECT_EQ(layer->GetLayerType(), kMarkerLayer);
    task.Undo();
    EXPECT_EQ(layer->GetLayerType(), kImageLayer);
    EXPECT_EQ(Pixel(6, 5), 7);
}

TEST_F(UndoTaskTest, SettingTheSameTypeChangesNothing)
{
    short same = kImageLayer;
    CChangeLayerTask task(layer, 9, kChangeLayerType, &same);
    task.Do();
    // No conversion took place, so there is no image to keep, and undo must cope with having none.
    EXPECT_EQ(task.GetSavedImage(), nullptr);
    task.Undo();
    EXPECT_EQ(layer->GetLayerType(), kImageLayer);
    EXPECT_EQ(task.GetSavedImage(), nullptr);
}

TEST_F(UndoTaskTest, CreatedLayerLeavesAndComesBack)
{
    PascalText name("Overlay");
    auto task = std::make_unique<CCreateLayerTask>(4, kImageLayer, 8, Manager(), name);
    EXPECT_EQ(task->GetLayer(), nullptr);
    task->Do();
    ASSERT_NE(task->GetLayer(), nullptr);
    EXPECT_EQ(Manager()->CountLayers(), 2);
    // Undo takes the layer out of the manager but keeps the object, which redo then puts back.
    task->Undo();
    EXPECT_EQ(Manager()->CountLayers(), 1);
    task->Redo();
    EXPECT_EQ(Manager()->CountLayers(), 2);
    Str255 now;
    task->GetLayer()->GetLayerName(now);
    EXPECT_EQ(Text(now), "Overlay");

    // Dropped while undone: the layer that no manager holds goes with the task.
    layer_test::CodeRecorder layerCodes;
    layerCodes.DependUpon(task->GetLayer());
    // Undone again, the layer is held by the task alone, so destroying the task must destroy it
    // too; the recorder hears its last code then.
    task->Undo();
    task.reset();
    EXPECT_EQ(layerCodes.codes.back(), "lyrx");
    EXPECT_EQ(Manager()->CountLayers(), 1);
}

TEST_F(UndoTaskTest, DeletingACreatedLayerDeletesTheTask)
{
    TaskWatcher watcher;
    auto* task = new CCreateLayerTask(4, kImageLayer, 8, Manager(), nullptr);
    watcher.DependUpon(task);
    task->Do();
    // This deletes the task as well, so the pointer must not be used afterwards.
    Manager()->DeleteLayer(task->GetLayer());
    EXPECT_EQ(watcher.destroyed, 1);
}

TEST_F(UndoTaskTest, ImageSizeChangesAndComesBack)
{
    CImageSizeTask task(7, document.get());
    // One side grows from 40 to 64 and the other shrinks from 30 to 20, so undo has to reverse
    // both directions.
    task.SetDimensions(64, 20, 1);
    task.Do();
    short width, height;
    document->GetSize(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 20);
    task.Undo();
    document->GetSize(&width, &height);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    task.Redo();
    document->GetSize(&width, &height);
    EXPECT_EQ(width, 64);
}

TEST_F(UndoTaskTest, PlugInEditsUndoBySwapOnlyWhenTheCoreIsAsked)
{
    PascalText name("Filter");
    Paint(2, 2, 40);
    CPlugInEditTask swapped(name, layer, nullptr, -1);
    CPlugInEditTask ownUndo(name, layer, nullptr, 5);
    Paint(2, 2, 99);
    // This one goes first, while the pixel is 99: after the swapping undo it would be 40 already
    // and the check could tell nothing. The task made with 5 leaves the image alone, the one with
    // -1 swaps it.
    ownUndo.Undo();
    EXPECT_EQ(Pixel(2, 2), 99);
    swapped.Undo();
    EXPECT_EQ(Pixel(2, 2), 40);
    EXPECT_TRUE(swapped.IsUndone());
    CTabHandle colours = swapped.GetCTabCopy();
    ASSERT_NE(colours, nullptr);
    // ctSize is the number of entries less one, so 255 means a full table of 256 colours.
    EXPECT_EQ((**colours).ctSize, 255);
}

TEST_F(UndoTaskTest, TaskNames)
{
    PascalText name("Delete Measurements");
    // A task given a name directly returns that text, with no index needed; this kind also has no
    // owner.
    CPlugInTask plugIn(name);
    Str255 out;
    plugIn.GetTaskString(out);
    EXPECT_EQ(Text(out), "Delete Measurements");
    EXPECT_EQ(plugIn.GetOwner(), nullptr);

    CImageEditTask named(name, layer);
    named.GetTaskString(out);
    EXPECT_EQ(Text(out), "Delete Measurements");
}

} // namespace
