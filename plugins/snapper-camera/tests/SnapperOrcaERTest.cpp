// The ORCA-ER camera against its camera script on the DIG-16 board's serial line: its reset, binning, the vertical
// window in steps of 8 lines, its settings record, and its light mode kept as a saved state.

#include "COrcaERCamera.h"
#include "MOrcaERLightLevState.h"
#include "SnapperFixture.h"

#include "foundation/CHandleStream.h"
#include "plugin-host/MStateStrategy.h"
#include "toolbox/base/BigEndian.h"

namespace {

using snapper_test::FailureOf;

class SnapperOrcaERTest : public snapper_test::ModelFixture<COrcaERCamera> {
protected:
    void StartCamera() { ModelFixture::StartCamera(19, C4742_PEER); }
    // The strategies of the light mode the state-saver manager holds.
    static std::vector<MStateStrategy*> LightModeStrategies()
    {
        std::vector<MStateStrategy*> found;
        // The manager's list counts from 1. It is shared by the whole process, so the strategies
        // are picked out by name; the pointers found still belong to the manager.
        for (long n = 1; n <= MStateSaverManager::sStateSaver->GetNumItems(); ++n)
            if (MStateSaverManager::sStateSaver->NthItem(n)->GetName() == "ORCA-ER Light Mode")
                found.push_back(MStateSaverManager::sStateSaver->NthItem(n));
        return found;
    }
};

TEST_F(SnapperOrcaERTest, TheResetSendsItsCommandsInOrder)
{
    StartCamera();
    camera->Initialise();
    // Compares everything sent since the start, so the order, the second "RES Y" after "INI" and
    // the closing version query are all fixed here.
    EXPECT_EQ(Received(),
        Lines({ "RES Y", "INI", "RES Y", "?CAI I", "?CAI S", "ADS 10", "?CAI B", "AMD E", "EMD L", "SPX 1", "SMD A",
            "SFD O", "CEG 0", "CEO 0", "ESC B", "SHA M", "LMD H", "?ROM" }));
}

TEST_F(SnapperOrcaERTest, TheWindowGoesInStepsOfEightLinesAndIsSentOnlyWhenItChanges)
{
    StartCamera();
    camera->Initialise();
    Rect area = { 13, 0, 100, 50 };
    camera->SetSourceRect(&area);
    // The lines are widened outwards to multiples of 8, from 13 down to 8 and from 100 up to 104,
    // while the columns are replaced by the full width. "SVW 96" is 104 - 8 and "SVO 8" the first
    // line.
    EXPECT_EQ(Sides(area), Sides({ 8, 7, 104, 1351 }));
    // SetSourceRect writes the adjusted area back, so the request is filled in again before each
    // call.
    area = { 13, 0, 100, 50 };
    camera->SetSourceRect(&area);
    grabber->SetControlValue(17, 2);
    area = { 13, 0, 100, 50 };
    camera->SetSourceRect(&area);
    // With binning 2 the requested lines are not used: the area becomes the whole binned frame and
    // no window command is sent.
    EXPECT_EQ(Sides(area), Sides({ 1, 7, 511, 679 }));
    grabber->SetControlValue(17, 1);
    area = { 13, 0, 100, 50 };
    camera->SetSourceRect(&area);
    // The 13 lines are the version query, the first window's three, three for each change of
    // binning and the window's three again. The repeated request added none, but after the binning
    // changes the same window is sent anew.
    EXPECT_EQ(Last(13),
        Lines({ "?ROM", "SVO 0", "SVW 96", "SVO 8", "SPX 2", "SMD S", "SFD O", "SPX 1", "SMD A", "SFD O", "SVO 0",
            "SVW 96", "SVO 8" }));
}

TEST_F(SnapperOrcaERTest, TheLightModeStateRoundTripsThroughItsStreamAndIsValidOnlyForTheOrcaER)
{
    StartCamera();
    auto second = MakeGrabber();
    ASSERT_EQ(LightModeStrategies().size(), 1u) << "one strategy however many grabbers are made";
    MStateStrategy* strategy = LightModeStrategies().front();
    // No grabber is current yet; the state becomes valid only once the current grabber has an
    // ORCA-ER selected.
    EXPECT_FALSE(strategy->IsStateValidInContext());
    currentGrabber = grabber.get();
    EXPECT_TRUE(strategy->IsStateValidInContext());
    grabber->SetControlValue(23, 1);
    std::unique_ptr<MState> state(strategy->MakeState());
    state->SaveState(nullptr);
    EXPECT_EQ(state->GetStateDescription(), "light mode low light");
    Handle stored = NewHandle(0);
    {
        CHandleStream stream(stored, 64, false);
        stream.Open(kStreamWrite);
        state->PutTo(stream);
        stream.Close();
    }
    const long nameBytes = long(state->GetName().length()) + 1;
    // The name takes one byte more than its length, and 34 bytes follow it, the first two being
    // the mode in big-endian order.
    ASSERT_EQ(GetHandleSize(stored), nameBytes + 34);
    EXPECT_EQ(toolbox::LoadSignedBE16(*stored + nameBytes), 1);
    // Moves the camera to the other mode, so that the restore below has something to change back.
    grabber->SetControlValue(23, 2);
    MOrcaERLightLevState read;
    {
        CHandleStream stream(stored, 64, false);
        stream.Open(kStreamRead);
        read.GetFrom(stream);
        // Reading has to use up exactly what was written, or whatever follows in a longer stream
        // would be misread.
        EXPECT_EQ(stream.Position(), nameBytes + 34);
        stream.Close();
    }
    DisposeHandle(stored);
    read.RestoreState(true, nullptr);
    EXPECT_EQ(camera->GetLightMode(), 1u);
    EXPECT_EQ(MOrcaERLightLevState().GetStateDescription(), "light mode 0");
    grabber->SetInput(1);
    EXPECT_FALSE(strategy->IsStateValidInContext()) << "another camera";
    // "LMD H" comes from setting mode 2 and "LMD L" from the restore, so the restored mode really
    // reached the camera.
    EXPECT_EQ(Last(2), Lines({ "LMD H", "LMD L" }));
}

TEST_F(SnapperOrcaERTest, TheModuleTakesItsStrategyOutBeforeItGoes)
{
    StartCamera();
    ASSERT_EQ(LightModeStrategies().size(), 1u);
    // The grabber goes before its module. The manager outlives both, so a strategy left in it
    // would stay behind in its list.
    grabber.reset();
    module.reset();
    EXPECT_TRUE(LightModeStrategies().empty());
}

TEST_F(SnapperOrcaERTest, TheSettingsRecordDecodesWithStructAndRoundTrips)
{
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(17, 4);
    grabber->SetControlValue(23, 1);
    grabber->SetControlValue(6, 40);
    Handle record = camera->SaveSettingsToHandle();
    ASSERT_TRUE(record);
    ASSERT_EQ(GetHandleSize(record), 28);
    // The fields are the tag, binning 4 at byte 4, three more 16-bit numbers, the value of control
    // 6 at byte 12 and the light mode at byte 16; 8 unused bytes make up the 28.
    EXPECT_EQ(Unpacked(record, ">4s4hII8x"), "(b'ocer', 4, 1, 0, 0, 40, 1)\n");
    // A second camera object with its own settings, so the values checked below can come only from
    // the record.
    COrcaERCamera other(grabber.get(), 19);
    other.RestoreSettingsFromHandle(record);
    EXPECT_EQ(other.GetBinning(), 4);
    EXPECT_EQ(other.GetLightMode(), 1u);
    // Spoils two fields in place, a binning of 0 and a light mode of 7; they are read back as 1
    // and 2 instead of being taken over.
    toolbox::StoreBE16(*record + 4, 0);
    toolbox::StoreBE32(*record + 16, 7);
    other.RestoreSettingsFromHandle(record);
    EXPECT_EQ(other.GetBinning(), 1);
    EXPECT_EQ(other.GetLightMode(), 2u);
    DisposeHandle(record);
    EXPECT_EQ(FailureOf([&] { other.RestoreSettingsFromHandle(nullptr); }), -108);
}

} // namespace
