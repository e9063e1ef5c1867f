// The tasks' set-up panels in a dialog made of the panels' own items (base item 0), as the runner shows them:
// Enter copies the record into the items, Click follows the clicked item, Accept stores the items back.

#include "CMacroTasks.h"

#include "automation/AutomationRunner.h"
#include "support/CompiledResources.h"
#include "support/ScreenPictures.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/EventDriver.h"
#include "views/CApplication.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "views/DialogUtils.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the set-up panels through the module's public calls, in a real dialog built from the
// compiled item lists. A test opens a task's panel with its default record, enters it, changes
// items and sends clicks, then accepts and compares the record byte by byte. The compiled resource
// file is shared by the whole suite, while the dialog, the settings and the module belong to a
// single test. Panel lists are numbered from kFirstPanel, so task 27 uses list 21627.
constexpr short kBase = 21500, kFirstPanel = 21600;

// Open has to come before Click, Value, Dimmed or Bytes, as these use the dialog and the settings
// that it creates.
class MacroTasksPanelTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string source = plugin_test::FileText("../MacroTasks.r");
        // The core resource sources are joined to the plug-in's own and compiled as a single file.
        for (const char* core : { "Alerts.r", "Automation.r" })
            source += plugin_test::FileText(std::string("../../../core/resources/") + core);
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("macro-panels"), "macro-panels", source);
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        record = plugin_test::DescribedPlugIn(OSType('MTSK'), resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CMacroTasks>(record.get());
    }
    void TearDown() override
    {
        if (dialog)
            DisposeDialog(dialog);
        // Disposes of whichever handle setup holds at the end, since entering a panel may have
        // replaced the one that Open made.
        DisposeHandle(setup.settings);
        // The module was built on the plug-in record, so it goes first; the record is released
        // later, with the fixture.
        module.reset();
    }
    // The panel of the task in a dialog of its own, with the task's default record.
    void Open(long task)
    {
        Rect bounds = { 40, 40, 260, 500 };
        Str255 title = { 0 };
        Handle items = Get1Resource('DITL', short(kFirstPanel + task));
        ASSERT_NE(items, nullptr);
        dialog = NewColorDialog(nullptr, &bounds, title, true, movableDBoxProc, WindowPtr(-1), false, 0, items);
        ASSERT_NE(dialog, nullptr);
        // The task number must be in the header before the defaults are asked for, as it decides
        // which record is made.
        setup.header[0] = task;
        setup.dialog = dialog;
        module->AutoSetupDefaultState(&setup);
    }
    // Only reports the hit: it does not switch the control, so tests set a check box's value
    // themselves before clicking it.
    void Click(short item)
    {
        setup.itemHit = item;
        module->AutoClickSetupPanel(&setup);
    }
    long Value(short item) const { return GetItemValue(dialog, item); }
    bool Dimmed(short item) const
    {
        ControlRef control = nullptr;
        GetDialogItemAsControl(dialog, item, &control);
        // An item without a control counts as not dimmed.
        return control && !IsControlActive(control);
    }
    // The dialog as drawn, kept as a picture of the test home's screens folder.
    void Picture()
    {
        DrawDialog(dialog);
        Rect bounds = { 40, 40, 260, 500 };
        (void)quorvex_test::ScreenPicture(bounds);
    }
    // Follows the handle anew on each call, so it still reads the right bytes after the record has
    // been replaced.
    const UInt8* Bytes() const { return reinterpret_cast<const UInt8*>(*setup.settings); }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CMacroTasks> module;
    DialogRef dialog = nullptr;
    taskSetupRec setup {};
};

} // namespace

TEST_F(MacroTasksPanelTest, ViewLayerPanelKeepsTheModeAndTheProperty)
{
    Open(kTaskViewLayer);
    module->AutoEnterSetupPanel(&setup);
    EXPECT_EQ(
        std::vector<long>({ Value(1), Value(2), Value(3), Value(9), Value(4) }), std::vector<long>({ 1, 0, 0, 0, 0 }));
    EXPECT_TRUE(Dimmed(5)) << "no property: its pop-up is dimmed";
    Click(3);
    SetItemValue(dialog, 4, 1);
    // A hit on item 4 is not a radio choice, so the mode chosen by Click(3) must survive it; the 3
    // read back below shows that.
    Click(4);
    EXPECT_FALSE(Dimmed(5));
    SetItemValue(dialog, 5, 2);
    Picture();
    module->AutoAcceptSetupPanel(&setup);
    EXPECT_EQ(toolbox::LoadBE16(Bytes()), 3);
    EXPECT_EQ(Bytes()[2], 1);
    EXPECT_EQ(toolbox::LoadBE16(Bytes() + 4), 2);
}

