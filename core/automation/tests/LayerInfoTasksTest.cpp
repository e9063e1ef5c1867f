/*
 * Runs the two tasks that change selected layers, one for layer properties and one for user data,
 * against a small real document. Most tests build the layers they need, pass parameters as a map
 * from id to expression text, and compare the run's status and the layers afterwards. Others ask
 * for a description or build the set-up dialog without running the task. In the properties task an
 * odd id is a check box and the next even id is its value, so 3 switches opacity on and 4 holds
 * it.
 */
#include "automation/MAutomatorTaskSetupDialog.h"
#include "automation/MSetSelectedLayersInfoAutoTask.h"
#include "automation/MSetSelectedLayersUserDataAutoTask.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"

#include "DialogItemPlace.h"
#include "LayerDocumentFixture.h"
#include "foundation/CTimeStamp.h"
#include "image/CPalEditHandler.h"
#include "support/AutomationTestRunner.h"
#include "toolbox/storage/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

using quorvex_test::AutomationTestRunner;

namespace {

namespace fs = std::filesystem;

using Settings = std::map<short, const char*>;

std::string NameOf(CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

SInt64 MicrosecondsOf(const CLayer* layer)
{
    SInt64 time = 0;
    layer->GetTimeStamp()->GetMicroseconds(&time);
    return time;
}

// The red component of every entry of a colour table, enough to tell tables apart.
std::vector<UInt16> RedsOf(CTabHandle table)
{
    std::vector<UInt16> reds;
    // ctSize is the index of the last entry, not the count, hence the <=. A null table gives an
    // empty list.
    for (short n = 0; table && n <= (**table).ctSize; ++n)
        reds.push_back((**table).ctTable[n].rgb.red);
    return reds;
}

std::vector<UInt16> RedsOfTable(short id)
{
    CTabHandle table = GetCTable(id);
    // The reds are copied out first, because the table is gone after the next line.
    std::vector<UInt16> reds = RedsOf(table);
    DisposeCTable(table);
    return reds;
}

// Gives each test an 8 by 6 document without layers, already set as the target of the member
// runner. Tests that go through Run use a runner of their own; the member is for tests that need
// to hold the step's data or change the target.
class LayerInfoTasksTest : public LayerDocumentFixture {
protected:
    // The palette files are there before the application, which keeps the list of them, starts.
    static void SetUpTestSuite()
    {
        OpenResourcesWith("layer-info-tasks", { "LayerTasks.r", "ColourTables.r" });
        // These two names differ only in case, so that a search which ignores case finds two
        // candidates; the third has an extension, so that a search without it can be tried.
        MakePaletteFile("Fire", 0x11);
        MakePaletteFile("FIRE", 0x22);
        MakePaletteFile("Ocean.pal", 0x33);
    }
    void SetUp() override
    {
        LayerDocumentFixture::SetUp();
        document = NewDocument(8, 6);
        runner.SetTarget(document);
    }

    // Sets the selection explicitly both ways, so a test does not depend on how the layer manager
    // leaves a new layer. The lock comes last, after the layer has its selection.
    CLayer* Add(const char* name, short depth, bool selected = true, bool locked = false)
    {
        Str255 title;
        CBetterString(name).GetPStr(title);
        CLayer* layer = Layers()->AddNewLayer(kImageLayer, depth, title, true);
        if (selected)
            layer->Select();
        else
            layer->Deselect();
        if (locked)
            layer->Lock();
        return layer;
    }
    CLayerManager* Layers() const { return document->GetLayerManager(); }

    // One use of the task with those parameters (input expressions by id); the run's status.
    long Run(MAutomatorTask& task, const Settings& settings)
    {
        // A new runner for each use keeps the steps of earlier uses from running again; the task
        // object itself is shared between uses.
        AutomationTestRunner fresh;
        fresh.SetTarget(document);
        MAutomatorTaskData& step = fresh.AddStep(&task);
        for (const auto& [id, value] : settings)
            AutomationTestRunner::AddParameter(step, id, kParamInput, value);
        return fresh.Run();
    }
    // Parameters without a runner, for asking a task for its description.
    static MAutomatorTaskData WithSettings(const Settings& settings)
    {
        MAutomatorTaskData data;
        for (const auto& [id, value] : settings)
            AutomationTestRunner::AddParameter(data, id, kParamInput, value);
        return data;
    }

    // A palette file of 256 entries whose reds are all red, in the user's palette folder.
    static void MakePaletteFile(const std::string& name, UInt8 red)
    {
        const char* data = std::getenv("XDG_DATA_HOME");
        const std::string folder = std::string(data ? data : "") + "/Quorvex/Palettes";
        fs::create_directories(folder);
        const std::string path = folder + "/" + name;
        // Three blocks of 256 bytes, one per colour component. Only the first is filled, so each
        // entry has the given red and zero for the rest.
        std::string bytes(768, '\0');
        std::memset(bytes.data(), red, 256);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its reference is made.
        std::ofstream(path, std::ios::binary) << bytes;
        FSRef ref;
        toolbox::FSRefOfPath(path, &ref);
        FSCatalogInfo info {};
        // File type and creator, written to the catalog as Finder information.
        FileInfo finder { 'RAWB', 'KDVA', 0, {}, 0 };
        std::memcpy(info.finderInfo, &finder, sizeof finder);
        EXPECT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
    }

    CBenchMainDocument* document = nullptr;
    AutomationTestRunner runner;
};

} // namespace

// Covers the three reasons for a layer to be left alone or changed: one layer is selected and
// unlocked, one is selected but locked, and two are not selected. Palette is the one property left
// unchecked here, as it has a test of its own.
TEST_F(LayerInfoTasksTest, SetsTheCheckedPropertiesOfSelectedUnlockedLayersOnly)
{
    CLayer* base = Add("base", 32, false);
    base->GetTimeStamp()->SetMicroseconds(SInt64(5000000));
    // The time property counts from this layer, so it needs a known time first.
    Layers()->SetTimeBaseLayer(base);
    CLayer* chosen = Add("chosen", 8);
    CLayer* locked = Add("locked", 8, true, true);
    CLayer* other = Add("other", 8, false);
    // Adding layers may already have marked the document, which would make the check at the end
    // worthless.
    document->SetChanged(false);

    MSetSelectedLayersInfoAutoTask task;
    ASSERT_EQ(Run(task,
                  { { 1, "1" }, { 2, "\"renamed\"" }, { 3, "1" }, { 4, "40" }, { 7, "1" }, { 8, "3" }, { 9, "1" },
                      { 10, "1.5" }, { 11, "1" }, { 12, "2" } }),
        0);
    EXPECT_EQ(NameOf(chosen), "renamed");
    EXPECT_EQ(chosen->GetLayerOpacity(), 40);
    // Item 3 of the type menu stands for layer type 16; the item number and the type are different
    // numberings.
    EXPECT_EQ(chosen->GetLayerType(), 16);
    // The base layer's 5 seconds plus the 1.5 seconds asked for, in microseconds.
    EXPECT_EQ(MicrosecondsOf(chosen), 5000000 + 1500000);
    EXPECT_TRUE(chosen->IsTransparent());
    for (CLayer* untouched : { locked, other }) {
        EXPECT_EQ(untouched->GetLayerType(), kImageLayer) << NameOf(untouched);
        EXPECT_EQ(untouched->GetLayerOpacity(), 100) << NameOf(untouched);
    }
    EXPECT_TRUE(document->GetChanged());

    // Nothing checked: nothing changes, but the document counts as changed.
    document->SetChanged(false);
    // Values are given for name and opacity, but their check boxes 1 and 3 are missing, which
    // counts as off.
    ASSERT_EQ(Run(task, { { 2, "\"again\"" }, { 4, "10" } }), 0);
    EXPECT_EQ(NameOf(chosen), "renamed");
    EXPECT_EQ(chosen->GetLayerOpacity(), 40);
    EXPECT_TRUE(document->GetChanged());
}

// Each case runs on the same layer, so the result of one is the starting state of the next.
TEST_F(LayerInfoTasksTest, OpacityTypeAndTransparencyValuesAreHeldToTheirRanges)
{
    CLayer* layer = Add("layer", 8);
    MSetSelectedLayersInfoAutoTask task;
    struct Opacity {
        const char* value;
        short expected;
    };
    // Above and below the range the nearest end is taken, and a fraction is cut off rather than
    // rounded: 12.7 gives 12.
    for (const Opacity& c : { Opacity { "150", 100 }, Opacity { "-5", 0 }, Opacity { "12.7", 12 } }) {
        ASSERT_EQ(Run(task, { { 3, "1" }, { 4, c.value } }), 0) << c.value;
        EXPECT_EQ(layer->GetLayerOpacity(), c.expected) << c.value;
    }
    struct Type {
        const char* item;
        short expected;
    };
    // Item 6 is the separator; items beyond the menu, and the low 8 bits of larger ones, pick the same table.
    for (const Type& c : { Type { "2", 2 }, Type { "6", 1 }, Type { "7", 4 }, Type { "14", 11 }, Type { "15", 1 },
             Type { "263", 4 }, Type { "5", 14 } }) {
        // 263 is 256 + 7, so its low 8 bits pick item 7 and with it type 4, the same as the plain
        // 7.
        ASSERT_EQ(Run(task, { { 7, "1" }, { 8, c.item } }), 0) << c.item;
        EXPECT_EQ(layer->GetLayerType(), c.expected) << c.item;
    }
    // Item 2 is the one that makes a layer transparent. It comes before both 1 and 3, so that each
    // of those has to switch transparency off and not just find it off.
    for (const char* item : { "2", "1", "2", "3" }) {
        ASSERT_EQ(Run(task, { { 11, "1" }, { 12, item } }), 0) << item;
        EXPECT_EQ(layer->IsTransparent(), std::string(item) == "2") << item;
    }
}

// Two separate protections are tried with the same settings: first the lock, which keeps the whole
// layer out of the walk, then the rule that holds for the type alone.
TEST_F(LayerInfoTasksTest, ALiveVideoLayerKeepsItsTypeWhileItsOtherPropertiesChange)
{
    Str255 title;
    CBetterString("video").GetPStr(title);
    CLayer* video = Layers()->AddNewLayer(kVideoLayer, 0, title, false);
    video->Select();
    MSetSelectedLayersInfoAutoTask task;
    // The live video layer keeps itself locked, so the walk passes it over...
    const short opacity = video->GetLayerOpacity();
    ASSERT_EQ(Run(task, { { 3, "1" }, { 4, "30" }, { 7, "1" }, { 8, "1" } }), 0);
    EXPECT_EQ(video->GetLayerOpacity(), opacity);
    // ...and when it is not, its type still stays.
    video->Unlock();
    // The status is still 0: the request for another type is passed over without a failure, and
    // the opacity is applied.
    ASSERT_EQ(Run(task, { { 3, "1" }, { 4, "30" }, { 7, "1" }, { 8, "1" } }), 0);
    EXPECT_EQ(video->GetLayerType(), kVideoLayer);
    EXPECT_EQ(video->GetLayerOpacity(), 30);
}

// First the ways a palette name is resolved are tried on an 8-bit layer and a deep grey one, then
// the two failures: a name that is not found, and a layer that cannot take a palette.
TEST_F(LayerInfoTasksTest, APaletteIsChosenByNameAndAFailureStopsTheWalk)
{
    // Which of the two names that differ in case the folder lists last: that one wins.
    UInt16 lastFire = 0;
    {
        // The order of the two names depends on the folder listing, so the expected winner is
        // worked out from the list here. Each match overwrites the one before, which leaves the
        // last.
        CPalEditHandler palettes;
        for (short item = 1; item <= palettes.GetFileCount(); ++item) {
            FSSpec file;
            short seed = 0;
            palettes.GetPEFile(&file, item, &seed);
            // The name is a Pascal string: byte 0 is its length and the text starts at byte 1.
            const std::string name(reinterpret_cast<const char*>(file.name + 1), file.name[0]);
            if (name == "Fire")
                lastFire = 0x1111;
            else if (name == "FIRE")
                lastFire = 0x2222;
        }
    }
    CLayer* grey = Add("grey", 8);
    // Present in every palette run, to show that a grey layer deeper than 8 bits is accepted
    // instead of stopping the walk.
    CLayer* deep = Add("deep", 16 | kGreyDepthFlag);
    MSetSelectedLayersInfoAutoTask task;
    struct Case {
        const char* palette;
        std::vector<UInt16> reds;
    };
    // Names match without regard to case, and "OCEAN" finds Ocean.pal without its extension. An
    // empty name and "Default" give the same table as "system". A file's red byte 0x33 is widened
    // to 0x3333 in the table.
    const Case cases[] = {
        { "\"GreyScale\"", RedsOfTable(40) },
        { "\"system\"", RedsOfTable(8) },
        { "\"fire\"", std::vector<UInt16>(256, lastFire) },
        { "\"OCEAN\"", std::vector<UInt16>(256, 0x3333) },
        { "\"Default\"", RedsOfTable(8) },
        { "\"\"", RedsOfTable(8) },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(task, { { 5, "1" }, { 6, c.palette } }), 0) << c.palette;
        CTabHandle table = grey->GetImage()->GetColours();
        EXPECT_EQ(RedsOf(table), c.reds) << c.palette;
        EXPECT_EQ(grey->GetLayerDepth(), 8) << c.palette;
    }
    // A deep grey layer goes back to its grey ramp.
    EXPECT_EQ(RedsOf(deep->GetImage()->GetColours()), RedsOfTable(40));

