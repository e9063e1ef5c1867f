// The three shutters of the shutter controller on its emulator: what the module registers, keeps and frees, the
// bytes each shutter writes and the changes it tells, and a line that cannot be set up.
#include "CUniblitzModule.h"
#include "CUniblitzShutter.h"
#include "shared/serial/SerialErrors.h"
#include "support/BroadcastWatcher.h"
#include "support/DeviceModuleHost.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <cerrno>

using quorvex_test::FailureOf;

namespace {

const quorvex_test::DeviceModuleBundle kBundle { "uniblitz", QUORVEX_UNIBLITZ_RESOURCES, 'UniB', 24200,
    "uniblitz_shutter.py", "UniB", "Uniblitz Shutter 1", "9600 2 0 3 0", {} };

class UniblitzTest : public quorvex_test::DeviceModuleHost<CUniblitzModule, kBundle> { };

std::string NameOf(CFilterwheel* device)
{
    Str255 name;
    device->GetName(name);
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

} // namespace

TEST_F(UniblitzTest, ThreeShuttersAreClosedOnTheirLineAndHandedToTheFilterManager)
{
    Start();
    EXPECT_EQ(Send(12700), 0);
    const auto shutters = Handed<CFilterwheel>('fwhl', 12702);
    ASSERT_EQ(shutters.size(), 3u);
    for (long n = 1; n <= 3; ++n) {
        CFilterwheel* shutter = shutters[size_t(n - 1)];
        EXPECT_EQ(shutter, module->GetShutter(n));
        EXPECT_EQ(shutter->GetID(), UInt32('UniA') + UInt32(n));
        EXPECT_EQ(shutter->GetDeviceType(), kShutterDevice);
        EXPECT_EQ(NameOf(shutter), "Uniblitz Shutter " + std::to_string(n));
        EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    }
    EXPECT_EQ(Send(12700), 0);
    EXPECT_EQ(Handed<CFilterwheel>('fwhl', 12702).size(), 3u) << "the shutters held are not made again";
    EXPECT_EQ(Send(12501), 0);
    EXPECT_EQ(module->GetShutter(2), shutters[1]) << "the server's stop leaves the shutters";
    EXPECT_EQ(Send(12701), 0);
    for (long n = 1; n <= 3; ++n)
        EXPECT_EQ(module->GetShutter(n), nullptr);
    StopHost();
    EXPECT_EQ(Received(), (Lines { "A", "C", "E" }));
    EXPECT_EQ(PeerLines("line "), (Lines { "line 9600 8N1 none" }));
}

// The controller answers nothing: each change is done once its byte is on the line, without a time-out.
TEST_F(UniblitzTest, EachShutterOpensAndClosesWithItsOwnByteAndWaitsForNothing)
{
    Start();
    Send(12700);
    quorvex_test::BroadcastWatcher watcher;
    for (long n = 1; n <= 3; ++n) {
        CUniblitzShutter* shutter = module->GetShutter(n);
        watcher.DependUpon(shutter);
        const UInt32 started = TickCount();
        shutter->SetShutterState(kShutterOpen, 0);
        EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
        shutter->SetShutterState(kShutterClosed, 1);
        EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
        EXPECT_LT(TickCount() - started, UInt32(CUniblitzShutter::kTimeout)) << "shutter " << n;
    }
    EXPECT_EQ(watcher.heard,
        (std::vector<long> { kShutterSetOpen, kShutterSetClosed, kShutterSetOpen, kShutterSetClosed, kShutterSetOpen,
            kShutterSetClosed }));
    StopHost();
    EXPECT_EQ(Received(), (Lines { "A", "C", "E", "@", "A", "B", "C", "D", "E" }));
    EXPECT_EQ(PeerLines("shutters ").back(), "shutters ccc");
    EXPECT_EQ(Bad(), Lines {});
}

// Without a serial server the set-up is logged and the shutters are registered all the same; their commands
// then fail and leave the state as it was.
TEST_F(UniblitzTest, ShuttersWithoutAServerAreRegisteredAndTheirCommandsFail)
{
    Start();
    StopHost();
    record = ModuleRecord('UniB', resources, 24200);
    auto* alone = new CUniblitzModule(record.get());
    alone->DispatchPlugMessage(12700, nullptr);
    CUniblitzShutter* shutter = alone->GetShutter(1);
    ASSERT_NE(shutter, nullptr);
    EXPECT_EQ(FailureOf([&] { shutter->SetShutterState(kShutterOpen, 1); }), kErrNoSerialServer);
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    delete alone;
}

// The controller answers nothing, so nothing it sends holds a change: a controller that chatters back (garbage, a
// byte at a time) or is switched off costs each change its byte on the line and no more.
TEST_F(UniblitzTest, AChatteringOrSilentControllerHoldsNoChange)
{
    Start();
    Send(12700);
    CUniblitzShutter* shutter = module->GetShutter(1);
    for (const char* mode : { "garbage 20", "split 20", "mute" }) {
        SCOPED_TRACE(mode);
        Cue(mode);
        long changes = 0;
        const double longest = Longest(20, [&] {
            shutter->SetShutterState(++changes % 2 ? kShutterOpen : kShutterClosed, 0);
            module->DispatchPlugMessage(kPlugMsgIdle, nullptr);
        });
        RecordProperty(std::string("longest change, ") + mode, std::to_string(longest));
        EXPECT_LT(longest, kIdleBound);
        EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    }
}

// The line hangs up under a change (an adapter pulled out, back at once): the change after it fails with the
// line's error at once and leaves the state, the failure is logged, and the next change opens the line again.
TEST_F(UniblitzTest, AHungUpLineFailsTheNextChangeAndOpensAgainForTheOneAfter)
{
    Start();
    Send(12700);
    CUniblitzShutter* shutter = module->GetShutter(2);
    Cue("hangup");
    shutter->SetShutterState(kShutterOpen, 0);
    ASSERT_TRUE(peer->Await("hung up"));
    const double failing = Seconds([&] { EXPECT_EQ(FailureOf([&] { shutter->SetShutterState(kShutterClosed, 0); }), EIO); });
    RecordProperty("change on the hung-up line, seconds", std::to_string(failing));
    EXPECT_LT(failing, kIdleBound);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen) << "a failed change leaves the state";
    EXPECT_TRUE(Logged("Input/output error"));
    shutter->SetShutterState(kShutterClosed, 0);
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    StopHost();
    EXPECT_EQ(PeerLines("shutters ").back(), "shutters ccc") << "the change after the hang-up reached the controller";
}

// A controller the user has given no port is not set up, and nothing says it failed; one whose chosen port cannot be
// opened (an adapter not plugged in) is told.
TEST_F(UniblitzTest, WithoutAPortNothingFailsAndAChosenPortThatIsGoneIsTold)
{
    Start({}, false);
    EXPECT_EQ(Send(12700), 0);
    EXPECT_EQ(LogLines(512), Lines {});
    StopHost();

    Start();
    ASSERT_EQ(std::remove(peer->path.c_str()), 0) << "the port chosen is gone";
    FailureOf([&] { Send(12700); });
    EXPECT_TRUE(Logged("could not open the serial port " + peer->path));
}
