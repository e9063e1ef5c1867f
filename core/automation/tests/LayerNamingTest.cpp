/*
 * Tests renaming layers one after another in a single dialog, and the one undo task that collects
 * those renames. Most tests drive the dialog with its commands and then look at the layer names
 * and at the last task the application holds. The last test builds the task by hand, to see how
 * its records follow layers that are deleted or taken out of the list.
 */
#include "automation/MChangeMultipleLayersNamesTask.h"
#include "automation/MSetLayerNameDialog.h"

#include "LayerDocumentFixture.h"
#include "controls/CButton.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with three unselected, unlocked layers A, B and C; the vector keeps them in the
// order they were added, whatever their order in the document.
class LayerNamingTest : public LayerDocumentFixture {
protected:
    static void SetUpTestSuite() { OpenResourcesWith("layer-naming", { "LayerNaming.r" }); }
    void SetUp() override
    {
        LayerDocumentFixture::SetUp();
        document = NewDocument(8, 6);
        for (const char* name : { "A", "B", "C" })
            layers.push_back(AddLayer(document, { 0, 0, 0 }, false, name));
    }

    CLayerManager* Manager() const { return document->GetLayerManager(); }
    // All names in list order with a space between, such as "X Y Z", so that one comparison covers
    // names and order.
    std::string Names() const
    {
        std::string names;
        for (long n = 1; n <= Manager()->CountLayers(); ++n) {
            CBetterString name;
            Manager()->GetNthLayer(n)->GetLayerName(name);
            names += std::string(name.View()) + (n < Manager()->CountLayers() ? " " : "");
        }
        return names;
    }
    static bool Enabled(MSetLayerNameDialog& dialog, short item) { return dialog.GetControlState(item); }
    // The document's undoable task, as the application holds it.
    CTask* LastTask() const { return app->GetLastTask(); }

    CBenchMainDocument* document = nullptr;
    std::vector<CLayer*> layers;
};

} // namespace

TEST_F(LayerNamingTest, PreviousAndNextSkipLockedLayersAndStopAtTheEnds)
{
    // With the middle layer locked, the first and last are each other's neighbours for the dialog.
    layers[1]->Lock();
    MSetLayerNameDialog dialog(*Manager(), *layers[0]);
    CBetterString shown;
    dialog.GetTextItemText(kLayerNameItem, shown);
    EXPECT_EQ(shown, "A");
    // Whether the first layer added is the top one is asked, and the expected buttons and the
    // command follow from the answer.
    const bool firstIsTop = Manager()->GetLayerAbove(layers[0]) == nullptr;
    CLayer* other = layers[2];
    EXPECT_EQ(Enabled(dialog, kPreviousLayerItem), !firstIsTop);
    EXPECT_EQ(Enabled(dialog, kNextLayerItem), firstIsTop);
    layer_test::CodeRecorder manager;
    // Listening starts after the dialog is built, so the first code recorded comes from the
    // command.
    manager.DependUpon(Manager());
    dialog.DoCommand(firstIsTop ? kNextLayerCommand : kPreviousLayerCommand);
    EXPECT_EQ(dialog.GetCurrentLayer(), other) << "the locked layer between is skipped";
    ASSERT_FALSE(manager.codes.empty());
    EXPECT_EQ(manager.codes.front(), "LayS") << "the layer becomes the current one";
    EXPECT_EQ(manager.data.front(), other);
    EXPECT_EQ(Enabled(dialog, kPreviousLayerItem), firstIsTop);
    EXPECT_EQ(Enabled(dialog, kNextLayerItem), !firstIsTop);

    // Now both other layers are locked, which leaves nowhere to go from the first.
    layers[2]->Lock();
    MSetLayerNameDialog single(*Manager(), *layers[0]);
    EXPECT_FALSE(Enabled(single, kPreviousLayerItem));
    EXPECT_FALSE(Enabled(single, kNextLayerItem));
}

