// The CRI filters on their emulators: the tunable filter's palette, wavelengths, stores, version line and status
// polls, through its echo or without one, and the RGB filter's characters.
#include "CCRI.h"
#include "CCRIPolychromeDevice.h"
#include "CCRIRGBFilterwheel.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "support/DeviceModuleHost.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <algorithm>

using quorvex_test::FailureOf;

namespace {

const quorvex_test::DeviceModuleBundle kBundle { "cri", QUORVEX_CRI_RESOURCES, 'CRIt', 24600, "cri_filter.py", "CRIH",
    "CRI Tunable Filter", "9600 2 0 3 0", { OSType('CRIH') } };

// Hears the tunable filter's changes with their values.
class Listener : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        if (reason == kWavelengthChanged)
            wavelengths.push_back(*static_cast<double*>(info));
        if (reason == kEnableChanged)
            enabled.push_back(*static_cast<Boolean*>(info));
    }
    std::vector<double> wavelengths;
    std::vector<int> enabled;
};

class CRITest : public quorvex_test::DeviceModuleHost<CCRI, kBundle> {
protected:
    CCRIPolychromeDevice* Register()
    {
        EXPECT_EQ(Send(kMonochromatorMsgRegisterAll), 0);
        return module->GetTunableFilter();
    }
};

} // namespace

TEST_F(CRITest, TheTunableFilterLoadsItsPaletteReadsItsRangeThroughTheEchoAndIsRegistered)
{
    for (const char* echo : { "", "--no-echo" }) {
        SCOPED_TRACE(*echo ? echo : "echoing");
        Start(*echo ? std::vector<std::string> { echo } : std::vector<std::string> {});
        CCRIPolychromeDevice* filter = Register();
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(
            (Handed<CPolychromDevice>('MONO', kMonochromatorMsgRegister)), std::vector<CPolychromDevice*> { filter });
        CBetterString name;
        filter->GetDeviceName(name);
        EXPECT_EQ(name, "CRI Tunable Filter");
        EXPECT_DOUBLE_EQ(filter->GetLowerWavelength(), 400);
        EXPECT_DOUBLE_EQ(filter->GetUpperWavelength(), 720);
        EXPECT_EQ(filter->GetCurrentSelectedStore(), 4);
        const Lines info = LogLines(1024);
        EXPECT_NE(
            std::find(info.begin(), info.end(), "The CRI Tunable Filter is online: version 133, serial number 00042."),
            info.end());
        StopHost();
        EXPECT_EQ(Received(), (Lines { "D535,0", "D535,1", "D535,2", "D535,3", "V?" }));
        EXPECT_EQ(PeerLines("line "), (Lines { "line 9600 8N1 none" }));
    }
}

// A chosen store sets the filter; a wavelength after it goes out unless it is the store's own.
TEST_F(CRITest, WavelengthsGoOutAfterTheEscapeAndAStoreSkipsOnlyItsOwnWavelength)
{
    Start();
    CCRIPolychromeDevice* filter = Register();
    Listener listener;
    listener.DependUpon(filter);
    filter->SetCurrentSelectedStore(2);
    filter->SetWavelength(532.5);
    filter->SetStoreValue(3, 500);
    filter->SetCurrentSelectedStore(3);
    filter->SetWavelength(500);
    filter->SetWavelength(500);
    filter->SetCurrentSelectedStore(3);
    filter->SetWavelength(610);
    EXPECT_EQ(FailureOf([&] { filter->SetCurrentSelectedStore(5); }), paramErr);
    filter->SetToOff();
    EXPECT_EQ(listener.wavelengths, (std::vector<double> { 532.5, 500, 610 }));
    StopHost();
    const Lines received = Received();
    EXPECT_EQ(Lines(received.begin() + 5, received.end()),
        (Lines { "P1", "\\x1B", "D532.5,1", "P2", "\\x1B", "D500,2", "P2", "\\x1B", "D610,2" }));
    EXPECT_EQ(PeerLines("state ").back(), "state entry 2 at 610");
}

