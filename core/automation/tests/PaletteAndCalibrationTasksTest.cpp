// The select-palette task (its menu, its private data, the dialog's choice and bringing the palette up) and the
// spatial calibration task (the saved calibrations it offers, describes and applies).

#include "automation/MAutomatorTaskSetupDialog.h"
#include "automation/MParameterPopupPane.h"
#include "automation/MSelectPaletteAutoTask.h"
#include "automation/MSpatialCalibrationAutoTask.h"

#include "LayerDocumentFixture.h"
#include "MenuItems.h"
#include "controls/CDocker.h"
#include "controls/CKVPalette.h"
#include "controls/CPaletteDock.h"
#include "controls/CSettingSaver.h"
#include "foundation/CHandleStream.h"
#include "foundation/Preferences.h"
#include "foundation/StreamMakers.h"
#include "image/CCalibration.h"
#include "support/AutomationTestRunner.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CBartender.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using quorvex_test::AutomationTestRunner;
using quorvex_test::FailureOf;

namespace {

// The dialog item of the pop-up, the same in both tasks' set-up dialogs.
enum : short { kChoiceItem = 5 };

// Copies the bytes as they are, zeros included and with no terminator added, so the handle's size
// is exactly the string's length. An empty string gives a handle of size 0.
Handle HandleOf(const std::string& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

class BuiltInSetupTasks : public LayerDocumentFixture {
protected:
    // A menu bar, for the Palettes menu that lists the palettes.
    static void SetUpTestSuite()
    {
        OpenResources("builtin-setup-tasks",
            "resource 'MBAR' (1) { 1 };\n"
            "resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, \"File\", { \"Quit#1\", noIcon, \"Q\", "
            "noMark, plain } };\n");
    }
    void SetUp() override
    {
        LayerDocumentFixture::SetUp();
        // Preferences are cleared before and after each test, so a test neither meets what was
        // there before nor leaves its own behind.
        ClearPreferences();
    }
    void TearDown() override
    {
        LayerDocumentFixture::TearDown();
        ClearPreferences();
    }

    // The application started, with palettes of those titles and signatures registered, each in a hidden dock.
    std::vector<CKVPalette*> StartWithPalettes(std::vector<std::pair<const char*, long>> palettes)
    {
        // The menu bar has to exist before the application starts up, and the palettes are
        // registered after that. The result keeps the order of registration, which is also the
        // order in the menu.
        gBartender = new CBartender(1);
        app->StartUpAction(0);
        std::vector<CKVPalette*> made;
        for (const auto& [title, signature] : palettes) {
            CPaletteDock* dock = app->GetDocker()->GetDockFromPool();
            EXPECT_NE(dock, nullptr);
            auto* palette = new CKVPalette(dock);
            dock->AddPalette(palette);
            Str255 text;
            CBetterString(title).GetPStr(text);
            palette->SetPaletteTitle(text);
            palette->SetSignature(signature);
            app->RegisterPalette(palette);
            made.push_back(palette);
        }
        return made;
    }
    // The value the dialog's pop-up shows once it is built and restored from the data.
    short DialogChoice(MAutomatorTask& task, MAutomatorTaskData& data, std::vector<std::string>* items = nullptr)
    {
        // The dialog must be built before the settings are restored, because restoring sets
        // controls that building creates. The menu texts are copied while the dialog still owns a
        // live pop-up.
        MAutomatorTaskSetupDialog dialog(&task, &data);
        task.BuildStandardSetupDialog(&dialog, &data);
        task.RestoreSetupDialogSettings(&dialog, &data);
        if (items)
            *items = MenuItemTexts(dialog.FindPopup(kChoiceItem)->GetMacMenu());
        return dialog.GetControlValue(kChoiceItem);
    }

    // A saved calibration as the calibration dialog writes it.
    static std::string CalibrationRecord(double x, double y, short unit, const char* unitName)
    {
        // Writes the fields in the order in which the task reads them: two doubles, a short, two
        // flag bytes, the name with its length byte, and eight longs. With an empty name that
        // makes 16 + 2 + 2 + 1 + 32 = 53 bytes.
        std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
        out->PutDouble(x);
        out->PutDouble(y);
        out->PutShort(unit);
        out->PutChar(0); // rectangular pixels
        out->PutChar(1); // y grows upward
        Str255 name;
        CBetterString(unitName).GetPStr(name);
        out->PutStr255(name);
        for (int word = 0; word < 8; ++word)
            out->PutLong(0);
        // Only the part up to the write position is taken, as the handle may be larger than what
        // was written.
        std::string bytes(*out->GetStreamHandle(), size_t(out->Position()));
        out->DisposeAll();
        // The stream was already disposed of in the line above, so the unique_ptr gives up its
        // pointer and does not delete it again.
        out.release();
        return bytes;
    }
    static void SaveCalibration(const char* name, const std::string& record)
    {
        CSettingSaver saver(MSpatialCalibrationAutoTask::kSavedCalibrations);
        Str255 text;
        CBetterString(name).GetPStr(text);
        const long position = saver.AddNameOfPos(text);
        Handle h = HandleOf(record);
        // A failed assertion leaves only this helper, not the calling test. The directory is
        // committed after the data is written, so a name is not made final without its record.
        ASSERT_TRUE(saver.WriteData(position, h));
        saver.CommitDir();
    }

    AutomationTestRunner runner;
};

} // namespace

TEST_F(BuiltInSetupTasks, ThePaletteMenuListsThePalettesAfterAnUnknownEntry)
{
    StartWithPalettes({ { "Layers", 'LAYR' }, { "Histogram", 'HIST' } });
    // The title is a Pascal string of length 0. The item "old" is there to show that building the
    // menu first empties it.
    MenuRef menu = NewMenu(200, reinterpret_cast<ConstStr255Param>("\0"));
    AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x03old"));
    MSelectPaletteAutoTask::BuildPaletteMenu(menu);
    EXPECT_EQ(MenuItemTexts(menu), (std::vector<std::string> { "Unknown Palette", "-", "Layers", "Histogram" }));
    // The unknown entry can be shown but not chosen.
    EXPECT_FALSE(IsMenuItemEnabled(menu, 1));
    DisposeMenu(menu);
    // A null menu must be accepted without a crash; there is nothing else to check.
    MSelectPaletteAutoTask::BuildPaletteMenu(nullptr);
}

TEST_F(BuiltInSetupTasks, TheChosenPaletteIsKeptBySignatureAndBroughtUp)
{
    std::vector<CKVPalette*> palettes = StartWithPalettes({ { "Layers", 'LAYR' }, { "Histogram", 'HIST' } });
    MSelectPaletteAutoTask task;
    MAutomatorTaskData& data = runner.AddStep(&task);
    EXPECT_EQ(task.GetTaskDescription(&data), "Bring \"Unknown Palette\" to the top");
    EXPECT_EQ(FailureOf([&] { task.DoTask(&data); }), 1039) << "nothing chosen yet";
    {
        MAutomatorTaskSetupDialog dialog(&task, &data);
        task.BuildStandardSetupDialog(&dialog, &data);
        task.RestoreSetupDialogSettings(&dialog, &data);
        EXPECT_EQ(dialog.GetControlValue(kChoiceItem), 1);
        // The unknown entry and the separator take items 1 and 2, so item 4 is the second palette,
        // "Histogram".
        dialog.SetControlValue(kChoiceItem, 4);
        task.SaveSetupDialogSettings(&dialog, &data);
    }
    ASSERT_NE(data.GetTaskData(), nullptr);
    const std::string bytes(*data.GetTaskData(), size_t(GetHandleSize(data.GetTaskData())));
    // The private data is the four-byte signature, a length byte and the title: 4 + 1 + 9 = 14
    // bytes.
    EXPECT_EQ(bytes, std::string("HIST\x09Histogram"));
    EXPECT_EQ(task.GetTaskDescription(&data), "Bring \"Histogram\" to the top");
    EXPECT_EQ(DialogChoice(task, data), 4);

    CPaletteDock* dock = palettes[1]->GetDock();
    // The dock's window starts hidden, so its being visible after the run is the task's doing.
    EXPECT_FALSE(dock->GetWindow()->IsVisible());
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_TRUE(dock->GetWindow()->IsVisible()) << "the palette is shown, not only restored";
}

TEST_F(BuiltInSetupTasks, APaletteThatIsGoneIsNamedInTheUnknownEntryAndFailsToRun)
{
    StartWithPalettes({ { "Layers", 'LAYR' } });
    MSelectPaletteAutoTask task;
    MAutomatorTaskData& data = runner.AddStep(&task);
    // A complete record whose signature belongs to no registered palette. The stored title is then
    // the only thing left to tell the user which palette was meant.
    data.AttachTaskData(HandleOf(std::string("GONE\x05Gauge")));
    std::vector<std::string> items;
    EXPECT_EQ(DialogChoice(task, data, &items), 1);
    EXPECT_EQ(items[0], "Unknown Palette (Gauge)");
    EXPECT_EQ(task.GetTaskDescription(&data), "Bring \"Unknown Palette (Gauge)\" to the top");
    EXPECT_EQ(FailureOf([&] { task.DoTask(&data); }), 1039);

    // Private data cut short is no choice at all: the dialog shows the unknown entry, running fails.
    for (const char* damaged : { "GON", "GONE\x09Gau" }) {
        // "GON" is shorter than a signature; the other record announces 9 characters but holds 3.
        // Since such a record is rejected as a whole, the unknown entry shows no name in brackets.
        data.AttachTaskData(HandleOf(damaged));
        EXPECT_EQ(DialogChoice(task, data, &items), 1) << damaged;
        EXPECT_EQ(items[0], "Unknown Palette");
        EXPECT_EQ(FailureOf([&] { task.DoTask(&data); }), 1039) << damaged;
    }
}

TEST_F(BuiltInSetupTasks, TheCalibrationMenuAndDescriptionNameTheSavedSets)
{
    MSpatialCalibrationAutoTask task;
    MAutomatorTaskData& data = runner.AddStep(&task);
    EXPECT_EQ(task.GetTaskDescription(&data), "") << "no saved calibration";
    SaveCalibration("Objective 10x", CalibrationRecord(0.5, 0.5, 3, ""));
    SaveCalibration("Objective 40x", CalibrationRecord(0.125, 0.125, 3, ""));
    std::vector<std::string> items;
    // Without a parameter the pop-up starts at the first saved set, and the sets are listed in the
    // order of saving.
    EXPECT_EQ(DialogChoice(task, data, &items), 1);
    EXPECT_EQ(items, (std::vector<std::string> { "Objective 10x", "Objective 40x" }));

    // For the description the number is brought into the range of the two saved sets: none or 0
    // names the first, 7 names the last. Running the task is stricter and fails on such a number.
    struct Case {
        const char* value; // null: no parameter
        const char* description;
    } cases[] = {
        { nullptr, "Apply the saved spatial calibration \"Objective 10x\"" },
        { "0", "Apply the saved spatial calibration \"Objective 10x\"" },
        { "2", "Apply the saved spatial calibration \"Objective 40x\"" },
        { "7", "Apply the saved spatial calibration \"Objective 40x\"" },
    };
    for (const Case& c : cases) {
        // The parameters are emptied first, so that each case has at most the one it adds.
        data.params.DeleteParameters();
        if (c.value)
            AutomationTestRunner::AddParameter(data, 1, kParamInput, c.value);
        EXPECT_EQ(task.GetTaskDescription(&data), c.description) << (c.value ? c.value : "none");
    }
}

TEST_F(BuiltInSetupTasks, ASavedCalibrationIsAppliedWithItsUnitAndOptions)
{
    CBenchMainDocument* document = NewDocument(20, 10);
    runner.SetTarget(document);
    std::string furlongs = CalibrationRecord(0.25, 0.75, kOtherUnit, "furlongs");
    if (quorvex_test::HaveTool("python3")) {
        // The record as the documented layout gives it, written by Python's struct module.
        std::string hex
            = quorvex_test::CommandOutput("python3 -c 'import struct\n"
                                          "n=b\"furlongs\"\n"
                                          "print(struct.pack(\">ddHBBB%ds8I\"%len(n),0.25,0.75,15,0,1,len(n),n,"
                                          "*[0]*8).hex())'");
        std::string bytes;
        // Two hex digits make one byte. The condition n + 1 < size leaves out a single character
        // at the end, such as the newline that print adds.
        for (size_t n = 0; n + 1 < hex.size(); n += 2)
            bytes += char(std::stoi(hex.substr(n, 2), nullptr, 16));
        EXPECT_EQ(bytes, furlongs);
        // From here on the test runs with Python's bytes, so the task is shown to read a record
        // that the helper did not write.
        furlongs = bytes;
    }
    SaveCalibration("Other", furlongs);
    SaveCalibration("Microns", CalibrationRecord(2, 4, 3, "ignored"));
    MSpatialCalibrationAutoTask task;

    MAutomatorTaskData& first = runner.AddStep(&task);
    // Parameter 1 counts the saved sets from 1 in the order of saving, so "1" is "Other".
    AutomationTestRunner::AddParameter(first, 1, kParamInput, "1");
    EXPECT_EQ(runner.Run(), 0);
    CCalibration* calibration = document->GetCalibration();
    double x = 0, y = 0;
    calibration->GetCalibration(&x, &y);
    EXPECT_EQ(x, 0.25);
    EXPECT_EQ(y, 0.75);
    EXPECT_EQ(calibration->GetUnits(), kOtherUnit);
    // The record's first flag byte is 0 and its second is 1, which come back as pixels that are
    // not square and a y axis that points up.
    EXPECT_FALSE(calibration->HasSquarePixels());
    EXPECT_TRUE(calibration->GetYAxisUp());
    Str255 name;
    calibration->GetOtherUnitName(name);
    EXPECT_EQ(CBetterString(name), "furlongs");

    // Changes the parameter of the step already in the runner, so the second run applies only
    // "Microns".
    first.params.FindByParamID(1)->valueText = "2";
    EXPECT_EQ(runner.Run(), 0);
    calibration->GetCalibration(&x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(calibration->GetUnits(), 3);
    calibration->GetOtherUnitName(name);
    EXPECT_EQ(CBetterString(name), "furlongs") << "another unit leaves the own unit's name alone";
}

TEST_F(BuiltInSetupTasks, AMissingOrDamagedCalibrationFailsAndChangesNothing)
{
    CBenchMainDocument* document = NewDocument(20, 10);
    runner.SetTarget(document);
    SaveCalibration("Good", CalibrationRecord(0.5, 0.5, 3, ""));
    SaveCalibration("Empty", std::string());
    // 20 bytes end right after the two flags (8 + 8 + 2 + 1 + 1), so the name's length byte and
    // all that follows are lacking.
    SaveCalibration("Short", CalibrationRecord(0.5, 0.5, 3, "").substr(0, 20));
    SaveCalibration("Not a number", CalibrationRecord(std::nan(""), 0.5, 3, ""));
    SaveCalibration("Zero", CalibrationRecord(0, 0.5, 3, ""));
    MSpatialCalibrationAutoTask task;
    MAutomatorTaskData& step = runner.AddStep(&task);
    AutomationTestRunner::AddParameter(step, 1, kParamInput, "1");
    CCalibration* calibration = document->GetCalibration();
    // No saved record has a scale of 3, so finding 3 after each run shows that nothing was
    // applied, not even in part.
    calibration->SetCalibration(3, 3);
    // Item 1 is the good set and is left out. 0 and -2 lie below the range, 2 to 5 are the damaged
    // records in the order of saving, and 6 is one past the last. 4294967296 is 2 to the power of
    // 32, too large for a 32-bit number, and must fail in the same way.
    for (const char* value : { "0", "-2", "2", "3", "4", "5", "6", "4294967296" }) {
        step.params.FindByParamID(1)->valueText = value;
        EXPECT_EQ(runner.Run(), 1038) << value;
        double x = 0, y = 0;
        calibration->GetCalibration(&x, &y);
        EXPECT_EQ(x, 3) << value;
    }
    // Without a target the task does nothing, whatever it is asked.
    runner.SetTarget(nullptr);
    // The parameter still holds the last bad value from the loop, yet the status is 0: the missing
    // target is noticed before the calibration is looked up.
    EXPECT_EQ(runner.Run(), 0);
}
