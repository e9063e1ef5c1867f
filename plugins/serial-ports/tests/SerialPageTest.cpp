#include "CSerialPreferencePage.h"
#include "ServerFixture.h"
#include "foundation/Preferences.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/serial/CSerialPort.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Lists.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

namespace {

class Device : public CSerialDevice { };

// The serial page in a dialog made of its own items (base item 0), as the preferences dialog shows it.
class SerialPageTest : public serial_test::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        RemovePrefResources(
            'serl', [](SInt16) { return true; }, kMachinePrefLevel);
        StartServer();
        server->AppStartingUp();
        Rect bounds = { 40, 40, 340, 400 };
        Str255 title = { 0 };
        Handle items = Get1Resource('DITL', 12500);
        ASSERT_NE(items, nullptr);
        dialog = NewColorDialog(nullptr, &bounds, title, true, movableDBoxProc, WindowPtr(-1), false, 0, items);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        server->ExitPrefs(dialog, 0, nullptr);
        DisposeDialog(dialog);
        ServerFixture::TearDown();
    }

    short Rows() const
    {
        ListBounds bounds;
        GetListDataBounds(CSerialPreferencePage::sList, &bounds);
        return bounds.bottom;
    }

    DialogRef dialog = nullptr;
};

} // namespace

TEST_F(SerialPageTest, DescriptorNamesThePageAndItsItems)
{
    prefInfo info {};
    ASSERT_EQ(GetPrefDescriptor(12500, &info), noErr);
    EXPECT_EQ(info.ditlID, 12500);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.name + 1), info.name[0]), "Serial Ports");
    EXPECT_EQ(CountDITL(dialog), 7);
}

TEST_F(SerialPageTest, ShowAllListsEveryDeviceAndAChoiceSurvivesLeavingThePage)
{
    // A device of an earlier run (no registration now) and one that registered.
    Device wheel;
    wheel.RegisterWithServer('dev1', "Wheel", 0, CSerialPortConfig());
    Ports()->SetShowAll(false);
    Ports()->BeginChoices();
    Ports()->EndChoices();
    server->EnterPrefs(dialog, 0, server->InitPrefs());
    EXPECT_EQ(Rows(), 7);
    EXPECT_EQ(GetItemValue(dialog, CSerialPreferencePage::kShowAllItem), 0);
    server->DoPrefClick(dialog, 0, CSerialPreferencePage::kShowAllItem);
    EXPECT_TRUE(Ports()->GetShowAll());
    EXPECT_EQ(GetItemValue(dialog, CSerialPreferencePage::kShowAllItem), 1);

    // The preferences dialog leaves the page before it tells of the accepted preferences.
    Ports()->ChoosePort(6, Ports()->GetPortByName(lineA.path.c_str()));
    server->ExitPrefs(dialog, 0, nullptr);
    server->PrefsUpdated(nullptr);
    CSerialCommandQueue* queue = Ports()->FindQueue('dev1', 0);
    EXPECT_EQ(queue->GetPortName(), lineA.path.c_str());
    EXPECT_TRUE(queue->GetPort()->IsOpen());
}

// The dialog draws its items whenever it is updated, with whatever resource file is current then.
TEST_F(SerialPageTest, RowsDrawWithoutTheModulesResources)
{
    server->EnterPrefs(dialog, 0, server->InitPrefs());
    Ports()->ChoosePort(0, Ports()->GetPortByName(lineA.path.c_str()));
    UseResFile(framework);
    EXPECT_EQ(serial_test::FailureOf([&] { DrawDialog(dialog); }), 0);
    UseResFile(serverTexts);
}
