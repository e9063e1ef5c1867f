/*
 * Moves and copies selected layers between image documents and checks which layers arrive, how
 * they are fitted, and which window is taken as the destination. The tasks are steered by numbered
 * parameters: 1, 2, 4 and 6 choose the destination, 3 and 5 belong to choices 2 and 4, 7 to 9
 * choose the fitting, and 10 brings the destination to the front. A window chosen in the set-up is
 * remembered by title in the step's private data, not by its place in the menu. The later tests
 * cover that storage, the descriptions and the set-up dialog, which must agree with what a run
 * does.
 */
#include "automation/MAutomatorTaskSetupDialog.h"
#include "automation/MCopySelectedLayersAutoTask.h"
#include "automation/MMoveSelectedLayersAutoTask.h"

#include "DialogItemPlace.h"
#include "LayerDocumentFixture.h"
#include "support/AutomationTestRunner.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using layer_test::PixelOf;
using layer_test::RGB8;
using quorvex_test::AutomationTestRunner;

namespace {

using Settings = std::map<short, const char*>;

const RGB8 kRed { 255, 0, 0 }, kGreen { 0, 255, 0 }, kBlue { 0, 0, 255 };

// Joins the layer names in layer order with single blanks, so that one comparison covers count,
// order and names. A document without layers gives an empty string.
std::string Names(CBenchMainDocument* document)
{
    std::string names;
    CLayerManager* layers = document->GetLayerManager();
    for (long n = 1; n <= layers->CountLayers(); ++n) {
        CBetterString name;
        layers->GetNthLayer(n)->GetLayerName(name);
        names += (n > 1 ? " " : "") + std::string(name.View());
    }
    return names;
}

class MoveCopyLayersTest : public LayerDocumentFixture {
protected:
    static void SetUpTestSuite() { OpenResourcesWith("move-copy-layers", { "LayerTasks.r" }); }

    // A document with its window titled title.
    CBenchMainDocument* Titled(const char* title, short width, short height)
    {
        // The window takes a Pascal string, so the C title is converted first.
        CBenchMainDocument* document = NewDocument(width, height);
        Str255 name;
        CopyCStringToPascal(title, name);
        document->GetWindow()->SetTitle(name);
        return document;
    }
    // A source of three layers A, B, C (B locked), all selected, and an unselected D.
    CBenchMainDocument* Source(short width = 8, short height = 6)
    {
        CBenchMainDocument* source = Titled("Source", width, height);
        AddLayer(source, kRed, true, "A");
        // B is selected but locked, and the tasks pass over it: moving or copying from this source
        // takes "A C".
        AddLayer(source, kGreen, true, "B")->Lock();
        AddLayer(source, kBlue, true, "C");
        AddLayer(source, kRed, false, "D");
        return source;
    }

    // One use of task on target with those parameters (by id); the run's status.
    long Run(MAutomatorTask& task, CBenchMainDocument* target, const Settings& settings,
        const char* chosenWindow = nullptr)
    {
        // A new runner for each call, so no step from an earlier run is repeated. Parameters left
        // out of settings keep the task's defaults. The chosen window's title goes into the step's
        // private data through the move task's static method, which serves the copy task too.
        AutomationTestRunner runner;
        runner.SetTarget(target);
        MAutomatorTaskData& step = runner.AddStep(&task);
        for (const auto& [id, value] : settings)
            AutomationTestRunner::AddParameter(step, id, kParamInput, value);
        if (chosenWindow)
            MMoveSelectedLayersAutoTask::SetChosenWindowTitle(&step, CBetterString(chosenWindow));
        return runner.Run();
    }
    // Fills task data that belongs to no runner, for asking a task for its description without
    // running it.
    static MAutomatorTaskData WithSettings(const Settings& settings)
    {
        MAutomatorTaskData data;
        for (const auto& [id, value] : settings)
            AutomationTestRunner::AddParameter(data, id, kParamInput, value);
        return data;
    }

    // The desktop keeps the list of windows in which the tasks look for image windows.
    void SetUp() override
    {
        // The base fixture comes first because the desktop is built on its application object.
        LayerDocumentFixture::SetUp();
        gDesktop = new CDesktop(app.get());
        move = std::make_unique<MMoveSelectedLayersAutoTask>();
        copy = std::make_unique<MCopySelectedLayersAutoTask>();
    }
    void TearDown() override
    {
        // The base fixture is torn down while gDesktop still exists, since the desktop lists the
        // windows; afterwards the pointer is cleared so that nothing finds a deleted desktop.
        LayerDocumentFixture::TearDown();
        delete gDesktop;
        gDesktop = nullptr;
    }

