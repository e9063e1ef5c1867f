/*
 * Runs the acquisition engine with a fake focus drive and filter wheel and checks the layers,
 * moves and errors that result. The fixture builds a dialog, takes the engine from it and prepares
 * three channels; a test then sets the modes it needs before it calls DoAcquisition. Results are
 * read from the document's layer list and from what the fakes recorded. The channel tests at the
 * end need no fixture: they feed hand-made byte records to MAcquisitionChannel, or write one and
 * have Python take it apart.
 */
#include "AcquisitionFakes.h"
#include "CAcquisitionDlg.h"
#include "HubFixture.h"
#include "MAcquisitionChannel.h"
#include "MAcquisitionTool.h"
#include "files/CLiffImageDataFile.h"
#include "files/LiffFormat.h"
#include "foundation/CHandleStream.h"
#include "foundation/QXSound.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "support/ExternalTools.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Sound.h"

#include <limits>
#include <map>

namespace {

using namespace acquisition_test;

// SetupAcquisitionTool does nothing here, so the settings a test gives the engine directly are the
// ones a run uses.
class EngineDialog : public CAcquisitionDlg {
public:
    using CAcquisitionDlg::CAcquisitionDlg;
    void SetupAcquisitionTool() override { }
};

class AcquisitionEngineTest : public HubFixture {
protected:
    void SetUp() override
    {
        // Comes first, because the lines below use the hub, the application and the document.
        HubFixture::SetUp();
        hub->SetCurrentGrabber(Grabber(1));
        dialog = std::make_unique<EngineDialog>(short(gRB + 20), app.get(), document.get());
        engine = dialog->GetAcquisitionTool();
        // Channel n sits at filter position n + 1, and channel 2 is left unselected. Runs over
        // these channels should therefore give layers for channel1 and channel3 only, with the
        // wheel at 2 and 4.
        for (int n = 1; n <= 3; ++n) {
            auto channel = std::make_unique<MAcquisitionChannel>();
            channel->SetName(CBetterString("channel") += n);
            channel->SetChannelIndex(n);
            channel->SetFilterPosition(n + 1);
            channel->SetSelected(n != 2);
            channels.push_back(std::move(channel));
        }
    }
    void TearDown() override
    {
        // The dialog was built on the application and the document, so it goes before the base
        // class takes those down. The engine pointer must not be used after this.
        dialog.reset();
        HubFixture::TearDown();
    }

    // Passes all three channels, the unselected one included, so that leaving it out is the
    // engine's work. The list holds plain pointers; the fixture keeps ownership, and a test can
    // change a channel between runs.
    void MultiChannel(bool merge)
    {
        std::vector<MAcquisitionChannel*> list;
        for (auto& channel : channels)
            list.push_back(channel.get());
        engine->SetMultiChannelAcquisition(true);
        engine->SetChannels(list);
        engine->SetFilterWheel(&wheel);
        engine->SetMergeChannels(merge);
    }
    // Sets the slice count; a test that wants a spacing calls SetZSpacing afterwards, and that
    // later call decides.
    void ZStack(long slices)
    {
        engine->SetZStackAcquisition(true);
        engine->SetFocusDrive(&drive);
        engine->SetNoSlices(slices);
    }

    static std::string UserText(CLayer* layer, const char* name)
    {
        // A missing variable gives a text that no expectation matches, so the test fails with a
        // readable message rather than on a null pointer.
        CVariable* variable = layer->GetUserDataByName(name);
        return variable ? std::string(variable->GetAsCString().View()) : "(none)";
    }
    static double UserNumber(CLayer* layer, const char* name)
    {
        // Here -1 marks a missing variable; the positions and steps compared with it are 0 or
        // more.
        CVariable* variable = layer->GetUserDataByName(name);
        return variable ? variable->GetAsDouble() : -1;
    }
    CLayer* Layer(const std::string& name) const
    {
        // FindLayerByName takes a Pascal string, hence the detour through Str255.
        Str255 text;
        CBetterString(name.c_str()).GetPStr(text);
        return Layers()->FindLayerByName(text);
    }