TEST_F(MacroTasksPanelTest, SetInfoPanelStoresTheTypeChoiceLittleEndian)
{
    Open(kTaskSetInfo);
    module->AutoEnterSetupPanel(&setup);
    EXPECT_TRUE(Dimmed(5));
    EXPECT_TRUE(Dimmed(13));
    SetItemValue(dialog, 4, 1);
    SetItemValue(dialog, 12, 1);
    // One click is enough for both pop-ups, as each click works out all the enabling from the
    // present values.
    Click(4);
    EXPECT_FALSE(Dimmed(5));
    EXPECT_FALSE(Dimmed(13));
    SetItemValue(dialog, 5, 9);
    SetItemValue(dialog, 13, 2);
    SetItemValue(dialog, 2, 1);
    Picture();
    module->AutoAcceptSetupPanel(&setup);
    // Item 2 gives 0x01 and item 4 gives 0x04, together 0x05.
    EXPECT_EQ(Bytes()[1], 0x05);
    EXPECT_EQ(Bytes()[2], 1);
    EXPECT_EQ(Bytes()[3], 2);
    // The low byte comes first, so 9 is stored as 9 and then 0.
    EXPECT_EQ(Bytes()[4], 9);
    EXPECT_EQ(Bytes()[5], 0);
}

TEST_F(MacroTasksPanelTest, OpenDocumentPanelDimsTheNameUnlessOpeningByName)
{
    Open(kTaskOpenDocument);
    module->AutoEnterSetupPanel(&setup);
    EXPECT_EQ(Value(1), 1);
    // Item 7 stands here for the group 5, 6 and 7, which is switched together.
    EXPECT_TRUE(Dimmed(7));
    Click(4);
    EXPECT_FALSE(Dimmed(7));
    SetItemValue(dialog, 2, 1);
    Picture();
    module->AutoAcceptSetupPanel(&setup);
    EXPECT_EQ(toolbox::LoadBE16(Bytes()), 4);
    EXPECT_EQ(Bytes()[2], 1);
}

TEST_F(MacroTasksPanelTest, KeyWaitPanelClearsAKeyLeftWithoutAName)
{
    Open(kTaskKeyWait);
    UInt8* data = reinterpret_cast<UInt8*>(*setup.settings);
    // Set by hand while key code and name length are still 0, a state that a key press in the
    // dialog does not produce.
    data[260] = 1;
    module->AutoEnterSetupPanel(&setup);
    EXPECT_EQ(Value(1), 1);
    EXPECT_TRUE(Dimmed(3));
    // Entering in mode 1 does not touch the flag; only choosing item 2 runs the test that clears
    // it.
    Click(2);
    EXPECT_FALSE(Dimmed(3));
    EXPECT_EQ(Bytes()[260], 0) << "a defined flag with no key is cleared";
    Picture();
    module->AutoAcceptSetupPanel(&setup);
    EXPECT_EQ(toolbox::LoadBE16(Bytes()), 2);
}

TEST_F(MacroTasksPanelTest, AShortRecordIsReplacedByTheDefaultsWhenEntered)
{
    Open(kTaskInput);
    // Two bytes are too few for this task's record, so Record must put a fresh default one in its
    // place.
    SetHandleSize(setup.settings, 2);
    module->AutoEnterSetupPanel(&setup);
    ASSERT_EQ(GetHandleSize(setup.settings), kInputDataSize);
    EXPECT_EQ(Value(1), 1);
    Click(2);
    module->AutoAcceptSetupPanel(&setup);
    // Item 1 is off after Click(2), so the first byte changes from its default to 0.
    EXPECT_EQ(Bytes()[0], 0);
}

TEST_F(MacroTasksPanelTest, DefiningTheKeyPassesOverCapsLock)
{
    // The key dialog is created with gApplication, so an application object has to exist before
    // Click(3).
    CApplication application(0, 1000, 500, 200);
    Open(kTaskKeyWait);
    module->AutoEnterSetupPanel(&setup);
    Click(2);
    // Both keys are queued beforehand because Click(3) runs the dialog and returns only when it
    // has ended. Code 57 is Caps Lock and must be passed over, so the Return key, 0x24, is the one
    // recorded.
    toolbox::PostKey(57);
    toolbox::PostKey(0x24);
    Click(3);
    // The key's release is still queued: take it, so that the keyboard is seen up again.
    EventRecord release;
    while (GetNextEvent(keyDownMask | keyUpMask, &release)) {
    }
    EXPECT_EQ(Bytes()[260], 1);
    EXPECT_EQ(Bytes()[2], 0x24);
    // The stored name begins with a space, while the description checked below shows it without
    // one.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bytes() + 5), Bytes()[4]), " Return");
    module->AutoAcceptSetupPanel(&setup);
    // The copy shares the settings handle with setup, so only the fixture's TearDown may dispose
    // of it.
    taskSetupRec describe = setup;
    CBetterString text;
    describe.description = &text;
    module->AutoTaskDescription(&describe);
    EXPECT_EQ(text, "Wait until the key \"Return\" is pressed");
}