    // Ends the run with an error status, unlike the empty name above, which falls back to a table.
    EXPECT_EQ(Run(task, { { 5, "1" }, { 6, "\"Sunset\"" } }), kErrPaletteNotFound);

    // The walk goes from the top down: the layers above the colour layer are renamed and given the table, the
    // colour layer is renamed and then stops the walk, the layers below it stay as they were, and the document
    // is not marked changed.
    CLayer* colour = Add("colour", 32);
    document->SetChanged(false);
    EXPECT_EQ(Run(task, { { 1, "1" }, { 2, "\"named\"" }, { 5, "1" }, { 6, "\"system\"" } }), kErrPaletteNeedsEightBits);
    // Where the new layer was inserted is asked, not assumed, so the expectation holds for any
    // stacking order.
    const long stop = Layers()->GetLayerPosition(colour);
    for (CLayer* layer : { grey, deep, colour }) {
        // A smaller position is nearer the top. The colour layer equals stop and so counts as
        // reached, since its name is set before its palette fails.
        const bool reached = Layers()->GetLayerPosition(layer) <= stop;
        EXPECT_EQ(NameOf(layer) == "named", reached) << NameOf(layer);
    }
    EXPECT_FALSE(document->GetChanged());
}

TEST_F(LayerInfoTasksTest, DescriptionNamesEachCheckedPropertyWithItsValue)
{
    MSetSelectedLayersInfoAutoTask task;
    struct Case {
        Settings settings;
        const char* expected;
    };
    // Checked properties are joined with "and", unchecked ones are left out even if they have a
    // value. The name shows as ""x"" because the quotes of its expression are kept inside those of
    // the description. For pop-ups the text of the menu item is shown, not its number.
    const Case cases[] = {
        { {}, "" },
        { { { 2, "\"x\"" }, { 4, "50" } }, "" },
        { { { 3, "1" }, { 4, "50" }, { 9, "1" }, { 10, "2.5" } },
            "For the selected layers opacity (%) \"50\" and time after base (s) \"2.5\"" },
        { { { 1, "1" }, { 2, "\"x\"" }, { 7, "1" }, { 8, "9" }, { 11, "1" }, { 12, "2" } },
            "For the selected layers name \"\"x\"\" and layer type \"blue separation\" and transparency "
            "\"transparent\"" },
        // A missing pop-up value reads as item 1; a check box whose text is not "1" is off.
        { { { 7, "1" }, { 11, "2" } }, "For the selected layers layer type \"image layer\"" },
    };
    for (const Case& c : cases) {
        MAutomatorTaskData data = WithSettings(c.settings);
        EXPECT_EQ(std::string(task.GetTaskDescription(&data).View()), c.expected);
    }
}

