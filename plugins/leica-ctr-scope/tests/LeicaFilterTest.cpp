// The Leica CTR stand's turrets, shutters, condensers and diaphragms on the emulator: which of the sixteen offers a
// stand keeps, and what each sends to the stand.
#include "CLeicaCTRAperture.h"
#include "CLeicaCTRFilterwheel.h"
#include "CLeicaCTRShutter.h"
#include "CLeicaFIMFilterwheel.h"
#include "LeicaLine.h"
#include "LeicaStandFixture.h"
#include "shared/devices/CFilterwheel.h"
#include "support/FailureOf.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>

using leica_test::LeicaStandTest;
using quorvex_test::FailureOf;
using leica_test::Described;
using leica_test::Lines;

namespace {

CFilterwheel* Named(const std::vector<CFilterwheel*>& devices, const std::string& name)
{
    for (CFilterwheel* device : devices) {
        Str255 text;
        device->GetName(text);
        if (std::string(reinterpret_cast<char*>(text + 1), text[0]) == name)
            return device;
    }
    return nullptr;
}

} // namespace

TEST_F(LeicaStandTest, ADM4000ClassStandKeepsItsShutterUnitTurretsAndDiaphragms)
{
    Start({ "--rate", "57600" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    Lines kept;
    for (CFilterwheel* device : Handed<CFilterwheel>('fwhl', kFilterMsgRegister))
        kept.push_back(Described(device));
    EXPECT_EQ(kept,
        (Lines { "shtr Leica Transmitted-Light Shutter 1", "shtr Leica Fluorescence Shutter 1",
            "fwhl Leica Fluorescence Turret 5", "fwhl Leica Turret 3 4", "aper Leica Aperture Diaphragm 100",
            "aper Leica Field Diaphragm 100" }));

    // A second pass, with every name held, makes no offer reach the stand.
    handed.clear();
    module->RegisterFilterDevices();
    EXPECT_TRUE((Handed<CFilterwheel>('fwhl', kFilterMsgRegister)).empty());

    const std::vector<CFilterwheel*>& devices = module->GetFilterDevices();
    CFilterwheel* field = Named(devices, "Leica Field Diaphragm");
    ASSERT_NE(field, nullptr);
    field->SetAperture(50, 0);
    EXPECT_EQ(field->GetAperture(), 60) << "54 of 90";
    field->SetAperture(100, 0);
    field->SetAperture(0, 0);
    EXPECT_EQ(field->GetAperture(), 11) << "10 of 90";
    CFilterwheel* fluorescence = Named(devices, "Leica Fluorescence Shutter");
    fluorescence->SetShutterState(kShutterOpen, 0);
    EXPECT_EQ(fluorescence->GetShutterState(), kShutterOpen);
    CFilterwheel* turret = Named(devices, "Leica Fluorescence Turret");
    turret->SetFilterPosition(4, CSerialCommand::kSynchronous);
    EXPECT_EQ(turret->GetFilterPosition(), 4);

    StopHost();
    const Lines received = Received();
    const auto sent = [&](const char* line) { return std::count(received.begin(), received.end(), line); };
    EXPECT_EQ(sent("83022 54"), 1);
    EXPECT_EQ(sent("83022 90"), 1) << "100 % is held to the largest value";
    EXPECT_EQ(sent("83022 10"), 1) << "0 % is raised to the smallest";
    EXPECT_EQ(sent("77032 1 1"), 1);
    EXPECT_EQ(sent("78022 4"), 1);
    EXPECT_EQ(sent("78025 2"), 0) << "no dazzle protection on these stands";
    EXPECT_EQ(sent("78026"), 0) << "the CTR shutter went by its name";
}

// The fluorescence shutter never acknowledges being told the state it has: a state kept from long ago (the stand's
// own button may have changed it) is read before the shutter is told anything, and only a real change is sent.
TEST_F(LeicaStandTest, AShutterWhoseStateIsStaleReadsTheStandBeforeItIsTold)
{
    Start({ "--rate", "57600", "--model", "DMRXA2", "--units", "78,79,81,95" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    CFilterwheel* shutter = Named(module->GetFilterDevices(), "Leica Fluorescence Shutter");
    ASSERT_NE(shutter, nullptr);
    shutter->SetShutterState(kShutterOpen, 0);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
    // The stand's shutter was closed at the stand meanwhile; no poll has read it since.
    toolbox::UseVirtualClock(true);
    toolbox::AdvanceClock(5 * 1000000);
    Cue("on 78026 reply 78026 0\\r");
    EXPECT_EQ(FailureOf([&] { shutter->SetShutterState(kShutterClosed, 0); }), 0) << "no time-out";
    toolbox::UseVirtualClock(false);
    EXPECT_EQ(shutter->GetShutterState(), kShutterClosed);
    StopHost();
    const Lines received = Received();
    const auto read = std::find(received.rbegin(), received.rend(), "78026");
    ASSERT_NE(read, received.rend());
    EXPECT_EQ(std::find(received.rbegin(), read, "78025 0"), read) << "nothing told after the read";
}

TEST_F(LeicaStandTest, AnOlderStandKeepsItsCTRTurretsItsShutterAndItsFIM)
{
    Start({ "--rate", "57600", "--model", "DMRXA2", "--units", "78,79,81,95" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    Lines kept;
    for (CFilterwheel* device : Handed<CFilterwheel>('fwhl', kFilterMsgRegister))
        kept.push_back(Described(device));
    EXPECT_EQ(kept,
        (Lines { "shtr Leica Fluorescence Shutter 1", "fwhl Leica Fluorescence Turret 5", "fwhl Leica Turret 2 3",
            "shtr Leica Condenser Top 1", "fwhl Leica FIM 5" }));

    const std::vector<CFilterwheel*>& devices = module->GetFilterDevices();
    CFilterwheel* reversed = Named(devices, "Leica Turret 2");
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->GetFilterPosition(), 1) << "the stand's 3";
    reversed->SetFilterPosition(3, CSerialCommand::kSynchronous);
    EXPECT_EQ(reversed->GetFilterPosition(), 3);
    CFilterwheel* fim = Named(devices, "Leica FIM");
    fim->SetFilterPosition(2, CSerialCommand::kSynchronous);
    EXPECT_EQ(fim->GetFilterPosition(), 2);
    CFilterwheel* shutter = Named(devices, "Leica Fluorescence Shutter");
    shutter->SetShutterState(kShutterClosed, 0);
    shutter->SetShutterState(kShutterOpen, 0);
    shutter->SetShutterState(kShutterOpen, 0);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);

    StopHost();
    const Lines received = Received();
    const Lines shutterLines = SerialPeerHost::Matching(received, [](const std::string& line) {
        return line.rfind("78025", 0) == 0 || line.rfind("79022", 0) == 0 || line.rfind("95022", 0) == 0;
    });
    EXPECT_EQ(shutterLines, (Lines { "78025 2", "78025 1", "78025 0", "79022 1", "95022 6", "78025 1" }))
        << "dazzle protection off, the shutter opened and closed once; a shutter is told only a new state";
}

// A DM6000 answers a unit it does not have with that unit's error at once: offering the sixteen devices when the
// stand comes online after the filter manager asked holds no idle pass over 100 ms, and keeps the six it has.
TEST_F(LeicaStandTest, OfferingOnceTheStandAnswersHoldsNoIdlePass)
{
    Start({ "--rate", "57600" }, true);
    Cue("set mute 1");
    module->Idle();
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    Cue("set mute 0");
    double longest = 0;
    ASSERT_TRUE(ComeOnline(&longest));
    RecordProperty("longest idle, offering once online", std::to_string(longest));
    EXPECT_LT(longest, kIdleBound);
    EXPECT_EQ(module->GetFilterDevices().size(), 6u);
}
