// The AxioImager's nosepiece, lamp and light path against the AxioImager emulator: the parts it finds, the lamp's
// range in volts, and its settings and polls.
#include "MZeissAxioImagerMicroscope.h"
#include "ZeissStandFixture.h"
#include "foundation/CStringTable.h"
#include "shared/devices/DeviceManagers.h"

#include <gtest/gtest.h>

#include <algorithm>

using zeiss_test::Lines;
using zeiss_test::Watcher;
using zeiss_test::ZeissStandTest;

namespace {

// StartMicroscope gives back whatever the module holds after registering, which can be null, so
// each test asserts the pointer before using it.
class AxioImagerMicroscopeTest : public ZeissStandTest {
protected:
    MZeissAxioImagerMicroscope* StartMicroscope(std::vector<std::string> options = {})
    {
        Start(std::move(options), true, kAxioImagerLine);
        EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
        return module->GetAxioImagerMicroscope();
    }
    bool Sent(const std::string& frame)
    {
        const Lines sent = Stripped(PeerLines("rx "));
        return std::find(sent.begin(), sent.end(), frame) != sent.end();
    }
};

} // namespace

TEST_F(AxioImagerMicroscopeTest, FindsItsPartsAndTheLampsRangeInVolts)
{
    MZeissAxioImagerMicroscope* microscope = StartMicroscope();
    ASSERT_NE(microscope, nullptr);
    const auto offered = Handed<CMicroscope>('micr', kMicroscopeMsgRegister);
    EXPECT_NE(std::find(offered.begin(), offered.end(), microscope), offered.end());
    EXPECT_EQ(microscope->GetCapabilities(), 0x33u);
    EXPECT_EQ(microscope->GetObjCount(), 6);
    // 10 V over 320 units make 0.03125 V per unit.
    EXPECT_FLOAT_EQ(microscope->GetVoltsPerUnit(), 0.03125f);
    EXPECT_EQ(microscope->GetLampMaxVolts(), 10.0);

    Watcher watcher;
    watcher.DependUpon(microscope);
    microscope->SetLampVolts(6.0, 0);
    // One of every four polls asks the lamp, which now stands at 192 units: 6 V.
    for (int n = 0; n < 4; ++n)
        microscope->UpdateStatus();
    // The polls are answered after UpdateStatus has returned, so the test must let the program run
    // until the lamp's change is told.
    ASSERT_TRUE(RunUntil([&] { return watcher.Count(kLampChanged) > 0; }));
    EXPECT_EQ(microscope->GetLampVolts(), 6.0);
    CStringTable paths;
    // An entry left from before must be dropped: the two paths replace it, where appending would
    // give three items.
    paths.Add(new CBetterString("old"));
    microscope->GetLightPathList(paths);
    EXPECT_EQ(paths.GetNumItems(), 2);
    StopHost();
    EXPECT_EQ(Stripped(PeerLines("bad ")), Lines {});
    // 29 is 41, kLampDevice, and 00 C0 is 192 units: 6 V divided by 0.03125.
    EXPECT_TRUE(Sent("10 02 19 11 05 19 A2 99 01 29 00 C0 10 03"));
}

TEST_F(AxioImagerMicroscopeTest, ALampRangeOfNoUnitsKeepsTheDefault)
{
    // No units would mean a division by zero, so TakeLampRange keeps the range in force, here the
    // default.
    MZeissAxioImagerMicroscope* microscope = StartMicroscope({ "--lamp-units", "0" });
    ASSERT_NE(microscope, nullptr);
    // The same value as with a full range: a lamp without units still counts among the parts
    // found.
    EXPECT_EQ(microscope->GetCapabilities(), 0x33u);
    EXPECT_FLOAT_EQ(microscope->GetVoltsPerUnit(), MZeissAxioImagerMicroscope::kDefaultVoltsPerUnit);
    // The maximum follows the units told, not the default's 12 V: 0 units at 0.012 V each are 0 V.
    EXPECT_EQ(microscope->GetLampMaxVolts(), 0.0);
    StopHost();
    EXPECT_EQ(Stripped(PeerLines("bad ")), Lines {});
}