// The value is an expression whose result decides the kind of variable that is stored, a number or
// a string.
TEST_F(LayerInfoTasksTest, UserDataGoesToEachSelectedUnlockedLayerAndReplacesItsNamesake)
{
    CLayer* first = Add("first", 8);
    CLayer* second = Add("second", 8);
    CLayer* locked = Add("locked", 8, true, true);
    MSetSelectedLayersUserDataAutoTask task;
    // The second round would leave two items called N if the task added without replacing; the
    // count below must stay 1.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Run(task, { { 1, "1+2" }, { 2, "\"N\"" } }), 0);
        for (CLayer* layer : { first, second }) {
            ASSERT_NE(layer->GetUserData(), nullptr);
            EXPECT_EQ(layer->GetUserData()->GetNumItems(), 1);
            CVariable* item = layer->GetUserDataByName(CBetterString("N"));
            ASSERT_NE(item, nullptr);
            EXPECT_STREQ(item->GetType(), "number");
            EXPECT_EQ(item->GetAsFloat(), 3.0f);
            // The stored variable must belong to a list, not just be reachable by name.
            EXPECT_NE(item->GetList(), nullptr);
        }
    }
    // A layer passed over does not even get an empty list of user data.
    EXPECT_EQ(locked->GetUserData(), nullptr);

    // Replacing also works across kinds: the number under this name gives way to a string and the
    // count stays 1.
    ASSERT_EQ(Run(task, { { 1, "\"three\"" }, { 2, "\"N\"" } }), 0);
    CVariable* text = first->GetUserDataByName(CBetterString("N"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetType(), "string");
    EXPECT_EQ(text->GetAsCString(), "three");
    EXPECT_EQ(first->GetUserData()->GetNumItems(), 1);

    // Without a name nothing happens.
    document->SetChanged(false);
    ASSERT_EQ(Run(task, { { 1, "4" }, { 2, "\"\"" } }), 0);
    // The item from the previous run is still there, so a run without a name neither adds nor
    // removes.
    EXPECT_EQ(first->GetUserDataByName(CBetterString("N"))->GetAsCString(), "three");
    EXPECT_FALSE(document->GetChanged());

    MAutomatorTaskData data = WithSettings({ { 1, "\"a\"+b" }, { 2, "\"N\"" } });
    EXPECT_EQ(std::string(task.GetTaskDescription(&data).View()),
        "Add result of the expression \"a\"+b\" to the selected layers as an item of user data called \"N\"");
    // A step with no parameters at all still has a description, with both texts empty.
    MAutomatorTaskData none;
    EXPECT_EQ(std::string(task.GetTaskDescription(&none).View()),
        "Add result of the expression \"\" to the selected layers as an item of user data called \"\"");
}