    std::unique_ptr<MMoveSelectedLayersAutoTask> move;
    std::unique_ptr<MCopySelectedLayersAutoTask> copy;
};

// Destination choices: the first image window, or the window named by parameter 5.
const Settings kToFirstWindow { { 1, "0" }, { 6, "1" } };
// Switches off parameter 1, the new-window choice that is on by default, and turns on choice 4.
// The title must bring its own double quotes, as in "\"Target\"", because parameter 5 is given as
// a quoted text and not as bare letters.
Settings ToWindowNamed(const char* title)
{
    return { { 1, "0" }, { 4, "1" }, { 5, title } };
}

} // namespace

TEST_F(MoveCopyLayersTest, ByDefaultANewDocumentOfTheSourceSizeReceivesTheLayersQuietly)
{
    CBenchMainDocument* source = Source(8, 6);
    // Listens to the source's layer manager during the move, to show that taking layers away sends
    // no "Lay-" for each of them.
    layer_test::CodeRecorder heard;
    heard.DependUpon(source->GetLayerManager());
    ASSERT_EQ(Run(*move, source, {}), 0);
    ASSERT_EQ(Documents().size(), 2u);
    // No destination was chosen, so the second document is the one that the task made.
    CBenchMainDocument* made = app->GetLastDocAdded();
    short width = 0, height = 0;
    made->GetSize(&width, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);
    EXPECT_EQ(Names(made), "A C");
    EXPECT_EQ(Names(source), "B D");
    EXPECT_EQ(std::count(heard.codes.begin(), heard.codes.end(), "Lay-"), 0);
    // The task may silence the manager and put off sorting while it works, but both states must be
    // back to normal when it ends.
    EXPECT_TRUE(source->GetLayerManager()->IsBroadcasting());
    EXPECT_FALSE(source->GetLayerManager()->IsSortingDeferred());

    // Copying leaves the source as it was.
    ASSERT_EQ(Run(*copy, source, {}), 0);
    ASSERT_EQ(Documents().size(), 3u);
    // After the move only the locked B and the unselected D are left, so there is nothing to copy;
    // a new document is made all the same and stays empty.
    EXPECT_EQ(Names(app->GetLastDocAdded()), "");
    EXPECT_EQ(Names(source), "B D");
    // Layer 2 is now D, because A and C have gone and the order is B, D.
    source->GetLayerManager()->GetNthLayer(2)->Select();
    ASSERT_EQ(Run(*copy, source, {}), 0);
    EXPECT_EQ(Names(app->GetLastDocAdded()), "D");
    EXPECT_EQ(Names(source), "B D");
}

