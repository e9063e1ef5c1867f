// The slicing task's set-up panel in a dialog of its own (base item 0), as the runner shows it: Enter lists the
// saved settings sets in the pop-up and chooses the stored one, Accept stores the pop-up's choice.

#include "SlicerFixture.h"

#include "automation/AutomationRunner.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "views/DialogUtils.h"

using namespace slicer_test;

namespace {

class SlicePanelTest : public SlicerFixture {
protected:
    void TearDown() override
    {
        if (panel)
            DisposeDialog(panel);
        DisposeHandle(setup.settings);
        SlicerFixture::TearDown();
    }
    void OpenPanel()
    {
        Rect bounds = { 40, 40, 200, 400 };
        Str255 title = { 0 };
        Handle items = Get1Resource('DITL', short(kBase + 101));
        ASSERT_NE(items, nullptr);
        panel = NewColorDialog(nullptr, &bounds, title, true, movableDBoxProc, WindowPtr(-1), false, 0, items);
        ASSERT_NE(panel, nullptr);
        setup.header[0] = 1;
        setup.dialog = panel;
        module->AutoSetupDefaultState(&setup);
        ASSERT_NE(setup.settings, nullptr);
        ASSERT_EQ(GetHandleSize(setup.settings), 12);
    }
    UInt32 Stored() const { return toolbox::LoadBE32(reinterpret_cast<const UInt8*>(*setup.settings)); }

    DialogRef panel = nullptr;
    taskSetupRec setup {};
};

TEST_F(SlicePanelTest, ThePopUpListsTheSetsAndKeepsTheChoice)
{
    for (const char* name : { "Across", "Down", "Diagonal" })
        StoreSet(name, CVolumeSlicerSettings());
    OpenPanel();
    toolbox::StoreBE32(reinterpret_cast<UInt8*>(*setup.settings), 2);
    module->AutoEnterSetupPanel(&setup);
    ControlRef popup = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(panel, 1, &popup), noErr);
    EXPECT_EQ(GetItemValue(panel, 1), 2);
    EXPECT_EQ(GetControlMaximum(popup), 3);
    SetItemValue(panel, 1, 3);
    module->AutoAcceptSetupPanel(&setup);
    EXPECT_EQ(Stored(), 3u);
    CBetterString description;
    setup.description = &description;
    module->AutoTaskDescription(&setup);
    EXPECT_EQ(
        std::string(description.View()), "Create slices from the selected layers using the saved setting \"Diagonal\"");
    // Another task's messages are not this module's.
    setup.header[0] = 2;
    SetItemValue(panel, 1, 1);
    module->AutoAcceptSetupPanel(&setup);
    EXPECT_EQ(Stored(), 3u);
    setup.description = nullptr;
}

} // namespace