// A missing target is not an error: both steps run in one go and the status is still 0.
TEST_F(LayerInfoTasksTest, WithoutATargetTheTasksDoNothing)
{
    CLayer* layer = Add("layer", 8);
    // Takes away the document that SetUp made the target; the layer stays in it, to be checked
    // afterwards.
    runner.SetTarget(nullptr);
    MSetSelectedLayersInfoAutoTask info;
    MSetSelectedLayersUserDataAutoTask userData;
    AutomationTestRunner::AddParameter(runner.AddStep(&info), 1, kParamInput, "1");
    MAutomatorTaskData& step = runner.AddStep(&userData);
    AutomationTestRunner::AddParameter(step, 1, kParamInput, "1");
    AutomationTestRunner::AddParameter(step, 2, kParamInput, "\"N\"");
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(NameOf(layer), "layer");
    EXPECT_EQ(layer->GetUserData(), nullptr);
}


// Checks the layout of the dialog and the link between a box and its value. A control's item
// number is 4 plus the id of its parameter, so 4 + 5 is the box of parameter 5 and 4 + 6 its
// value.
TEST_F(LayerInfoTasksTest, EachValueOfTheSetupStandsBesideItsCheckBoxAndFollowsIt)
{
    MSetSelectedLayersInfoAutoTask task;
    MAutomatorTaskData& data = runner.AddStep(&task);
    // Stored before the dialog is built, so that one box starts on and the others start off.
    AutomationTestRunner::AddParameter(data, 9, kParamInput, "1");
    MAutomatorTaskSetupDialog dialog(&task, &data);
    // Building also adds the parameters the step lacks: the checks below find values 2 to 12
    // although just number 9 was stored.
    task.BuildStandardSetupDialog(&dialog, &data);

    // Below the one-line heading: a box, and its field to the right of the box and its label.
    EXPECT_EQ(DialogItemPlace(dialog, 4 + 1), std::make_pair(19L, 50L));
    // The field of parameter 2 has the same top as its box and starts at 19 + 20 + 99 + 8 + 1 =
    // 147.
    EXPECT_EQ(DialogItemPlace(dialog, 4 + 2), std::make_pair(19L + 20 + 99 + 8 + 1, 50L));
    // The next box is back at the left edge, at 50 + 48 + 6 + 16 = 120 from the top.
    EXPECT_EQ(DialogItemPlace(dialog, 4 + 3), std::make_pair(19L, 50L + 3 * 16 + 6 + 16));
    EXPECT_EQ(DialogItemPlace(dialog, 4 + 8).first, 39);
    EXPECT_EQ(DialogItemPlace(dialog, 4 + 8).second, DialogItemPlace(dialog, 4 + 7).second);

    // The values of boxes that are off are disabled; the time's box was stored on.
    for (short value : { 2, 4, 6, 8, 12 })
        EXPECT_EQ(data.params.FindByParamID(value)->enabled, 0) << value;
    EXPECT_EQ(data.params.FindByParamID(10)->enabled, 1);
    EXPECT_EQ(dialog.GetControlValue(4 + 9), 1);

    // On first and then off, because the value starts disabled and both directions must be seen to
    // change it.
    for (short on : { 1, 0 }) {
        dialog.SetControlValue(4 + 5, on);
        // Setting the control's value does not stand for a click; the box's click command is sent
        // by hand, and the parameter and the field are checked after it.
        dialog.DoCommand(task.GetClickCmdForParameter(5));
        EXPECT_EQ(data.params.FindByParamID(6)->enabled, on);
        EXPECT_EQ(dialog.GetControlState(4 + 6) != 0, on != 0);
    }
    dialog.SetControlValue(4 + 11, 1);
    dialog.DoCommand(task.GetClickCmdForParameter(11));
    EXPECT_EQ(data.params.FindByParamID(12)->enabled, 1);
}