TEST_F(MoveCopyLayersTest, LayersOfAnotherSizeAreFittedAsChosen)
{
    CBenchMainDocument* destination = Titled("Square", 100, 100);
    CBenchMainDocument* wide = Titled("Wide", 200, 100);
    // The layer is filled with red, then columns 100 to 199 are painted blue, so a pixel's colour
    // tells which half of the source it came from.
    CLayer* layer = AddLayer(wide, kRed, true, "wide");
    {
        // The image stays locked only while its pixels are written; the block ends before a task
        // uses it.
        CLayerLocker lock(layer, true);
        for (short y = 0; y < 100; ++y)
            for (short x = 100; x < 200; ++x)
                layer->GetImage()->SetColourValueOfPixel(x, y, layer_test::ToColour(kBlue));
    }
    struct Case {
        const char* fitting; // the radio button that is on
        short x, y;
        RGB8 colour;
    };
    // Scaled: both halves, squeezed; kept: the left 100 columns only; fitted inside: 100 x 50 in the middle.
    const Case cases[] = {
        { "7", 10, 50, kRed }, { "7", 90, 50, kBlue }, { "7", 40, 2, kRed },
        { "8", 10, 50, kRed }, { "8", 99, 99, kRed }, { "8", 0, 0, kRed },
        { "9", 10, 50, kRed }, { "9", 90, 50, kBlue },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fitting << " at " << c.x << "," << c.y);
        // The shared settings are copied before they are changed, and copying instead of moving
        // leaves the wide layer in place for the next case.
        Settings settings = kToFirstWindow;
        // The default fitting is switched off before the chosen one is switched on. In this order
        // the case "7" ends with 7 on; the other way round it would be turned off again.
        settings[7] = "0";
        settings[short(c.fitting[0] - '0')] = "1";
        // With the destination emptied, layer 1 can only be the result of this run.
        destination->GetLayerManager()->RemoveAll();
        ASSERT_EQ(Run(*copy, wide, settings), 0);
        ASSERT_EQ(destination->GetLayerManager()->CountLayers(), 1);
        EXPECT_EQ(PixelOf(destination->GetLayerManager()->GetNthLayer(1)->GetImage(), c.x, c.y), c.colour);
    }
    // Fitted inside keeping proportions leaves the top and bottom quarters out of the image.
    destination->GetLayerManager()->RemoveAll();
    Settings inside = kToFirstWindow;
    inside[7] = "0";
    inside[9] = "1";
    ASSERT_EQ(Run(*copy, wide, inside), 0);
    // Halving 200 x 100 gives 100 x 50, which lies in rows 25 to 74 of the square; row 10 is above
    // it.
    EXPECT_NE(PixelOf(destination->GetLayerManager()->GetNthLayer(1)->GetImage(), 50, 10), kRed);

    // A smaller layer keeps its scale, centred.
    CBenchMainDocument* small = Titled("Small", 50, 50);
    AddLayer(small, kGreen, true, "small");
    destination->GetLayerManager()->RemoveAll();
    Settings keep = kToFirstWindow;
    keep[7] = "0";
    keep[8] = "1";
    ASSERT_EQ(Run(*move, small, keep), 0);
    const CGWorld* image = destination->GetLayerManager()->GetNthLayer(1)->GetImage();
    // The margin is (100 - 50) / 2 = 25 on each side, so the green square covers 25 to 74. The
    // four points lie just inside and just outside two opposite corners.
    EXPECT_EQ(PixelOf(image, 25, 25), kGreen);
    EXPECT_EQ(PixelOf(image, 74, 74), kGreen);
    EXPECT_NE(PixelOf(image, 24, 24), kGreen);
    EXPECT_NE(PixelOf(image, 75, 75), kGreen);
    // This run moved its layer, so the source is left empty.
    EXPECT_EQ(small->GetLayerManager()->CountLayers(), 0);
}

TEST_F(MoveCopyLayersTest, TheDestinationIsFoundByItsExactTitle)
{
    // Two windows share a title on purpose: the one made first must win as long as it exists.
    CBenchMainDocument* first = Titled("Target", 8, 6);
    CBenchMainDocument* second = Titled("Target", 8, 6);
    CBenchMainDocument* source = Source();

    // Chosen in the set-up by title: the first window of that title.
    ASSERT_EQ(Run(*copy, source, { { 1, "0" }, { 2, "1" } }, "Target"), 0);
    EXPECT_EQ(Names(first), "A C");
    EXPECT_EQ(Names(second), "");
    // Named by parameter 5.
    ASSERT_EQ(Run(*copy, source, ToWindowNamed("\"Target\"")), 0);
    // The second copy goes to the same window and its layers come after those already there.
    EXPECT_EQ(Names(first), "A C A C");
    // Titles are compared with regard to case, so "target" finds nothing.
    EXPECT_EQ(Run(*copy, source, ToWindowNamed("\"target\"")), kErrNoDestinationDocument);

    // Once the first window has gone, the same stored title leads to the second; when that has
    // gone too, the run fails instead of making a new document.
    delete first;
    EXPECT_EQ(Run(*copy, source, { { 1, "0" }, { 2, "1" } }, "Target"), 0);
    EXPECT_EQ(Names(second), "A C");
    delete second;
    EXPECT_EQ(Run(*copy, source, { { 1, "0" }, { 2, "1" } }, "Target"), kErrNoDestinationDocument);

    // No choice at all, or a chosen window without a stored title.
    EXPECT_EQ(Run(*copy, source, { { 1, "0" } }), kErrNoDestinationDocument);
    EXPECT_EQ(Run(*copy, source, { { 1, "0" }, { 2, "1" } }), kErrNoDestinationDocument);
    // Neither the copies nor the failed runs took anything out of the source.
    EXPECT_EQ(Names(source), "A B C D");
}

