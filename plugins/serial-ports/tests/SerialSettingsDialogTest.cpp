/*
 * Drives the serial settings dialog by sending it item hits, and checks what it shows and returns.
 * Tests open a dialog on a configuration, pick pop-up entries by number, then read the entries,
 * the state of OK or the result. A true from ItemHit means that the dialog is finished; only
 * Accepted tells whether it ended with OK. The fixture holds one dialog at a time, so opening
 * another destroys the one before.
 */
#include "CSerialSettingsDialog.h"
#include "SerialFixture.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Windows.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using Dialog = CSerialSettingsDialog;

// Casts plain numbers to the setting types, so that a case can also hold values outside the named
// ones, such as 9 data bits or parity 7.
CSerialPortConfig Config(SInt32 baud, SInt32 dataBits, SInt32 parity, SInt32 stopBits, SInt32 handshake)
{
    CSerialPortConfig config;
    config.SetBaudRate(baud);
    config.SetDataBits(CSerialPortConfig::TDataBits(dataBits));
    config.SetParity(CSerialPortConfig::TParity(parity));
    config.SetStopBits(CSerialPortConfig::TStopBits(stopBits));
    config.SetHandshake(CSerialPortConfig::THandshake(handshake));
    return config;
}

class SerialSettingsDialogTest : public serial_test::SerialFixture {
protected:
    // The reference is good only until the next Open, which replaces the dialog behind it.
    Dialog& Open(const CSerialPortConfig& config, const CSerialPortConfig& defaults = CSerialPortConfig())
    {
        dialog = std::make_unique<Dialog>("ttyUSB0", "Filter wheel", config, defaults);
        EXPECT_TRUE(dialog->IsMade());
        return *dialog;
    }
    // What choosing an entry of a pop-up does.
    bool Choose(short item, short entry)
    {
        SetItemValue(dialog->GetDialog(), item, entry);
        return dialog->ItemHit(item);
    }
    // Stop bits come before parity here, while Config takes parity first.
    std::array<long, 4> Entries() const
    {
        DialogRef d = dialog->GetDialog();
        return { GetItemValue(d, Dialog::kBaudItem), GetItemValue(d, Dialog::kDataBitsItem),
            GetItemValue(d, Dialog::kStopBitsItem), GetItemValue(d, Dialog::kParityItem) };
    }
    bool OKEnabled() const
    {
        ControlRef ok = nullptr;
        GetDialogItemAsControl(dialog->GetDialog(), Dialog::kOKItem, &ok);
        return ok && IsControlActive(ok);
    }

    std::unique_ptr<Dialog> dialog;
};

} // namespace

