// The module's preferences: the 104-byte record as Python's struct reads it from the file, what the module makes
// of stored values, and the panel's items round-tripping through the record.
#include "CLudlFDrive.h"
#include "CLudlXYStage.h"
#include "LudlFixture.h"
#include "shared/devices/DeviceManagers.h"
#include "support/PrefFileRecords.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

#include <cstring>

using ludl_test::Lines;
using ludl_test::LudlTest;

namespace {

// Writes the record at its full 104 bytes and only then resizes the handle, so a test can store a
// record of the wrong length whose leading fields are still in place.
void StorePrefs(const CLudl::Prefs& prefs, Size size = CLudl::kPrefsSize)
{
    Handle record = NewHandleClear(CLudl::kPrefsSize);
    CLudl::WritePrefs(prefs, record);
    SetHandleSize(record, size);
    ASSERT_EQ(UpdateOrAddPrefResource('LUpf', 19300, record, kUserPrefLevel), 0);
}

// The format takes three 16-bit values, two bytes and a double and skips 88 bytes: 6 + 2 + 8 + 88
// = 104. The text it gives lists fit, resolution, controller count, stage smooth move, focus
// smooth move and scale.
std::string FileRecord()
{
    return quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "LUpf 19300 3H2Bd88x");
}

} // namespace