TEST_F(MoveCopyLayersTest, MovingToTheSourceItselfFailsAtTheFirstLayer)
{
    CBenchMainDocument* source = Source();
    // The source is the only image window here, so the first image window is the source itself.
    EXPECT_EQ(Run(*move, source, kToFirstWindow), kErrLayerMoveToSameDoc);
    EXPECT_EQ(Names(source), "A B C D");
    // The failing run must restore broadcasting and sorting as well, or the source's layer manager
    // would stay silent.
    EXPECT_TRUE(source->GetLayerManager()->IsBroadcasting());
    EXPECT_FALSE(source->GetLayerManager()->IsSortingDeferred());
}

TEST_F(MoveCopyLayersTest, WithoutATargetNoDocumentIsMadeAndTheTaskFails)
{
    EXPECT_EQ(Run(*move, nullptr, {}), kErrLayerMoveNoDoc);
    EXPECT_EQ(Run(*copy, nullptr, {}), kErrLayerMoveNoDoc);
    // The settings were the defaults, which ask for a new document, so the target has to be
    // checked before one is made.
    EXPECT_TRUE(Documents().empty());

    // A target without a window, and no image window to take the layers to.
    CBenchMainDocument windowless(nullptr, 6, 4, nullptr);
    // This target is enough to get as far as the search for a window, so the status differs from
    // the one for no target at all.
    EXPECT_EQ(Run(*move, &windowless, kToFirstWindow), kErrNoDestinationDocument);
}

TEST_F(MoveCopyLayersTest, TheDestinationComesToTheFrontOnlyWhenAsked)
{
    CBenchMainDocument* destination = Titled("Destination", 8, 6);
    CBenchMainDocument* source = Source();
    // Both windows are shown and the source is selected last, so the source is on top before the
    // first run; otherwise the check after it would prove nothing.
    destination->GetWindow()->Show();
    source->GetWindow()->Show();
    source->GetWindow()->Select();
    ASSERT_EQ(gDesktop->GetTopWindow(), source->GetWindow());
    Settings settings = ToWindowNamed("\"Destination\"");
    ASSERT_EQ(Run(*copy, source, settings), 0);
    EXPECT_EQ(gDesktop->GetTopWindow(), source->GetWindow());
    // Parameter 10 is the only thing changed between the two runs.
    settings[10] = "1";
    ASSERT_EQ(Run(*copy, source, settings), 0);
    EXPECT_EQ(gDesktop->GetTopWindow(), destination->GetWindow());
}

TEST_F(MoveCopyLayersTest, ImageWindowsAreCountedInListOrderAndListedInTheMenu)
{
    Titled("One", 8, 6);
    CBenchMainDocument* two = Titled("Two", 8, 6);
    Titled("One", 8, 6);
    EXPECT_EQ(move->GetNumberOfImageDocumentWindows(), 3);
    // Menu indexes start at 1, and 0 means not found. Of the two windows called "One" the first is
    // reported, and the comparison minds the case. In the other direction an index outside 1 to 3
    // gives an empty name.
    EXPECT_EQ(move->ImageDocumentNameToWindowMenuIndex(CBetterString("Two")), 2);
    EXPECT_EQ(move->ImageDocumentNameToWindowMenuIndex(CBetterString("One")), 1);
    EXPECT_EQ(move->ImageDocumentNameToWindowMenuIndex(CBetterString("two")), 0);
    EXPECT_EQ(move->WindowMenuIndexToImageDocumentName(2), "Two");
    EXPECT_EQ(move->WindowMenuIndexToImageDocumentName(4), "");
    EXPECT_EQ(move->WindowMenuIndexToImageDocumentName(0), "");
    EXPECT_EQ(move->FindImageDocumentNamed(CBetterString("Two")), two);

    Str255 odd;
    // In the text given to AppendMenu these characters are commands: "(" disables an item, ";"
    // starts a new one and "/" sets a command key. The title must come through as it is, and the
    // menu must still have three items.
    CopyCStringToPascal("(x;y/", odd);
    two->GetWindow()->SetTitle(odd);
    Str255 menuTitle;
    CopyCStringToPascal("title", menuTitle);
    MenuRef menu = NewMenu(-12345, menuTitle);
    move->PopulateWindowMenu(menu);
    ASSERT_EQ(CountMenuItems(menu), 3);
    Str255 item;
    GetMenuItemText(menu, 2, item);
    EXPECT_EQ(CBetterString(item), "(x;y/");
    DisposeMenu(menu);
}

