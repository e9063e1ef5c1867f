// The zephra-controller module: its preference record as stored and repaired, the names of several controllers'
// devices, the I/O device it lends, and the wheels of a controller that comes online after the managers asked.
#include "CPriorFDrive.h"
#include "CPriorFilterwheel.h"
#include "CPriorStatusChecker.h"
#include "ZephraFixture.h"
#include "shared/devices/CZephra2Device.h"
#include "shared/devices/DeviceManagers.h"
#include "support/PrefFileRecords.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using zephra_test::kResBase;
using zephra_test::Lines;
using zephra_test::ZephraTest;

namespace {

// Stores a module record of that size with the fields written as the module writes them.
void StoreRecord(const CZephraHardware::Prefs& prefs, Size size = CZephraHardware::kPrefsSize)
{
    // The handle is cleared and may be given a size other than the module's own, which makes a
    // record of the wrong length.
    Handle record = NewHandleClear(size);
    CZephraHardware::WritePrefs(prefs, record);
    ASSERT_EQ(UpdateOrAddPrefResource('ZEpf', kResBase, record, kUserPrefLevel), 0);
}

} // namespace

TEST_F(ZephraTest, TheModuleRecordIsStoredInTheMachinesOrderAndRepairedWhereItCannotBeUsed)
{
    Start({}, false);
    // SetUp removed any stored record, so these are the defaults: version 2, one controller, 100
    // microns in 50000 steps, stage speed 3, focus not reversed. The "<" in the layout below reads
    // them as little-endian without padding.
    Handle made = module->InitPrefs();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(UpdateOrAddPrefResource('ZEpf', kResBase, made, kUserPrefLevel), 0);
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "ZEpf 19500 <HHddHB63x"),
        "2 1 100.0 50000.0 3 0\n");

    struct Case {
        CZephraHardware::Prefs stored;
        Size size;
        long controllers;
        double micronsPerStep;
    };
    CZephraHardware::Prefs none, many, old, current, unset;
    none.controllers = 0;
    many.controllers = 9;
    old.version = 1;
    old.focusMicrons = 0;
    current.focusSteps = 0;
    unset.stageSpeed = 0;
    // A count of 0 is raised to 1 and 9 is cut to 5. An unusable focus scale is replaced according
    // to the version: 0.1 micron per step for version 1, 100 / 50000 = 0.002 for the current one.
    // The last case has a wrong size, so its count of 9 is not used and the defaults apply.
    const Case cases[] = {
        { none, CZephraHardware::kPrefsSize, 1, 0.002 },
        { many, CZephraHardware::kPrefsSize, 5, 0.002 },
        { old, CZephraHardware::kPrefsSize, 1, 0.1 },
        { current, CZephraHardware::kPrefsSize, 1, 0.002 },
        { many, 90, 1, 0.002 },
    };
    for (const Case& c : cases) {
        StoreRecord(c.stored, c.size);
        module->PrefsUpdated(nullptr);
        EXPECT_EQ(module->GetDeviceCount(), c.controllers);
        Handle record = module->InitPrefs();
        const CZephraHardware::Prefs read = CZephraHardware::ReadPrefs(record);
        // The handle InitPrefs returns belongs to the caller.
        DisposeHandle(record);
        EXPECT_DOUBLE_EQ(read.focusMicrons / read.focusSteps, c.micronsPerStep);
    }
    StoreRecord(unset);
    Handle record = module->InitPrefs();
    EXPECT_EQ(CZephraHardware::ReadPrefs(record).stageSpeed, 3);
    DisposeHandle(record);
}

TEST_F(ZephraTest, WithTwoControllersEachDeviceNamesItsController)
{
    CZephraHardware::Prefs two;
    two.controllers = 2;
    // Stored before Start, because the test never calls PrefsUpdated: the count of two has to be
    // picked up while the module is made and started.
    StoreRecord(two);
    Start({ "--rate", "38400" });
    EXPECT_EQ(Send(kFocusMsgRegisterAll), 0);
    ASSERT_NE(module->GetFocusDrive(1), nullptr);
    // Drives are indexed from 0 but named from 1, and the second has an ID of its own.
    EXPECT_EQ(*module->GetFocusDrive(0)->GetName(), "Prior (Prior 1)");
    EXPECT_EQ(*module->GetFocusDrive(1)->GetName(), "Prior (Prior 2)");
    EXPECT_EQ(module->GetFocusDrive(1)->GetID(), UInt32('PRIS'));
}