TEST_F(LudlTest, TheRecordIsBigEndianAndItsDefaultsAreThoseOfANewController)
{
    Handle record = NewHandleClear(CLudl::kPrefsSize);
    CLudl::WritePrefs(CLudl::Prefs(), record);
    ASSERT_EQ(UpdateOrAddPrefResource('LUpf', 19300, record, kUserPrefLevel), 0);
    EXPECT_EQ(FileRecord(), "1 4 1 1 1 0.0\n");

    CLudl::Prefs prefs;
    prefs.focusFit = 2;
    prefs.focusResolution = 6;
    prefs.controllers = 3;
    prefs.stageSmoothMove = false;
    prefs.micronsPerUnit = 0.2;
    StorePrefs(prefs);
    EXPECT_EQ(FileRecord(), "2 6 3 0 1 0.2\n");
    EXPECT_DOUBLE_EQ(CLudl::MicronsPerStep(2, 6), 0.00125);
    EXPECT_DOUBLE_EQ(CLudl::MicronsPerStep(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(CLudl::MicronsPerStep(7, 9), 0.1) << "codes the panel cannot give read as the defaults";
}

TEST_F(LudlTest, StoredCountsAreHeldToOneToFiveAndARecordOfAnotherSizeGivesTheDefaults)
{
    struct Case {
        UInt16 stored;
        Size size;
        long count;
    };
    // 0 is raised to 1, 7 is lowered to 5 and 4 stays. At 100 or 120 bytes the stored 4 is ignored
    // and the default count of 1 comes back.
    const Case cases[] = { { 0, 104, 1 }, { 7, 104, 5 }, { 4, 104, 4 }, { 4, 100, 1 }, { 4, 120, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " in " << c.size << " bytes");
        CLudl::Prefs prefs;
        prefs.controllers = c.stored;
        // The record has to be in the file before Start makes the module. StopHost at the end of
        // the pass lets the next Start bring up a fresh host.
        StorePrefs(prefs, c.size);
        Start();
        EXPECT_EQ(module->GetDeviceCount(), c.count);
        StopHost();
    }
}

TEST_F(LudlTest, TheScalesOfTheRecordReachTheDevicesAndSecondControllersAreNamedBySuffix)
{
    CLudl::Prefs prefs;
    prefs.focusFit = 2;
    prefs.focusResolution = 6;
    prefs.controllers = 2;
    prefs.micronsPerUnit = 0;
    StorePrefs(prefs);
    Start();
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    EXPECT_DOUBLE_EQ(module->GetFocusDrive(0)->GetMicronsPerStep(), 0.00125);
    EXPECT_EQ(module->GetFocusDrive(0)->GetFocusFit(), 2);
    EXPECT_DOUBLE_EQ(module->GetStage(1)->GetMicronsPerUnit(), 0.628) << "a stored scale of 0";
    EXPECT_EQ(*module->GetFocusDrive(0)->GetName(), "Ludl (Ludl 1)");
    EXPECT_EQ(*module->GetFocusDrive(1)->GetName(), "Ludl (Ludl 2)");
    // Commands reads what the emulator logged, so the emulator has to be stopped first.
    StopHost();
    EXPECT_EQ(Starting(Commands(), "text SERVO B"), (Lines { "text SERVO B=0 B+" }))
        << "a fit of 2 sends no servo; the second controller's line has no port";
}

TEST_F(LudlTest, ThePanelShowsTheRecordAndWritesWhatWasChosen)
{
    Start();
    // Get1Resource looks only in the current resource file, so the module's own file is made
    // current first.
    UseResFile(ludlResources);
    Rect bounds = { 40, 40, 300, 420 };
    Str255 title = { 0 };
    Handle items = Get1Resource('DITL', 19300);
    ASSERT_NE(items, nullptr);
    DialogRef dialog = NewColorDialog(nullptr, &bounds, title, true, movableDBoxProc, WindowPtr(-1), false, 0, items);
    ASSERT_NE(dialog, nullptr);
    CLudl::Prefs prefs;
    prefs.controllers = 0;
    prefs.focusResolution = 2;
    prefs.focusSmoothMove = false;
    prefs.micronsPerUnit = 0;
    Handle record = NewHandleClear(CLudl::kPrefsSize);
    CLudl::WritePrefs(prefs, record);
    // The resolution item is the stored code plus one: code 2 shows as item 3, and item 7 chosen
    // below is stored as 6. The fit is stored as its item number.
    module->EnterPrefs(dialog, 0, record);
    EXPECT_EQ(GetItemValue(dialog, 1), 1) << "a stored count of 0 shows 1";
    EXPECT_EQ(GetItemValue(dialog, 2), 1);
    EXPECT_EQ(GetItemValue(dialog, 3), 3);
    EXPECT_EQ(GetItemValue(dialog, 6), 1);
    EXPECT_EQ(GetItemValue(dialog, 7), 0);
    EXPECT_EQ(GetItemValue(dialog, 8), 3) << "a scale of 0 shows the third item";
    SetItemValue(dialog, 1, 3);
    SetItemValue(dialog, 2, 2);
    SetItemValue(dialog, 3, 7);
    SetItemValue(dialog, 6, 0);
    SetItemValue(dialog, 7, 1);
    SetItemValue(dialog, 8, 1);
    // ExitPrefs writes the choices into the same handle. The running module takes them up through
    // PrefsUpdated, after the record is in the file, and then has three devices without a restart.
    module->ExitPrefs(dialog, 0, record);
    ASSERT_EQ(UpdateOrAddPrefResource('LUpf', 19300, record, kUserPrefLevel), 0);
    EXPECT_EQ(FileRecord(), "2 6 3 0 1 0.1\n");
    module->PrefsUpdated(nullptr);
    EXPECT_EQ(module->GetDeviceCount(), 3);

    // Without a record the panel shows the start values.
    module->EnterPrefs(dialog, 0, nullptr);
    // The first element names std::pair so that the type of the whole list can be deduced. The
    // start values are not those of CLudl::Prefs(): resolution item 1 is code 0, while a default
    // record holds 4.
    for (auto [item, value] : { std::pair { 1, 1 }, { 2, 1 }, { 3, 1 }, { 6, 1 }, { 7, 0 }, { 8, 3 } })
        EXPECT_EQ(GetItemValue(dialog, short(item)), value) << item;
    module->ExitPrefs(dialog, 0, nullptr);
    DisposeDialog(dialog);
}
