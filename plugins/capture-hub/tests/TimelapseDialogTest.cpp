/*
 * Tests the dialog that captures a series of frames at a fixed interval: when the frames come, how
 * they are named, when the series stops, its sound, a failing capture and the settings kept
 * between dialogs. The fixture plants a damaged settings record, so that a dialog opens with its
 * defaults, and puts time on the virtual clock. A test fills in the dialog, starts it and lets Run
 * fire the timers step by step, noting when new layers appear.
 */
#include "CTimelapseDlg.h"
#include "HubFixture.h"
#include "foundation/QXSound.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Sound.h"
#include "toolbox/events/Timer.h"

namespace {

constexpr ResType kDialogPrefs = 'dlog';

class TimelapseDialogTest : public HubFixture {
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        hub->SetCurrentGrabber(Grabber(1));
        toolbox::UseVirtualClock(true);
        // Overwrites what an earlier dialog may have saved, so a test does not depend on the one
        // before it.
        StoreRecord(std::string(4, '\0')); // damaged: the dialog opens with its defaults
    }
    void TearDown() override
    {
        toolbox::UseVirtualClock(false);
        HubFixture::TearDown();
    }
    // Writes the bytes as they are, at the user level where the dialog looks for its settings.
    static void StoreRecord(const std::string& bytes)
    {
        Handle record = NewHandle(Size(bytes.size()));
        std::memcpy(*record, bytes.data(), bytes.size());
        ASSERT_EQ(UpdateOrAddPrefResource(kDialogPrefs, gRB, record, kUserPrefLevel), 0);
    }
    std::unique_ptr<CTimelapseDlg> Open()
    {
        return std::make_unique<CTimelapseDlg>(short(gRB + 3), app.get(), document.get());
    }
    // The interval unit is 1 for seconds and 2 for minutes, so "0.5" with unit 2 means 30 seconds.
    // The name is fixed, which makes the layers name1, name2 and so on.
    static void Settings(CTimelapseDlg& dialog, const char* amount, short mode, const char* every, short unit)
    {
        dialog.SetTextItemText(CTimelapseDlg::kDurationBox, amount);
        dialog.SetControlValue(CTimelapseDlg::kDurationModePopup, mode);
        dialog.SetTextItemText(CTimelapseDlg::kIntervalBox, every);
        dialog.SetControlValue(CTimelapseDlg::kIntervalUnitPopup, unit);
        dialog.SetTextItemText(CTimelapseDlg::kNameBox, "name");
    }
    // Runs the event loop's timers every 10 ms of the virtual clock until the series stops (or a minute passes),
    // noting the milliseconds since the start at which each layer appeared.
    std::vector<long long> Run(CTimelapseDlg& dialog)
    {
        std::vector<long long> times;
        // Starts with Run and not with the series; the times agree because the virtual clock
        // stands still between the two.
        CTimer clock(0);
        long layers = Layers()->CountLayers();
        for (int firing = 0; firing < 6000 && dialog.IsRunning(); ++firing) {
            toolbox::RunDueTimers();
            // Looked at after the timers and before the clock moves on, so a layer gets the time
            // of the firing that made it, and a first frame taken at once is noted as 0.
            if (Layers()->CountLayers() != layers) {
                layers = Layers()->CountLayers();
                times.push_back(clock.GetElapsedTime());
            }
            // The clock counts in microseconds: 10000 is 10 ms, and 6000 firings make the minute.
            toolbox::AdvanceClock(10000);
        }
        return times;
    }
    std::string LastName() const
    {
        CBetterString text;
        Layers()->GetLastAddedLayer()->GetLayerName(text);
        return std::string(text.View());
    }
};

TEST_F(TimelapseDialogTest, ThreeFramesTwoSecondsApartThenItStops)
{
    auto dialog = Open();
    EXPECT_EQ(dialog->GetTextItemText(CTimelapseDlg::kIntervalBox), "1") << "defaults after a damaged record";
    Settings(*dialog, "3", CTimelapseDlg::kFramesMode, "2", 1);
    dialog->DoCommand(CTimelapseDlg::kStartStopCommand);
    // Three frames have two gaps, so the last comes at 4000 ms and not at 6000.
    EXPECT_EQ(Run(*dialog), (std::vector<long long> { 0, 2000, 4000 }));
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(LastName(), "name3");
    // Each frame knows its time point, as the layers of a multi-channel series do.
    for (int t = 1; t <= 3; ++t) {
        CBetterString name("name");
        name += long(t);
        // The layers are looked up by a Pascal string, so the name is built as a C++ string and
        // then converted.
        Str255 pname;
        name.GetPStr(pname);
        CLayer* layer = Layers()->FindLayerByName(pname);
        ASSERT_NE(layer, nullptr) << t;
        CVariable* timepoint = layer->GetUserDataByName("Timepoint");
        ASSERT_NE(timepoint, nullptr) << t;
        EXPECT_EQ(std::string(timepoint->GetAsCString().View()), std::to_string(t));
    }

    // A second run takes its own three frames.
    dialog->DoCommand(CTimelapseDlg::kStartStopCommand);
    EXPECT_EQ(Run(*dialog).size(), 3u);
    // Three from each run: the second adds its own layers beside the first three, and its
    // numbering starts again at 1.
    EXPECT_EQ(Layers()->CountLayers(), 6);
    EXPECT_EQ(LastName(), "name3");
}