TEST_F(MoveCopyLayersTest, TheChosenWindowTitleIsKeptAsAZeroTerminatedText)
{
    MAutomatorTaskData data;
    EXPECT_EQ(MMoveSelectedLayersAutoTask::GetChosenWindowTitle(&data), "");
    MMoveSelectedLayersAutoTask::SetChosenWindowTitle(&data, CBetterString("Cells 2"));
    // Seven characters and the closing zero make 8 bytes; the comparison below covers the zero as
    // well.
    ASSERT_EQ(GetHandleSize(data.GetTaskData()), 8);
    EXPECT_EQ(std::memcmp(*data.GetTaskData(), "Cells 2", 8), 0);
    EXPECT_EQ(MMoveSelectedLayersAutoTask::GetChosenWindowTitle(&data), "Cells 2");
    // Stored data without its zero reads up to its end.
    Handle unterminated = NewHandle(3);
    // Three bytes with no zero behind them: reading must stop at the handle's size.
    std::memcpy(*unterminated, "abc", 3);
    data.AttachTaskData(unterminated);
    EXPECT_EQ(MMoveSelectedLayersAutoTask::GetChosenWindowTitle(&data), "abc");
}

TEST_F(MoveCopyLayersTest, TheDescriptionNamesTheDestinationAndTheFitting)
{
    struct Case {
        Settings settings;
        const char* title;
        const char* expected;
    };
    // A null title leaves the private data unset. The empty settings show the defaults, a new
    // window and scaling, and parameter 10 adds the closing sentence.
    const Case cases[] = {
        { {}, nullptr,
            "Move the selected layers to a new image window. If layers are different in size to the destination "
            "scale them to its size." },
        { { { 1, "0" }, { 2, "1" }, { 7, "0" }, { 9, "1" } }, "Cells",
            "Move the selected layers to \"Cells\". If layers are different in size to the destination fit them "
            "inside, keeping their proportions." },
        { { { 1, "0" }, { 4, "1" }, { 5, "\"Nuclei\"" }, { 7, "0" }, { 8, "1" }, { 10, "1" } }, nullptr,
            "Move the selected layers to the window named \"Nuclei\". If layers are different in size to the "
            "destination keep their scale, centred or cut. Bring the destination window to the front." },
        { { { 1, "0" }, { 6, "1" } }, nullptr,
            "Move the selected layers to the first image window. If layers are different in size to the destination "
            "scale them to its size." },
    };
    for (const Case& c : cases) {
        MAutomatorTaskData data = WithSettings(c.settings);
        if (c.title)
            MMoveSelectedLayersAutoTask::SetChosenWindowTitle(&data, CBetterString(c.title));
        EXPECT_EQ(std::string(move->GetTaskDescription(&data).View()), c.expected);
        std::string copied = std::string(copy->GetTaskDescription(&data).View());
        // The copy task's text differs only in its verb. "Move" and "Copy" both have four letters,
        // so the rest is compared from position 4.
        EXPECT_EQ(copied, "Copy" + std::string(c.expected).substr(4));
    }
    EXPECT_EQ(move->GetSetupDialogDescriptionText(),
        "Move the selected layers of the target image window to another image window.");
    EXPECT_EQ(copy->GetSetupDialogDescriptionText(),
        "Copy the selected layers of the target image window to another image window.");
    EXPECT_EQ(move->GetTaskID(), 25u);
    EXPECT_EQ(copy->GetTaskID(), 26u);
    EXPECT_EQ(copy->GetIconID(), 411u);
    EXPECT_EQ(copy->GetVersion(), 1u);
}