// The poll runs on the line's queue: the caller does not wait for the filter, and the next idle call tells how it
// went.
TEST_F(CRITest, StatusPollsTellWhetherTheFilterAnswersAndItsStoresAreKept)
{
    struct Case {
        const char* cue;
        std::vector<int> enabled;
    };
    for (const Case& c : { Case { "set busy 1", { 1 } }, Case { "on ! reply !>", { 1 } }, Case { "on ! reply !x", {} },
             Case { "on ! silent", { 0 } }, Case { "on ! reply !", { 0 } } }) {
        SCOPED_TRACE(c.cue);
        Start();
        CCRIPolychromeDevice* filter = Register();
        Listener listener;
        listener.DependUpon(filter);
        Cue(c.cue);
        toolbox::UseVirtualClock(true);
        Advance(CCRIPolychromeDevice::kPollInterval + 1);
        const UInt32 started = TickCount();
        filter->Idle();
        filter->Idle();
        EXPECT_LT(TickCount() - started, 6u);
        CSerialQueue* queue = filter->GetQueue();
        ASSERT_NE(queue, nullptr);
        RunUntil([&] { return queue->GetQueueSize() == 0 && !queue->GetQueueBusy(); });
        EXPECT_TRUE(listener.enabled.empty()) << "the outcome is told on the main thread";
        filter->Idle();
        EXPECT_EQ(listener.enabled, c.enabled);
        listener.CancelDependency(filter);
        StopHost();
        toolbox::UseVirtualClock(false);
    }
    Start();
    CCRIPolychromeDevice* filter = Register();
    filter->SetStoreValue(1, 455);
    EXPECT_EQ(Send(kMonochromatorMsgDeleteAll), 0);
    EXPECT_EQ(module->GetTunableFilter(), nullptr);
    filter = Register();
    EXPECT_DOUBLE_EQ(filter->GetStoreValue(1), 455) << "kept in 'CRIH' when it was deleted";
    StopHost();
}

TEST_F(CRITest, TheRGBFilterSendsOneCharacterAPositionAndRefusesOthers)
{
    line.name = "CRI RGB Filter";
    line.index = "1";
    Start({ "--rgb" });
    EXPECT_EQ(Send(12700), 0);
    CCRIRGBFilterwheel* rgb = module->GetRGBFilter();
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ((Handed<CFilterwheel>('fwhl', 12702)), std::vector<CFilterwheel*> { rgb });
    EXPECT_EQ(rgb->GetID(), UInt32('CRIr'));
    EXPECT_EQ(rgb->GetElementCount(), 4);
    EXPECT_EQ(rgb->GetFilterPosition(), 1);
    for (short position : { 2, 3, 4, 4 })
        rgb->SetFilterPosition(position, 1);
    for (short position : { 0, 5 })
        EXPECT_EQ(FailureOf([&] { rgb->SetFilterPosition(position, 1); }), 12720) << position;
    EXPECT_EQ(rgb->GetFilterPosition(), 4);
    EXPECT_EQ(Send(12501), 0);
    EXPECT_EQ(Send(12701), 0);
    EXPECT_EQ(module->GetRGBFilter(), nullptr);
    StopHost();
    EXPECT_EQ(Received(), (Lines { "4", "6", "7", "1", "1" }));
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(CRITest, AnRGBFilterWithoutAServerIsNotRegisteredAndTheFailureGoesToTheCaller)
{
    Start();
    StopHost();
    record = ModuleRecord('CRIt', resources, 24600);
    auto* alone = new CCRI(record.get());
    EXPECT_EQ(FailureOf([&] { alone->DispatchPlugMessage(12700, nullptr); }), kErrNoSerialServer);
    EXPECT_NE(alone->GetRGBFilter(), nullptr);
    delete alone;
}

// A filter that garbles its replies, answers a byte at a time or goes quiet holds no idle pass over 100 ms (past
// its next status poll, every 600 ticks, and that poll's time-out); a quiet one's poll marks its line silent and a
// wavelength then fails at once.
TEST_F(CRITest, AGarbledSlowOrQuietFilterHoldsNoIdlePassNorAWavelength)
{
    Start();
    CCRIPolychromeDevice* filter = Register();
    ASSERT_NE(filter, nullptr);
    for (const char* mode : { "garbage 20", "split 20", "mute" })
        LongestIdle(mode, filter->GetQueue(), [&] { filter->Idle(); },
            CCRIPolychromeDevice::kPollInterval + 2 * CCRIPolychromeDevice::kTimeout);
    QuietAction("wavelength", [&] { return FailureOf([&] { filter->SetWavelength(610); }); });
}

// A filter that hangs up halfway through its version line fails the query with the line's error at once, holds no
// idle pass, and answers the next once the line is back.
TEST_F(CRITest, AFilterThatHangsUpMidReplyFailsTheQueryAndAnswersTheNext)
{
    Start();
    CCRIPolychromeDevice* filter = Register();
    ASSERT_NE(filter, nullptr);
    HangUpMidReply([&] { return FailureOf([&] { filter->GetDeviceDetails(); }); }, [&] { filter->Idle(); },
        double(CCRIPolychromeDevice::kTimeout) / 60, "V?");
    EXPECT_DOUBLE_EQ(filter->GetUpperWavelength(), 720);
}