TEST_F(TimelapseDialogTest, DurationsAndUnits)
{
    auto dialog = Open();
    // One minute every 25 s: 0, 25 and 50 s.
    Settings(*dialog, "1", CTimelapseDlg::kMinutesMode, "25", 1);
    dialog->Start();
    EXPECT_EQ(Run(*dialog), (std::vector<long long> { 0, 25000, 50000 }));

    // Half a minute between frames.
    Settings(*dialog, "1", CTimelapseDlg::kFramesMode, "0.5", 2);
    // Reads the boxes and popups into the dialog's own values without starting a series.
    dialog->DialogToLocal();
    EXPECT_DOUBLE_EQ(dialog->GetInterval(), 30);

    // Neither frames nor a duration, or no frames: the run ends at the first firing without a capture.
    for (auto [amount, mode] : { std::pair { "3", short(2) }, { "0", CTimelapseDlg::kFramesMode } }) {
        long before = Layers()->CountLayers();
        Settings(*dialog, amount, mode, "1", 1);
        dialog->Start();
        EXPECT_TRUE(Run(*dialog).empty());
        EXPECT_FALSE(dialog->IsRunning());
        EXPECT_EQ(Layers()->CountLayers(), before);
    }
}

// The capture sound marks each frame of a slow series: an interval of 10 s or more.
TEST_F(TimelapseDialogTest, TheCaptureSoundPlaysAfterEachFrameOfASlowSeries)
{
    InitQXSound();
    auto dialog = Open();
    for (auto [every, sounds] : { std::pair { "10", 2u }, { "9", 0u } }) {
        // Emptied for each interval, so that the sounds of the slow series are not counted for the
        // fast one.
        toolbox::SoundLog().clear();
        Settings(*dialog, "2", CTimelapseDlg::kFramesMode, every, 1);
        dialog->Start();
        EXPECT_EQ(Run(*dialog).size(), 2u);
        size_t played = 0;
        for (const toolbox::SoundCall& call : toolbox::SoundLog())
            played += call.operation == "SHPlayByHandle" && call.result == noErr;
        EXPECT_EQ(played, sounds) << every;
        IdleQXSound();
    }
    KillQXSound();
}

// Fails at every capture and counts the reports in place of the dialog's own way of telling the
// user.
class FailingDialog : public CTimelapseDlg {
public:
    using CTimelapseDlg::CTimelapseDlg;
    void Capture() override { Failure(-36, 0); }
    void ReportCaptureFailure() override { ++reports; }
    int reports = 0;
};

TEST_F(TimelapseDialogTest, AFailedCaptureStopsTheSeriesAndIsToldOnce)
{
    FailingDialog dialog(short(gRB + 3), app.get(), document.get());
    dialog.Start();
    // Further firings after the first failure must neither capture again nor report again.
    for (int firing = 0; firing < 5; ++firing) {
        toolbox::RunDueTimers();
        toolbox::AdvanceClock(10000);
    }
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(dialog.reports, 1);
}

TEST_F(TimelapseDialogTest, SettingsComeBackInTheNextDialog)
{
    {
        auto dialog = Open();
        // Nothing is saved explicitly: the settings are written by the time the dialog is
        // destroyed at the end of this block, before the next one opens.
        Settings(*dialog, "90", CTimelapseDlg::kSecondsMode, "1.5", 2);
    }
    auto again = Open();
    EXPECT_EQ(again->GetTextItemText(CTimelapseDlg::kDurationBox), "90");
    EXPECT_EQ(again->GetTextItemText(CTimelapseDlg::kIntervalBox), "1.5");
    EXPECT_EQ(again->GetTextItemText(CTimelapseDlg::kNameBox), "name");
    EXPECT_EQ(again->GetControlValue(CTimelapseDlg::kIntervalUnitPopup), 2);
    EXPECT_EQ(again->GetControlValue(CTimelapseDlg::kDurationModePopup), CTimelapseDlg::kSecondsMode);
    Handle record = GetPrefResource(kDialogPrefs, gRB, kUserPrefLevel);
    ASSERT_NE(record, nullptr);
    // The record is 32 bytes: three zero-ended strings (3 + 4 + 5 bytes), the unit 2 and the mode
    // 3 as four bytes each, high byte first, then 12 zero bytes. The literal is split because \0
    // followed directly by the 1 of "1.5" would be read as one octal escape, and its length is
    // given because it contains zeros.
    EXPECT_EQ(std::string(*record, size_t(GetHandleSize(record))),
        std::string("90\0"
                    "1.5\0"
                    "name\0"
                    "\0\0\0\2"
                    "\0\0\0\3",
            20)
            + std::string(12, '\0'));
    DisposeHandle(record);
}

} // namespace
