// The Leica CTR microscope on the emulator: what it finds the stand offers, its contrast modes, and what its
// requests send.
#include "CLeicaCTRMicroscope.h"
#include "LeicaStandFixture.h"
#include "MGetLeicaContrastModeAutoTask.h"
#include "MLeicaContrastModeState.h"
#include "MLeicaContrastModeStateStrategy.h"
#include "MSetLeicaContrastModeAutoTask.h"
#include "automation/CParameter.h"
#include "automation/MAutomatorTaskData.h"
#include "foundation/CHandleStream.h"
#include "plugin-host/MStateSaver.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using leica_test::LeicaStandTest;
using leica_test::Lines;
using quorvex_test::FailureOf;

TEST_F(LeicaStandTest, TheContrastMaskIsReadMostSignificantBitFirst)
{
    // The leftmost character stands for code 15 and the rightmost for code 0, so a 1 at index i
    // gives code 15 - i. The first mask has ones at index 5 and index 15, which are codes 10 and
    // 0, and the list comes back in ascending order.
    EXPECT_EQ(CLeicaCTRMicroscope::CodesOfMask("0000010000000001"), (std::vector<unsigned long> { 0, 10 }));
    EXPECT_EQ(CLeicaCTRMicroscope::CodesOfMask("1000000000000000"), (std::vector<unsigned long> { 15 }));
    // Anything but exactly sixteen characters of 0 and 1 is refused as a bad reply: here an empty
    // mask, one of fifteen characters, one of seventeen, and one of sixteen that ends in a 2.
    for (const char* bad : { "", "000001000000001", "00000100000000010", "0000010000000002" })
        EXPECT_EQ(FailureOf([&] { CLeicaCTRMicroscope::CodesOfMask(bad); }), kErrSerialBadReply) << bad;
}