TEST_F(MoveCopyLayersTest, TheSetupPlacesTheDestinationAndFittingChoicesAndFollowsTheRadioButtons)
{
    Titled("One", 8, 6);
    Titled("Two", 8, 6);
    AutomationTestRunner runner;
    MAutomatorTaskData& data = runner.AddStep(copy.get());
    MAutomatorTaskSetupDialog dialog(copy.get(), &data);
    copy->BuildStandardSetupDialog(&dialog, &data);
    struct Place {
        short parameter;
        long left, top;
    };
    // A parameter's dialog item is its number plus 4. The window pop-up, parameter 3, shares the
    // row at 92 with its radio button 2, while the title field, parameter 5, lies on a row below
    // button 4, at 146 against 120.
    for (const Place& p : { Place { 3, 127, 92 }, Place { 5, 40, 146 }, Place { 1, 19, 66 }, Place { 2, 19, 92 },
             Place { 4, 19, 120 }, Place { 6, 19, 176 }, Place { 7, 19, 260 }, Place { 8, 19, 286 },
             Place { 9, 19, 312 }, Place { 10, 19, 346 } })
        EXPECT_EQ(DialogItemPlace(dialog, short(4 + p.parameter)), std::make_pair(p.left, p.top)) << p.parameter;
    EXPECT_EQ(copy->layout.v, 380);
    // With no parameters set, the new window and scaling are the choices that are on.
    EXPECT_EQ(dialog.GetControlValue(4 + 1), 1);
    EXPECT_EQ(dialog.GetControlValue(4 + 7), 1);

    struct Click {
        short radio;
        bool popup, field;
    };
    // popup and field tell whether parameters 3 and 5 must be enabled after the click. The buttons
    // are clicked in an order that makes each one take over from another.
    for (const Click& c : { Click { 4, false, true }, Click { 2, true, false }, Click { 6, false, false },
             Click { 1, false, false } }) {
        dialog.SetControlValue(short(4 + c.radio), 1);
        // The dialog records the enabled state in the step's parameters, so it is read there and
        // not from the controls.
        EXPECT_EQ(data.params.FindByParamID(3)->enabled != 0, c.popup) << c.radio;
        EXPECT_EQ(data.params.FindByParamID(5)->enabled != 0, c.field) << c.radio;
        // 3 and 5 are missing from the list because they are the pop-up and the field, not radio
        // buttons.
        for (short other : { 1, 2, 4, 6 })
            EXPECT_EQ(dialog.GetControlValue(short(4 + other)), other == c.radio ? 1 : 0) << c.radio;
    }
    // The fitting buttons are a group of their own.
    dialog.SetControlValue(4 + 9, 1);
    EXPECT_EQ(dialog.GetControlValue(4 + 7), 0);
    EXPECT_EQ(dialog.GetControlValue(4 + 1), 1);
}

TEST_F(MoveCopyLayersTest, TheSetupKeepsTheChosenWindowByItsTitle)
{
    AutomationTestRunner runner;
    // The data outlives the dialogs below, so what one dialog saves is what the next one restores.
    MAutomatorTaskData& data = runner.AddStep(move.get());
    {
        // No image window: nothing to choose from.
        MAutomatorTaskSetupDialog dialog(move.get(), &data);
        move->BuildStandardSetupDialog(&dialog, &data);
        move->RestoreSetupDialogSettings(&dialog, &data);
        EXPECT_FALSE(dialog.GetControlState(4 + 3));
        EXPECT_FALSE(dialog.GetControlState(4 + 2));
    }
    Titled("One", 8, 6);
    CBenchMainDocument* two = Titled("Two", 8, 6);
    Titled("Three", 8, 6);
    // Opens a new dialog on the same data and returns the menu item it shows, as if the user had
    // come back to the set-up.
    auto restored = [&] {
        MAutomatorTaskSetupDialog dialog(move.get(), &data);
        move->BuildStandardSetupDialog(&dialog, &data);
        move->RestoreSetupDialogSettings(&dialog, &data);
        EXPECT_TRUE(dialog.GetControlState(4 + 2));
        return dialog.GetControlValue(4 + 3);
    };
    // Nothing has been stored yet, so the first window is offered.
    EXPECT_EQ(restored(), 1);
    {
        MAutomatorTaskSetupDialog dialog(move.get(), &data);
        move->BuildStandardSetupDialog(&dialog, &data);
        // Picks the second window; saving must turn this number into the title.
        dialog.SetControlValue(4 + 3, 2);
        move->SaveSetupDialogSettings(&dialog, &data);
    }
    EXPECT_EQ(MMoveSelectedLayersAutoTask::GetChosenWindowTitle(&data), "Two");
    EXPECT_EQ(restored(), 2);
    // Another window before it: still found by its title.
    delete Documents().front();
    // "One" was first in the list. Without it "Two" moves from item 2 to item 1, where a stored
    // number would have pointed to "Three".
    EXPECT_EQ(restored(), 1);
    EXPECT_EQ(move->FindImageDocumentNamed(CBetterString("Two")), two);
    // A title no window has any more: item 1.
    MMoveSelectedLayersAutoTask::SetChosenWindowTitle(&data, CBetterString("Gone"));
    EXPECT_EQ(restored(), 1);
}