    std::unique_ptr<EngineDialog> dialog;
    // Taken from the dialog in SetUp; not deleted by the fixture.
    MAcquisitionTool* engine = nullptr;
    FakeFocusDrive drive;
    FakeWheel wheel;
    std::vector<std::unique_ptr<MAcquisitionChannel>> channels;
};

TEST_F(AcquisitionEngineTest, AZStackTakesOneLayerPerSliceFromTheLowerLimitUp)
{
    // Three slices from 0 to 100 drive units lie 50 apart. The layers record micrometres, so the
    // same slices read 0, 5 and 10 there, with a step of 5.
    ZStack(3);
    engine->SetNameStub("stack");
    engine->DoAcquisition();
    EXPECT_EQ(LayerNames(), (std::vector<std::string> { "stack_Z0001", "stack_Z0002", "stack_Z0003" }));
    const double positions[] = { 0, 5, 10 };
    for (int n = 0; n < 3; ++n) {
        CLayer* layer = Layers()->GetNthLayer(n + 1);
        EXPECT_DOUBLE_EQ(UserNumber(layer, "ZPosition"), positions[n]);
        EXPECT_DOUBLE_EQ(UserNumber(layer, "ZStep"), 5);
    }
    // Every move to a slice waits for the drive; at the end it is sent back where it stood.
    EXPECT_EQ(
        drive.moves, (std::vector<std::pair<long, bool>> { { 0, false }, { 50, false }, { 100, false }, { 0, true } }));
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_EQ(engine->GetFrameCounter(), 3);
    EXPECT_EQ(dialog->GetTextItemText(CAcquisitionDlg::kStatusItem), "3 frames captured.");
}

TEST_F(AcquisitionEngineTest, SliceSettingsAtTheEdges)
{
    // A spacing of 30 over 100 reaches 0, 30, 60 and 90, hence four layers; 120 would lie past the
    // top. Equal limits leave no extent, so both a count of 3 and a spacing of 10 come down to one
    // layer.
    const struct {
        const char* what;
        long lower, upper;
        long slices; // or, below 0, a spacing in drive units of -slices
        long layers;
    } cases[] = {
        { "no slices", 0, 100, 0, 0 },
        { "one slice", 0, 100, 1, 1 },
        { "limits equal, three slices", 40, 40, 3, 1 },
        { "limits equal, spacing 10", 40, 40, -10, 1 },
        { "spacing 30 over 100", 0, 100, -30, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the layers of the case before, which would otherwise be counted again. The list
        // shrinks with each removal, so the first layer is taken each time, and it is deleted here
        // once it is out of the list.
        while (Layers()->CountLayers() > 0) {
            CLayer* layer = Layers()->GetNthLayer(1);
            Layers()->RemoveLayer(layer, true);
            delete layer;
        }
        drive.lower = c.lower;
        drive.upper = c.upper;
        drive.moves.clear();
        if (c.slices >= 0) {
            ZStack(c.slices);
        } else {
            // Sets the z-stack mode and the drive; the spacing on the next line then replaces the
            // count of 1.
            ZStack(1);
            engine->SetZSpacing(float(-c.slices));
        }
        engine->DoAcquisition();
        EXPECT_EQ(Layers()->CountLayers(), c.layers);
        EXPECT_FALSE(engine->IsRunning());
        // Without slices a move is not required, and front() on an empty vector is undefined.
        if (c.layers > 0) {
            EXPECT_EQ(drive.moves.front(), std::make_pair(c.lower, false));
        }
    }
}

TEST_F(AcquisitionEngineTest, ASpacingThatIsNoNumberNeverSendsTheDriveOffItsRange)
{
    ZStack(1);
    // Comparisons with NaN are false, so a loop that stops once the position is above the top
    // might not stop at all. One slice at the bottom and the move back are expected.
    engine->SetZSpacing(std::numeric_limits<float>::quiet_NaN());
    engine->DoAcquisition();
    EXPECT_EQ(Layers()->CountLayers(), 1);
    EXPECT_EQ(drive.moves, (std::vector<std::pair<long, bool>> { { 0, false }, { 0, true } }));
}

// Without both limits set, a stack keeps within 10 um of where the drive stands and within the one limit set,
// never over the drive's whole travel; after it, or a stop, the drive goes back where it stood.
TEST_F(AcquisitionEngineTest, WithoutLimitsAStackStaysCloseToWhereTheDriveStands)
{
    // With values this far out, a stack that ran over the whole travel would show up at once in
    // the recorded moves.
    drive.lower = -99999;
    drive.upper = 99999;
    drive.limitsSet = false;
    // The drive stands at 500, so the window is 400 to 600. An upper limit of 550 cuts it to 400
    // to 550 with the middle slice at 475. A limit of 300 pulls both ends to 300, which leaves one
    // slice; the drive still goes back to 500.
    const struct {
        const char* what;
        bool upperSet;
        long upper;
        std::vector<std::pair<long, bool>> moves;
    } cases[] = {
        { "no limit", false, 99999, { { 400, false }, { 500, false }, { 600, false }, { 500, true } } },
        { "upper limit only", true, 550, { { 400, false }, { 475, false }, { 550, false }, { 500, true } } },
        { "standing above the upper limit", true, 300, { { 300, false }, { 500, true } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive.upperSet = c.upperSet;
        drive.upper = c.upper;
        drive.MoveToZPos(500, 0);
        // Cleared after the drive is placed, so that only the engine's own moves are compared.
        drive.moves.clear();
        ZStack(3);
        engine->DoAcquisition();
        EXPECT_EQ(drive.moves, c.moves);
    }

    // A stack that fails half-way goes back too.
    drive.upperSet = false;
    drive.MoveToZPos(500, 0);
    drive.moves.clear();
    // The move to the second slice is recorded and then fails, so 600 is missing from the list and
    // the last entry is the return to 500.
    drive.failingMove = 2;
    ZStack(3);
    EXPECT_EQ(engine->GetZRange().bottom, 400);
    EXPECT_EQ(engine->GetZRange().top, 600);
    EXPECT_EQ(FailureOf([&] { engine->DoAcquisition(); }), 12501);
    EXPECT_EQ(drive.moves, (std::vector<std::pair<long, bool>> { { 400, false }, { 500, false }, { 500, true } }));
}

TEST_F(AcquisitionEngineTest, ADelayOfTenSecondsOrMorePlaysTheCaptureSoundAfterEachFrame)
{
    InitQXSound();
    toolbox::UseVirtualClock(true);
    // The clock and the sound are shared by the whole process, so they are put back even if the
    // test leaves early.
    ScopeGuard restore([] {
        toolbox::UseVirtualClock(false);
        KillQXSound();
    });
    // The two delays lie either side of the limit: 10.0 itself still plays the sound, 9.99 does
    // not.
    for (auto [delay, sounds] : { std::pair { 10.0, 1u }, { 9.99, 0u } }) {
        toolbox::SoundLog().clear();
        ZStack(1);
        engine->SetDelay(delay);
        engine->DoAcquisition();
        // Adds one for each play call that succeeded, as true counts as 1; other sound calls in
        // the log add nothing.
        size_t played = 0;
        for (const toolbox::SoundCall& call : toolbox::SoundLog())
            played += call.operation == "SHPlayByHandle" && call.result == noErr;
        EXPECT_EQ(played, sounds) << delay;
        IdleQXSound();
        // The next run's first capture waits for the delay after this run's last.
        toolbox::AdvanceClock(20000000);
    }
}

TEST_F(AcquisitionEngineTest, AFailedStartEndsTheRunSoThatTheDialogCanStartAnother)
{
    // Each failing start leaves out or spoils one setting, and IsRunning must be false afterwards.
    // The same engine is used throughout, so a run that had not ended would also disturb the
    // starts that follow.
    ZStack(2);
    engine->SetFocusDrive(nullptr);
    EXPECT_EQ(FailureOf([&] { engine->DoAcquisition(); }), gRB + 21);
    EXPECT_FALSE(engine->IsRunning());
    // A lower limit of 200 lies above the upper one, which this test leaves at the fake's own
    // value.
    drive.lower = 200;
    engine->SetFocusDrive(&drive);
    EXPECT_EQ(FailureOf([&] { engine->DoAcquisition(); }), gRB + 24);
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_EQ(Layers()->CountLayers(), 0);

    engine->SetZStackAcquisition(false);
    engine->SetTimelapseAcquisition(true);
    engine->SetTimePointsToCapture(1);
    // No channels have been given to the engine yet, which is what this start fails on.
    engine->SetMultiChannelAcquisition(true);
    EXPECT_EQ(FailureOf([&] { engine->DoAcquisition(); }), gRB + 22);
    MultiChannel(false);
    // MultiChannel has just supplied channels and a wheel; taking the wheel away again leaves it
    // as the one thing missing.
    engine->SetFilterWheel(nullptr);
    EXPECT_EQ(FailureOf([&] { engine->DoAcquisition(); }), gRB + 25);
    EXPECT_FALSE(engine->IsRunning());

    engine->SetFilterWheel(&wheel);
    // Only the wheel was put back, so this run shows that the failures before it left nothing
    // behind. The names carry no slice number because the z-stack was switched off.
    engine->DoAcquisition();
    EXPECT_EQ(LayerNames(), (std::vector<std::string> { "channel1_T0001", "channel3_T0001" }));
}

TEST_F(AcquisitionEngineTest, ATimeLapseOfTwoChannelsMergesEachTimePoint)
{
    // Three time points of two selected channels make six layers, and merging adds one for each
    // time point, nine in all. The merged layers stand after the six captured ones in the list.
    MultiChannel(true);
    engine->SetTimelapseAcquisition(true);
    engine->SetTimePointsToCapture(3);
    engine->DoAcquisition();
    EXPECT_EQ(LayerNames(),
        (std::vector<std::string> { "channel1_T0001", "channel3_T0001", "channel1_T0002", "channel3_T0002",
            "channel1_T0003", "channel3_T0003", "Merged_T0001", "Merged_T0002", "Merged_T0003" }));
    // Filter positions 2 and 4, each waited for, at every time point.
    EXPECT_EQ(wheel.positions.size(), 6u);
    EXPECT_EQ(wheel.positions[0], std::make_pair(short(2), 1L));
    EXPECT_EQ(wheel.positions[1], std::make_pair(short(4), 1L));
    for (int t = 1; t <= 3; ++t) {
        CLayer* first = Layer("channel1_T000" + std::to_string(t));
        CLayer* second = Layer("channel3_T000" + std::to_string(t));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(UserText(first, "Channel"), "channel1");
        EXPECT_EQ(UserText(second, "Channel"), "channel3");
        EXPECT_EQ(UserText(second, "Timepoint"), std::to_string(t));
        CLayer* merged = Layer("Merged_T000" + std::to_string(t));
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->GetImage()->GetDepth(), 32);
        SInt64 a = 0, b = 0, m = 0;
        first->GetTimeStamp()->GetMicroseconds(&a);
        second->GetTimeStamp()->GetMicroseconds(&b);
        merged->GetTimeStamp()->GetMicroseconds(&m);
        // The merged layer is dated halfway between its two sources: captures at 1000 and 1400
        // would give 1200.
        EXPECT_EQ(m, (a + b) / 2);
    }

    // With one channel selected there is nothing to merge.
    channels[2]->SetSelected(false);
    // Two time points of a single channel add two layers; any merged layer would push the count
    // beyond that.
    long before = Layers()->CountLayers();
    engine->SetTimePointsToCapture(2);
    engine->DoAcquisition();
    EXPECT_EQ(Layers()->CountLayers(), before + 2);
}

TEST_F(AcquisitionEngineTest, ChannelsOfAWavelengthColourTheirEightBitLayers)
{
    // The name is a Pascal string, a length byte of 1 followed by the letter g.
    CLayer* grey
        = Layers()->AddNewLayer(kImageLayer, 8 | kGreyDepthFlag, reinterpret_cast<const UInt8*>("\x01g"), true);
    MAcquisitionTool::ColourLayer(*grey, 520);
    RGBColor top;
    {
        // The lock covers only the reading of the colours and ends with this block.
        CGWLocker lock(grey->GetImage(), false);
        top = (**grey->GetImage()->GetColours()).ctTable[0].rgb;
    }
    // In a grey entry red, green and blue are equal, so a difference shows that the layer was
    // coloured.
    EXPECT_NE(top.red, top.green) << "a green ramp, not grey";
    // The name is written as two literals because d is a hex digit: joined, the escape would
    // swallow it and make one byte, 0x1D. Colouring must leave this layer a deep greyscale one.
    CLayer* deep = Layers()->AddNewLayer(kImageLayer, 0x90,
        reinterpret_cast<const UInt8*>("\x01"
                                       "d"),
        true);
    MAcquisitionTool::ColourLayer(*deep, 520);
    EXPECT_TRUE(deep->IsDeepGreyscaleLayer());

    CBetterString name("x");
    // Numbers are padded to four digits but not cut: 0001, 0025, 0999, 1000 and 12345 follow one
    // another after the x.
    for (long n : { 1L, 25L, 999L, 1000L, 12345L })
        MAcquisitionTool::AddPaddedNumberToName(name, n);
    EXPECT_EQ(name, "x000100250999100012345");
}

// Two channels at three slices, three times over, saved as a LIFF file and read back by the independent reader.
TEST_F(AcquisitionEngineTest, AWholeMultiDimensionalRunSavesAsLiffWithNamesPositionsAndTimes)
{
    if (std::system("/usr/bin/python3 -c 'import lzo' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-lzo is not available";
    MultiChannel(false);
    ZStack(3);
    // Two selected channels at three slices give six layers a run, so three runs give the 18
    // expected below.
    for (int run = 0; run < 3; ++run)
        engine->DoAcquisition();
    ASSERT_EQ(Layers()->CountLayers(), 18);
    std::string folder = quorvex_test::TestHome().MakeFolder("acquisition-liff");
    {
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr), noErr);
        MFileSpec spec(MFileSpec(ref), CBetterString("run.liff"));
        // The file lives in this inner block and is closed before the reader opens it from another
        // process.
        CLiffImageDataFile file(nullptr, kCurrentLiffVersion);
        file.OpenDataSave(spec, kLiffFileType);
        file.WriteDocument(Layers());
        file.Close();
    }
    // Error output is joined to the normal output, so a failing reader's message appears in the
    // assertions that print it.
    std::string output = quorvex_test::CommandOutput("/usr/bin/python3 '"
        + quorvex_test::TestDataPath("../../../core/files/tests/liff_reader.py") + "' '" + folder + "/run.liff' '"
        + folder + "' 2>&1");
    // The first word of each line becomes the key and the rest its value. A key the reader did not
    // print yields an empty string, which fails the checks below.
    std::map<std::string, std::string> fields;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        auto space = line.find(' ');
        if (space != std::string::npos)
            fields[line.substr(0, space)] = line.substr(space + 1);
    }
    // The 20 characters end with the space after 18, so a longer image count would not match.
    ASSERT_EQ(fields["header"].substr(0, 20), "version=5 images=18 ") << output;
    for (long n = 1; n <= 18; ++n) {
        SCOPED_TRACE(n);
        CLayer* layer = Layers()->GetNthLayer(n);
        std::string index = std::to_string(n - 1);
        // The channel changes fastest, then the slice, then the run. Layers 1 and 2 are slice 1,
        // layers 5 and 6 slice 3, and layer 7 starts again at slice 1. Odd layers belong to
        // channel1, and the reader counts from 0.
        long slice = ((n - 1) / 2) % 3 + 1;
        std::string name = std::string(n % 2 ? "channel1" : "channel3") + "_Z000" + std::to_string(slice);
        EXPECT_NE(fields["layer" + index].find(" name=" + name), std::string::npos) << output;
        std::string user = fields["user" + index];
        EXPECT_NE(user.find("ZPosition"), std::string::npos) << output;
        EXPECT_NE(user.find(n % 2 ? "channel1" : "channel3"), std::string::npos) << output;
        SInt64 microseconds = 0;
        layer->GetTimeStamp()->GetMicroseconds(&microseconds);
        EXPECT_EQ(fields["time" + index], std::to_string(microseconds)) << output;
    }
}

// One stored record with the grey flag set before reading, and the wavelength and flag expected
// after it.
struct ChannelRecordCase {
    const char* what;
    std::string record;
    bool greyBefore;
    unsigned long wavelength;
    bool greyAfter;
};

// Builds a record by hand, high bytes first: version, name, selected flag, index, filter position,
// state name and exposure, then the wavelength from version 2 and the grey flag in version 3, and
// 16 zero bytes last.
std::string Record(SInt16 version, bool tail)
{
    std::string bytes { char(version >> 8), char(version) };
    // The lengths are given because a string built from a plain literal would end at its first
    // zero byte. They must be changed along with the text.
    bytes += std::string("DAPI\0", 5) + '\1' + std::string("\0\0\0\2\0\0\0\3", 8) + std::string("blue filter\0", 12);
    bytes += std::string("\x40\x49\0\0\0\0\0\0", 8); // 50.0
    if (version >= 2)
        bytes += std::string("\0\0\x02\x0D", 4); // 525
    if (version == 3 && tail)
        bytes += '\1';
    return bytes + std::string(16, '\0');
}

void ReadRecord(MAcquisitionChannel& channel, const std::string& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(h));
    // The handle belongs to this function, so it is freed on failure too. The exception then goes
    // on, for the caller to check its code.
    try {
        channel.GetFrom(*in);
    } catch (...) {
        in->Close();
        DisposeHandle(h);
        throw;
    }
    in->Close();
    DisposeHandle(h);
}

TEST(AcquisitionChannel, RecordsOfEachVersionRead)
{
    // In each case the flag before is the opposite of the one expected, so a reader that left it
    // alone would fail. Version 1 holds no wavelength, so the 400 set before reading must survive.
    const ChannelRecordCase cases[] = {
        { "version 3", Record(3, true), false, 525, true },
        { "version 2 clears grey", Record(2, false), true, 525, false },
        { "version 1 keeps the wavelength", Record(1, false), true, 400, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MAcquisitionChannel channel;
        channel.SetIsGreyScale(c.greyBefore);
        channel.SetWavelength(400);
        ReadRecord(channel, c.record);
        EXPECT_EQ(channel.GetName(), "DAPI");
        EXPECT_TRUE(channel.GetSelected());
        EXPECT_EQ(channel.GetChannelIndex(), 2u);
        EXPECT_EQ(channel.GetFilterPosition(), 3u);
        EXPECT_EQ(channel.GetStateName(), "blue filter");
        EXPECT_DOUBLE_EQ(channel.GetExposure(), 50.0);
        EXPECT_EQ(channel.GetWavelength(), c.wavelength);
        EXPECT_EQ(channel.GetIsGreyScale(), c.greyAfter);
    }
}

TEST(AcquisitionChannel, ANewerRecordFailsAndChangesNothing)
{
    MAcquisitionChannel channel;
    channel.SetName("GFP");
    std::string newer = Record(3, true);
    // Overwrites the low byte of the version, turning 3 into 4; the rest stays a valid version 3
    // record.
    newer[1] = 4;
    EXPECT_EQ(FailureOf([&] { ReadRecord(channel, newer); }), kObjectStreamFailure);
    EXPECT_EQ(channel.GetName(), "GFP");
    // This value and the grey flag are what a new channel starts with, as the test sets only the
    // name. The record holds 525, so a partial read would show.
    EXPECT_EQ(channel.GetWavelength(), 456u);
    EXPECT_TRUE(channel.GetIsGreyScale());
}

// What Python's struct makes of the written record, field by field.
TEST(AcquisitionChannel, TheWrittenRecordReadsWithPythonStruct)
{
    MAcquisitionChannel channel;
    channel.SetName("far red");
    channel.SetSelected(false);
    channel.SetChannelIndex(3);
    channel.SetFilterPosition(5);
    channel.SetExposure(12.5);
    channel.SetWavelength(650);
    channel.SetIsGreyScale(false);
    std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
    channel.PutTo(*out);
    // Copies only up to the position reached by writing, and before DisposeAll frees the handle.
    std::string bytes(*out->GetStreamHandle(), size_t(out->Position()));
    out->DisposeAll();
    // Keeps the unique_ptr from deleting the stream after DisposeAll.
    out.release();
    // The two records differ only in the lengths of their texts: 57 bytes, less 15 for DAPI and
    // blue filter, plus 7 for far red, make 49. The state name was not set and adds only its end
    // byte.
    EXPECT_EQ(
        Record(3, true).size() - std::string("DAPIblue filter").size() + std::string("far red").size(), bytes.size());

    std::string path = quorvex_test::TestHome().MakeFolder("channel-record") + "/record";
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    // The > in each format means big-endian without padding, so the fixed parts take 2, 9 and 13
    // bytes. Comparing all that remains with 16 zero bytes also catches a record that is too long.
    std::string script = "import struct,sys\n"
                         "d=open(sys.argv[1],'rb').read()\n"
                         "(v,)=struct.unpack_from('>h',d,0); p=2\n"
                         "e=d.index(0,p); name=d[p:e].decode(); p=e+1\n"
                         "sel,idx,pos=struct.unpack_from('>BII',d,p); p+=9\n"
                         "e=d.index(0,p); state=d[p:e].decode(); p=e+1\n"
                         "exp,wl,grey=struct.unpack_from('>dIB',d,p); p+=13\n"
                         "assert d[p:]==bytes(16), 'reserved'\n"
                         "print(v,name,sel,idx,pos,repr(state),exp,wl,grey)\n";
    std::ofstream(path + ".py") << script;
    // The state name is printed with repr, so that an empty one shows as a pair of quotes.
    EXPECT_EQ(quorvex_test::CommandOutput("/usr/bin/python3 '" + path + ".py' '" + path + "' 2>&1"),
        "3 far red 0 3 5 '' 12.5 650 0\n");
}

} // namespace