TEST_F(LeicaStandTest, ANewerStandOffersItsNosepieceLampLightPathAndContrastModes)
{
    Start({ "--rate", "57600" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    CLeicaCTRMicroscope* microscope = module->GetMicroscope();
    ASSERT_EQ((Handed<CMicroscope>('micr', kMicroscopeMsgRegister)), (std::vector<CMicroscope*> { microscope }));
    EXPECT_EQ(microscope->GetScopeModel(), CLeicaCTRMicroscope::kNewerModel);
    EXPECT_EQ(microscope->GetCapabilities(), 0x3Fu);
    // These are the stand's own codes. SetContrastMode and GetContrastMode work with a place in
    // this list, counted from 0, and not with a code: place 2 is code 10.
    EXPECT_EQ(microscope->GetSupportedContrastModes(), (std::vector<unsigned long> { 0, 1, 10 }));
    EXPECT_EQ(microscope->GetContrastModeName(10), "FLUO");
    // A name does not depend on what the stand offers: 15 is not in the list above, yet it gets a
    // numbered name and no failure.
    EXPECT_EQ(microscope->GetContrastModeName(15), "Contrast mode 15");
    EXPECT_DOUBLE_EQ(microscope->ValueToVolts(2550), 12.0);
    EXPECT_DOUBLE_EQ(microscope->ValueToVolts(0), 0.0);
    EXPECT_EQ(microscope->VoltsToValue(12.0), 2550);
    // The two conversions are not inverses at the low end: value 0 reads as 0 V, while 2.4 V
    // already turns into value 0.
    EXPECT_EQ(microscope->VoltsToValue(2.4), 0);

    microscope->SetContrastMode(2);
    EXPECT_EQ(microscope->GetContrastMode(), 2u);
    // With three modes offered, 2 is the last valid place, so 3 is refused with paramErr.
    EXPECT_EQ(FailureOf([&] { microscope->SetContrastMode(3); }), paramErr);
    microscope->SetObjPosition(3, 0);
    EXPECT_EQ(microscope->GetObjPosition(), 3);
    microscope->SetLampVolts(12.0, 0);
    microscope->SetLightPath(2);
    EXPECT_EQ(microscope->GetLightPath(), 2);
    microscope->UpdateStatus();
    // The voltage is waited for, since the answers to the status update may arrive after the call
    // has returned.
    EXPECT_TRUE(RunUntil([&] { return microscope->GetLampVolts() == 12.0; }));

    // The emulator has to be stopped before Received is read, as its record of the lines is
    // complete only then.
    StopHost();
    const Lines received = Received();
    // Each line is only looked for, in no set order. The first shows place 2 going out as code 10,
    // and the third shows 12 V going out as 2550.
    for (const char* line : { "70029 10 x", "76022 3", "77020 2550", "80022 2", "70005 1" })
        EXPECT_NE(std::find(received.begin(), received.end(), line), received.end()) << line;
}

TEST_F(LeicaStandTest, AnOlderStandWithACodedNosepieceHasNoContrastModesNorMovingObjectives)
{
    Start({ "--rate", "57600", "--model", "DMIRE2", "--nosepiece", "CODED NOSEPIECE", "--objectives", "0" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    CLeicaCTRMicroscope* microscope = module->GetMicroscope();
    EXPECT_EQ(microscope->GetScopeModel(), CLeicaCTRMicroscope::kOlderModel);
    // This is 0x15 against the newer stand's 0x3F, so bits 0x02, 0x08 and 0x20 are the ones
    // missing.
    EXPECT_EQ(microscope->GetCapabilities(), UInt32(0x01 | 0x04 | 0x10));
    EXPECT_TRUE(microscope->GetSupportedContrastModes().empty());
    microscope->UpdateStatus();
    StopHost();
    const Lines received = Received();
    // The counts cover all that was sent since the start, coming online and the status update
    // included, so neither command may go out to such a stand at any point.
    EXPECT_EQ(std::count(received.begin(), received.end(), "70026"), 0);
    EXPECT_EQ(std::count(received.begin(), received.end(), "70028"), 0);
}

TEST_F(LeicaStandTest, TheContrastModeIsKeptInASavedStateAndComesBackOnItsStand)
{
    Start({ "--rate", "57600" });
    ASSERT_TRUE(ComeOnline());
    // The microscope manager answers its current microscope: the Leica stand once it has one.
    AddStandIn('micr', [this](short message, void* data) {
        if (message == kMicroscopeMsgGetCurrent)
            *static_cast<CMicroscope**>(data) = module->GetMicroscope();
        return short(0);
    });
    EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    CLeicaCTRMicroscope* microscope = module->GetMicroscope();
    MLeicaContrastModeStateStrategy strategy(*microscope);
    EXPECT_TRUE(strategy.IsStateValidInContext());
    microscope->SetContrastMode(2);

    MStateSaver saver;
    saver.AddState(strategy, nullptr);
    Handle saved = saver.SaveToHandle();
    ASSERT_NE(saved, nullptr);
    // The mode is moved away from the saved one, so that finding place 2 again after the restore
    // can only come from the saved state.
    microscope->SetContrastMode(0);
    // A second saver reads the handle, so nothing the first one holds in memory can help. The
    // handle is disposed of before the description and the restore, which therefore must not need
    // it any more.
    MStateSaver again;
    again.RestoreFromHandle(saved);
    DisposeHandle(saved);
    EXPECT_EQ(std::string(again.GetDescription().View()), "Leica Microscope Contrast Mode: FLUO.");
    again.RestoreStates(true, nullptr);
    EXPECT_EQ(microscope->GetContrastMode(), 2u) << "FLUO again";

    // The state's own stream: its name, the stand's id, the code, the mode's name, and eight zero words.
    MLeicaContrastModeState state(microscope->GetID(), "Leica Microscope Contrast Mode");
    // The stand is back on place 2 here, so the state takes up code 10 and the name FLUO, which
    // the bytes below must show.
    state.SaveState(nullptr);
    Handle bytes = NewHandle(0);
    {
        // The inner block ends the stream's life before the handle's bytes are copied out and the
        // handle is disposed of.
        CHandleStream stream(bytes, 64, false);
        stream.Open(kStreamWrite);
        state.PutTo(stream);
        stream.Close();
    }
    const std::string file = quorvex_test::TestHome().MakeFolder("lcms") + "/state";
    std::ofstream(file, std::ios::binary) << std::string(*bytes, size_t(GetHandleSize(bytes)));
    DisposeHandle(bytes);
    // The bytes are unpacked by an independent reader, so a change in the saved layout shows up
    // even if PutTo and its reading counterpart change together. Numbers are big-endian and both
    // names end in a zero byte. The code is stored as 10, not as place 2, and the last number
    // printed, 32, shows that nothing follows the eight words.
    EXPECT_EQ(quorvex_test::CommandOutput(
                  "python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); n=d.index(0)+1; "
                  "i,c=struct.unpack_from('>4sI',d,n); m=d.index(0,n+8); print(d[:n-1].decode(),i.decode(),c,"
                  "d[n+8:m].decode(),struct.unpack_from('>8i',d,m+1),len(d)-m-1)\" "
                  + file),
        "Leica Microscope Contrast Mode LCM0 10 FLUO (0, 0, 0, 0, 0, 0, 0, 0) 32\n");

    // A stand that no longer offers the mode keeps its own.
    MLeicaContrastModeState other(microscope->GetID(), "other");
    microscope->SetContrastMode(0);
    other.RestoreState(true, nullptr);
    EXPECT_EQ(microscope->GetContrastMode(), 0u);
}

TEST_F(LeicaStandTest, TheContrastTasksSetAndNameTheModeOfTheCurrentStand)
{
    // Item 11 gives 11 - 1 = 10. Zero, negative values and NAN all end at 0 and never wrap round
    // to a huge code, while 1e12 is held to 4294967294.
    const struct {
        double value;
        unsigned long code;
    } cases[] = { { 1, 0 }, { 11, 10 }, { 16, 15 }, { 0, 0 }, { -3, 0 }, { NAN, 0 }, { 1e12, 4294967294UL } };
    for (const auto& c : cases)
        EXPECT_EQ(MSetLeicaContrastModeAutoTask::CodeOfValue(c.value), c.code) << c.value;

    Start({ "--rate", "57600" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    MSetLeicaContrastModeAutoTask set;
    MGetLeicaContrastModeAutoTask get;
    MAutomatorTaskData data;
    Host()->standIns.erase('micr');
    // Task errors are the module's resource base, 23400 in the fixture, plus the task's own
    // number: 23400 + 9 is kErrNoManager, and 23408 below is kErrNoStand.
    EXPECT_EQ(FailureOf([&] { set.DoTask(&data); }), 23409) << "no microscope manager";
    // This manager answers without an error but hands no microscope over, which must be told apart
    // from there being no manager.
    AddStandIn('micr', [](short, void*) { return short(0); });
    EXPECT_EQ(FailureOf([&] { get.DoTask(&data); }), 23408) << "no current microscope";
    Host()->standIns.erase('micr');
    AddStandIn('micr', [this](short message, void* data) {
        if (message == kMicroscopeMsgGetCurrent)
            *static_cast<CMicroscope**>(data) = module->GetMicroscope();
        return short(0);
    });
    // Starting from place 2 makes the default task's change to place 0 visible.
    module->GetMicroscope()->SetContrastMode(2);
    EXPECT_EQ(FailureOf([&] { set.DoTask(&data); }), 0) << "the default, TL BF";
    EXPECT_EQ(module->GetMicroscope()->GetContrastMode(), 0u);

    EXPECT_EQ(std::string(get.GetTaskDescription(&data).View()), "Put the Leica contrast mode into \"None\"");
    auto* mode = new CParameter(1);
    // Pop-up item 11 is code 10, hence FLUO in the description. Only the description is asked for,
    // so this mode is not set.
    mode->valueText = "11";
    data.params.Add(mode);
    EXPECT_EQ(std::string(set.GetTaskDescription(&data).View()), "Set the contrast mode to FLUO");
    StopHost();
    const Lines received = Received();
    EXPECT_NE(std::find(received.begin(), received.end(), "70029 0 x"), received.end());
}