TEST_F(LayerNamingTest, OneVisitIsOneUndoForEveryRename)
{
    const std::string before = Names();
    CLayer* first = Manager()->GetNthLayer(1);
    {
        // The inner scope ends the dialog's life before the names and the task are examined.
        MSetLayerNameDialog dialog(*Manager(), *first);
        dialog.SetTextItemText(kLayerNameItem, CBetterString("X"));
        dialog.DoCommand(kNextLayerCommand);
        dialog.SetTextItemText(kLayerNameItem, CBetterString("Y"));
        dialog.DoCommand(kPreviousLayerCommand);
        // The same layer again: still one record for it, so that undo gives back its first name.
        dialog.SetTextItemText(kLayerNameItem, CBetterString("Z"));
        dialog.DoCommand(kOKCommand);
    }
    const std::string after = Names();
    // The first four characters cover the two renamed layers; the third keeps its own name.
    EXPECT_EQ(after.substr(0, 4), "Z Y ");
    auto* task = dynamic_cast<MChangeMultipleLayersNamesTask*>(LastTask());
    ASSERT_NE(task, nullptr);
    // Three renames but two layers, so two records.
    EXPECT_EQ(task->CountRecords(), 2);
    Str255 undoText;
    task->GetTaskString(undoText);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(undoText + 1), undoText[0]), "Layer Names");
    task->Undo();
    EXPECT_EQ(Names(), before);
    task->Redo();
    EXPECT_EQ(Names(), after);
}

TEST_F(LayerNamingTest, CancelKeepsWhatNextStoredAndUnchangedNamesUndoToThemselves)
{
    const std::string before = Names();
    {
        MSetLayerNameDialog dialog(*Manager(), *Manager()->GetNthLayer(1));
        // Next and Previous each store the name shown even if it is unchanged, so there is a task
        // although no name differs.
        dialog.DoCommand(kNextLayerCommand);
        dialog.DoCommand(kPreviousLayerCommand);
        dialog.SetTextItemText(kLayerNameItem, CBetterString("never stored"));
        // Drops the text typed since the last step; what was stored before stays.
        dialog.DoCommand(kCancelCommand);
    }
    EXPECT_EQ(Names(), before);
    auto* task = dynamic_cast<MChangeMultipleLayersNamesTask*>(LastTask());
    ASSERT_NE(task, nullptr);
    task->Undo();
    EXPECT_EQ(Names(), before);
    task->Redo();
    EXPECT_EQ(Names(), before);

    // Nothing stored: no task.
    app->NotifyClean(nullptr);
    { MSetLayerNameDialog dialog(*Manager(), *Manager()->GetNthLayer(1)); }
    EXPECT_EQ(LastTask(), nullptr);
}

TEST_F(LayerNamingTest, UndoAfterARenamedLayerIsDeletedRestoresTheOthersAndTheTaskGoesWithItsLastLayer)
{
    CLayer* first = Manager()->GetNthLayer(1);
    CLayer* second = Manager()->GetNthLayer(2);
    CBetterString secondName;
    second->GetLayerName(secondName);
    auto* task = new MChangeMultipleLayersNamesTask(*Manager());
    task->SetOwner(Manager());
    task->ChangeALayerName(SInt32(first->GetLayerID()), CBetterString("X"));
    task->ChangeALayerName(SInt32(second->GetLayerID()), CBetterString("Y"));
    // A second name for the same layer updates its record, so the task holds two records, not
    // three.
    task->ChangeALayerName(SInt32(first->GetLayerID()), CBetterString("W"));
    app->Notify(task);

    // Destroying the layer takes its record out of the task, while the task stays alive for the
    // other one.
    Manager()->DeleteLayer(first);
    ASSERT_EQ(LastTask(), task);
    EXPECT_EQ(task->CountRecords(), 1);
    task->Undo();
    CBetterString name;
    second->GetLayerName(name);
    EXPECT_EQ(name, secondName);

    // A layer taken out of the list but not destroyed (its deletion may be undone) is passed over.
    Manager()->RemoveLayer(second, false);
    task->Redo();
    second->GetLayerName(name);
    // The redo would have made this name "Y" had the layer still been in the list.
    EXPECT_EQ(name, secondName);

    // The layer was removed without being destroyed, so the test has to delete it. The task goes
    // with it, and its pointer must not be used after this.
    delete second;
    EXPECT_EQ(LastTask(), nullptr) << "the task deleted itself with its last layer";
}