TEST_F(ZephraTest, TheIODeviceIsLentToWhoeverAsksAndStaysTheModules)
{
    Start({}, false);
    // Both begin as null, so the checks below show that the message itself filled them in, with
    // the same device each time.
    CZephra2Device* first = nullptr;
    CZephra2Device* second = nullptr;
    EXPECT_EQ(module->DispatchPlugMessage(kTTLMsgGetIODevice, &first), 0);
    EXPECT_EQ(module->DispatchPlugMessage(kTTLMsgGetIODevice, &second), 0);
    EXPECT_NE(first, nullptr) << "a box that is not attached still has its device";
    EXPECT_EQ(first, second);
}

// The emulator has one wheel, so registering finds wheel 0 and misses wheel 1. After the
// controller has been off-line and back, only the missing wheel is asked for again, which gives
// two "FILTER,2" against one "FILTER,1".
TEST_F(ZephraTest, AControllerBackOnlineHasTheWheelsItLackedProbedAgainFromIdleTime)
{
    Start({ "--wheels", "1" });
    ASSERT_TRUE(Online());
    module->Idle();
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    EXPECT_NE(module->GetWheel(0), nullptr);
    EXPECT_EQ(module->GetWheel(1), nullptr);
    // Three failures in a row take the controller off-line without touching the line. Idle runs
    // once in that state and once after CommandOK, so that the module gets to see both changes.
    CPriorStatusChecker* checker = module->GetChecker(0);
    for (int n = 0; n < 3; ++n)
        checker->CommandFailed();
    module->Idle();
    checker->CommandOK();
    module->Idle();
    // The emulator's log is complete only once it has stopped, so the commands are collected after
    // this.
    StopHost();
    const Lines commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "FILTER,2"), 2);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "FILTER,1"), 1) << "the wheel held is not made again";
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "comp 0"), 2);
}

TEST_F(ZephraTest, ThePanelShowsTheRecordAndRaisesTextsBelowTheLeastTheyMayBe)
{
    Start({}, false);
    // Get1Resource searches the current resource file alone, so the module's file must be the
    // current one.
    UseResFile(zephraResources);
    Rect bounds = { 40, 40, 300, 420 };
    Str255 title = { 0 };
    Handle items = Get1Resource('DITL', kResBase);
    ASSERT_NE(items, nullptr);
    DialogRef dialog = NewColorDialog(nullptr, &bounds, title, true, movableDBoxProc, WindowPtr(-1), false, 0, items);
    ASSERT_NE(dialog, nullptr);
    CZephraHardware::Prefs prefs;
    // WritePrefs stores this 0 as it is; it is EnterPrefs that shows it as 1.
    prefs.controllers = 0;
    prefs.focusMicrons = 2000;
    prefs.focusSteps = 20000;
    prefs.stageSpeed = 4;
    prefs.reverseFocus = true;
    Handle record = NewHandleClear(CZephraHardware::kPrefsSize);
    CZephraHardware::WritePrefs(prefs, record);
    module->EnterPrefs(dialog, 0, record);
    EXPECT_EQ(GetItemValue(dialog, 1), 1) << "a stored count of 0 shows 1";
    CBetterString text;
    BetterGetIText(dialog, 4, text);
    EXPECT_EQ(text, "20000");
    BetterGetIText(dialog, 5, text);
    EXPECT_EQ(text, "2000");
    EXPECT_EQ(GetItemValue(dialog, 10), 4);
    EXPECT_EQ(GetItemValue(dialog, 11), 1);
    SetItemValue(dialog, 1, 2);
    // Neither text gives a usable number. Item 4, the steps, is raised to 1.0 and item 5, the
    // microns, to 0.001, as the stored record shows.
    BetterSetIText(dialog, 4, CBetterString("0"));
    BetterSetIText(dialog, 5, CBetterString("."));
    SetItemValue(dialog, 10, 1);
    SetItemValue(dialog, 11, 0);
    module->ExitPrefs(dialog, 0, record);
    ASSERT_EQ(UpdateOrAddPrefResource('ZEpf', kResBase, record, kUserPrefLevel), 0);
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "ZEpf 19500 <HHddHB63x"),
        "2 2 0.001 1.0 1 0\n");
    // Storing the record does not change the running module; the new count of two is taken up by
    // this call.
    module->PrefsUpdated(nullptr);
    EXPECT_EQ(module->GetDeviceCount(), 2);

    // Without a record the panel shows the defaults, one controller and speed 3, and leaving it
    // must cope with having nowhere to write.
    module->EnterPrefs(dialog, 0, nullptr);
    EXPECT_EQ(GetItemValue(dialog, 1), 1);
    EXPECT_EQ(GetItemValue(dialog, 10), 3);
    module->ExitPrefs(dialog, 0, nullptr);
    DisposeDialog(dialog);
}