TEST_F(SerialSettingsDialogTest, PopUpsShowTheSettingsAndTheWindowNamesThePort)
{
    struct Case {
        CSerialPortConfig config;
        std::array<long, 4> entries; // baud, data bits, stop bits, parity
    };
    // Entries count from 1: 300 baud is entry 1 and 19200 is entry 10.
    const Case cases[] = {
        { CSerialPortConfig(), { 9, 4, 1, 1 } },
        { Config(19200, CSerialPortConfig::kSevenDataBits, CSerialPortConfig::kEvenParity,
              CSerialPortConfig::kTwoStopBits, 0),
            { 10, 3, 3, 3 } },
        { Config(300, CSerialPortConfig::kFiveDataBits, CSerialPortConfig::kOddParity,
              CSerialPortConfig::kOneAndHalfStopBits, 0),
            { 1, 1, 2, 2 } },
        // Values the pop-ups do not offer show no entry.
        { Config(115200, 9, 7, -1, 0), { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        Open(c.config);
        EXPECT_EQ(Entries(), c.entries) << c.config.GetBaudRate();
        EXPECT_FALSE(OKEnabled());
    }
    // A Str255 holds its length in byte 0 and its text from byte 1. The dialog is the last one the
    // loop opened.
    Str255 title;
    GetWTitle(GetDialogWindow(dialog->GetDialog()), title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "ttyUSB0");
}

// OK follows a comparison with the opening settings, not a record of touched items: parity 3 and
// speed 12 enable it, parity back at 1 leaves the speed differing, and speed back at 9 disables it
// again.
TEST_F(SerialSettingsDialogTest, OKIsEnabledOnlyWhileAPopUpDiffersAndIgnoredWhileDisabled)
{
    Dialog& d = Open(CSerialPortConfig());
    EXPECT_FALSE(d.ItemHit(Dialog::kOKItem)) << "Return on a disabled OK does nothing";
    EXPECT_FALSE(Choose(Dialog::kParityItem, 3));
    EXPECT_TRUE(OKEnabled());
    EXPECT_FALSE(Choose(Dialog::kBaudItem, 12));
    EXPECT_FALSE(Choose(Dialog::kParityItem, 1));
    EXPECT_TRUE(OKEnabled()) << "the speed still differs";
    EXPECT_FALSE(Choose(Dialog::kBaudItem, 9));
    EXPECT_FALSE(OKEnabled());
}

// Entries 11, 3, 3 and 2 stand for 38400 baud, seven data bits, two stop bits and odd parity. The
// handshake is none of the four, so each round expects the one it opened with.
TEST_F(SerialSettingsDialogTest, OKWritesTheFourSettingsAndKeepsTheHandshake)
{
    for (SInt32 handshake : { CSerialPortConfig::kNoHandshake, CSerialPortConfig::kSoftwareHandshake,
             CSerialPortConfig::kHardwareHandshake }) {
        Dialog& d = Open(Config(9600, CSerialPortConfig::kEightDataBits, CSerialPortConfig::kNoParity,
            CSerialPortConfig::kOneStopBit, handshake));
        Choose(Dialog::kBaudItem, 11);
        Choose(Dialog::kDataBitsItem, 3);
        Choose(Dialog::kStopBitsItem, 3);
        Choose(Dialog::kParityItem, 2);
        ASSERT_TRUE(d.ItemHit(Dialog::kOKItem));
        EXPECT_TRUE(d.Accepted());
        EXPECT_EQ(d.GetResult(),
            Config(38400, CSerialPortConfig::kSevenDataBits, CSerialPortConfig::kOddParity,
                CSerialPortConfig::kTwoStopBits, handshake));
    }
}

TEST_F(SerialSettingsDialogTest, DefaultsFillThePopUpsAndCancelLeavesTheSettings)
{
    const CSerialPortConfig opened = Config(115200, CSerialPortConfig::kEightDataBits, CSerialPortConfig::kNoParity,
        CSerialPortConfig::kOneStopBit, CSerialPortConfig::kHardwareHandshake);
    // The handshake differs from the opened one too, which lets the last check show that Defaults
    // does not bring its own along.
    const CSerialPortConfig defaults = Config(2400, CSerialPortConfig::kSevenDataBits, CSerialPortConfig::kEvenParity,
        CSerialPortConfig::kOneStopBit, CSerialPortConfig::kNoHandshake);
    Dialog& d = Open(opened, defaults);
    EXPECT_FALSE(d.ItemHit(Dialog::kDefaultsItem));
    EXPECT_EQ(Entries(), (std::array<long, 4> { 5, 3, 1, 3 }));
    EXPECT_TRUE(OKEnabled()) << "the defaults differ from the settings the dialog opened with";
    EXPECT_TRUE(d.ItemHit(Dialog::kCancelItem));
    EXPECT_FALSE(d.Accepted());

    // This destroys the dialog behind d, which must not be used from here on.
    Dialog& again = Open(opened, defaults);
    again.ItemHit(Dialog::kDefaultsItem);
    ASSERT_TRUE(again.ItemHit(Dialog::kOKItem));
    EXPECT_EQ(again.GetResult(),
        Config(2400, CSerialPortConfig::kSevenDataBits, CSerialPortConfig::kEvenParity,
            CSerialPortConfig::kOneStopBit, CSerialPortConfig::kHardwareHandshake));
}

// 115200 leaves the speed pop-up at 0. Choosing a parity must then change the parity alone: the
// result keeps the opening speed instead of taking one from the empty pop-up.
TEST_F(SerialSettingsDialogTest, ASpeedThePopUpLacksSurvivesOtherChanges)
{
    Dialog& d = Open(Config(115200, CSerialPortConfig::kEightDataBits, CSerialPortConfig::kNoParity,
        CSerialPortConfig::kOneStopBit, 0));
    Choose(Dialog::kParityItem, 3);
    ASSERT_TRUE(d.ItemHit(Dialog::kOKItem));
    EXPECT_EQ(d.GetResult().GetBaudRate(), 115200);
    EXPECT_EQ(d.GetResult().GetParity(), CSerialPortConfig::kEvenParity);
}
