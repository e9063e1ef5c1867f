/*
 * Drives the z-stack dialog through its controls and commands, and checks what it shows, what it
 * makes the focus drive do and what it stores. Each test sets up the fake drive's limits, opens a
 * dialog on it, fills in boxes and then reads the information text or sends the start command. The
 * results are read from three places: the dialog's own items, the moves recorded by the fake
 * drive, and the layers of the fixture's document. Drive positions are in tenths of a micrometre,
 * while the boxes and texts use micrometres, so 1000 on the drive reads as 100.0.
 */
#include "AcquisitionFakes.h"
#include "CAcquireZStackDlg.h"
#include "HubFixture.h"
#include "MAcquisitionTool.h"
#include "support/ExternalTools.h"

namespace {

using namespace acquisition_test;

// The type under which the dialog's settings record is filed; its ID is the dialog's own, gRB +
// 20.
constexpr ResType kDialogPrefs = 'dlog';

// The dialog as the Dialog Manager drives it: a key typed into a box is a hit on the box.
class TypedZStackDialog : public CAcquireZStackDlg {
public:
    using CAcquireZStackDlg::CAcquireZStackDlg;
    using CAcquireZStackDlg::DoItemHit;
};

// The fixture stores an unreadable record before each test, so settings kept by one test cannot
// decide what the next dialog starts with.
class ZStackDialogTest : public HubFixture {
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        hub->SetCurrentGrabber(Grabber(1));
        // A record of a newer version than the dialog reads: ignored, so the dialog opens with its defaults.
        Handle newer = NewHandleClear(26);
        (*newer)[0] = 2;
        ASSERT_EQ(UpdateOrAddPrefResource(kDialogPrefs, SInt16(gRB + 20), newer, kUserPrefLevel), 0);
    }
    std::unique_ptr<TypedZStackDialog> Open(CFocusDrive* drive)
    {
        // The same ID serves for the dialog and for the record stored in SetUp. The drive may be
        // null, which stands for a machine without one.
        return std::make_unique<TypedZStackDialog>(short(gRB + 20), app.get(), document.get(), drive);
    }
    std::string Info(CAcquireZStackDlg& dialog) const
    {
        return std::string(dialog.GetTextItemText(CAcquireZStackDlg::kInfoItem).View());
    }
    // Its limits and position can be changed while a dialog is open. As a member it outlives the
    // dialogs, which are locals of the test bodies.
    FakeFocusDrive drive;
};

TEST_F(ZStackDialogTest, TheInformationTextShowsWhatTheStackWillBe)
{
    // Gives the range 0.0 to 100.0 µm that the table below counts on: a spacing of 10 makes 100 /
    // 10 + 1 = 11 slices, and a count of 5 makes a spacing of 100 / (5 - 1) = 25.
    drive.upper = 1000;
    auto dialog = Open(&drive);
    EXPECT_EQ(dialog->GetControlValue(CAcquireZStackDlg::kLayerCountButton), 1);
    EXPECT_EQ(dialog->GetTextItemText(CAcquireZStackDlg::kNameBox), "captured layer");
    const struct {
        bool count;
        const char* text;
        const char* info;
    } cases[] = {
        { false, "10", "11 slices 10 \xB5m apart, from 0.0 \xB5m to 100.0 \xB5m on Test drive." },
        // The last slice lies where the spacing ends, short of the top.
        { false, "40", "3 slices 40 \xB5m apart, from 0.0 \xB5m to 80.0 \xB5m on Test drive." },
        { false, "0", "1 slice at 0.0 \xB5m on Test drive." },
        { false, "-5", "No slice will be taken on Test drive: the count is below 1 or the spacing below 0." },
        { true, "1", "1 slice at 0.0 \xB5m on Test drive." },
        { true, "0", "No slice will be taken on Test drive: the count is below 1 or the spacing below 0." },
        { true, "-3", "No slice will be taken on Test drive: the count is below 1 or the spacing below 0." },
        { true, "5", "5 slices 25 \xB5m apart, from 0.0 \xB5m to 100.0 \xB5m on Test drive." },
        // An empty box keeps the last number.
        { true, "", "5 slices 25 \xB5m apart, from 0.0 \xB5m to 100.0 \xB5m on Test drive." },
    };
    // One dialog serves all rows, so their order matters: the last row, with its empty box,
    // expects the 5 left by the row before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dialog->SetControlValue(CAcquireZStackDlg::kLayerCountButton, c.count);
        // The two buttons are set opposite to each other, so that each row has just one mode on.
        dialog->SetControlValue(CAcquireZStackDlg::kLayerSpacingButton, !c.count);
        dialog->SetTextItemText(
            c.count ? CAcquireZStackDlg::kLayerCountBox : CAcquireZStackDlg::kLayerSpacingBox, c.text);
        // Setting a box from code is not a hit on it, so the text is refreshed by hand here. The
        // route through DoItemHit has its own test below.
        dialog->UpdateInfoTxt();
        EXPECT_EQ(Info(*dialog), c.info);
    }

    // Values are in micrometres. Large ones change to millimetres with six significant digits:
    // 123456.7 is 123.4567 mm and shows as 123.457. The 99999.0 row pins a value that must still
    // be shown in micrometres.
    for (auto [value, text] : { std::pair { 123456.7, "123.457 mm" }, { 1234567.0, "1234.57 mm" },
             { -50.0, "-50.0 \xB5m" }, { 99999.0, "99999.0 \xB5m" } })
        EXPECT_EQ(CAcquireZStackDlg::FormatFDrivePosForDisplay(value), text);
}

TEST_F(ZStackDialogTest, StartRunsTheEngineWithTheDialogsSettings)
{
    auto dialog = Open(&drive);
    dialog->SetTextItemText(CAcquireZStackDlg::kLayerCountBox, "3");
    dialog->SetTextItemText(CAcquireZStackDlg::kNameBox, "cells");
    dialog->DoCommand(CAcquisitionDlg::kStartCommand);
    EXPECT_EQ(Layers()->CountLayers(), 3);
    CBetterString name;
    Layers()->GetNthLayer(3)->GetLayerName(name);
    // The name box gives the stem, and the slice number follows as four digits, counted from 1.
    EXPECT_EQ(name, "cells_Z0003");

    // Spacing mode in micrometres: 4 um is 40 drive units, so 0, 40 and 80 of 0..100.
    dialog->SetControlValue(CAcquireZStackDlg::kLayerCountButton, 0);
    dialog->SetControlValue(CAcquireZStackDlg::kLayerSpacingButton, 1);
    dialog->SetTextItemText(CAcquireZStackDlg::kLayerSpacingBox, "4");
    // Forgets the moves of the first run, so that the list compared below holds the second run
    // alone.
    drive.moves.clear();
    dialog->DoCommand(CAcquisitionDlg::kStartCommand);
    // The last pair is the way back to where the drive stood before the run; its flag sets it
    // apart from the moves to the slices.
    EXPECT_EQ(
        drive.moves, (std::vector<std::pair<long, bool>> { { 0, false }, { 40, false }, { 80, false }, { 0, true } }));
}

// The information text follows each key typed, and shows the range the stack runs: without the drive's limits
// set, 10 um either side of where the drive stands, and the run keeps to it.
TEST_F(ZStackDialogTest, TheInformationTextFollowsTypingAndShowsTheRangeTheStackRuns)
{
    drive.lower = -99999;
    drive.upper = 99999;
    drive.limitsSet = false;
    drive.MoveToZPos(1234, 0);
    // The move that placed the drive was recorded too and would otherwise head the list compared
    // below.
    drive.moves.clear();
    auto dialog = Open(&drive);
    // 10 µm are 100 drive units, so the range is 1134 to 1334 around 1234, and its bottom reads
    // 113.4.
    EXPECT_EQ(Info(*dialog), "1 slice at 113.4 \xB5m on Test drive.") << "the one slice is taken at the bottom";
    WindowRef window = GetDialogWindow(dialog->GetDialog());
    Rect everything = { -32000, -32000, 32000, 32000 };
    // Empties the window's update region first. Without this, an area still waiting from the
    // opening would make the check for a redraw pass by itself.
    ValidWindowRect(window, &everything);
    dialog->SetTextItemText(CAcquireZStackDlg::kLayerCountBox, "5");
    dialog->DoItemHit(CAcquireZStackDlg::kLayerCountBox);
    // Five slices over 200 units lie 200 / 4 = 50 units apart, which is 5 µm.
    EXPECT_EQ(Info(*dialog), "5 slices 5 \xB5m apart, from 113.4 \xB5m to 133.4 \xB5m on Test drive.");
    RgnHandle toDraw = NewRgn();
    ASSERT_EQ(GetWindowRegion(window, kWindowUpdateRgn, toDraw), noErr);
    EXPECT_FALSE(EmptyRgn(toDraw)) << "the new text is drawn";
    DisposeRgn(toDraw);
    dialog->DoCommand(CAcquisitionDlg::kStartCommand);
    EXPECT_EQ(drive.moves,
        (std::vector<std::pair<long, bool>> {
            { 1134, false }, { 1184, false }, { 1234, false }, { 1284, false }, { 1334, false }, { 1234, true } }));
    // The range is centred on the drive's present position, so the same text after the run also
    // shows that the drive returned to 1234.
    EXPECT_EQ(Info(*dialog), "5 slices 5 \xB5m apart, from 113.4 \xB5m to 133.4 \xB5m on Test drive.")
        << "the drive is back where the stack was centred";
}

TEST_F(ZStackDialogTest, WithoutAFocusDriveStartClosesTheDialog)
{
    auto dialog = Open(nullptr);
    EXPECT_EQ(Info(*dialog), "No focus drive is available: z-stacks cannot be acquired.");
    dialog->DoCommand(CAcquisitionDlg::kStartCommand);
    EXPECT_EQ(Layers()->CountLayers(), 0);
}

// A failed run is told at once, and the dialog stays open for another.
TEST_F(ZStackDialogTest, AFailedRunIsToldAndTheDialogStaysOpen)
{
    // Puts the lower limit above the upper one, so that the run fails.
    drive.lower = 200;
    auto dialog = Open(&drive);
    toolbox::ForgetLastAlert();
    // The answer must be waiting before the command is sent, because the alert comes up while
    // DoCommand runs.
    toolbox::AnswerNextAlert(1);
    dialog->DoCommand(CAcquisitionDlg::kStartCommand);
    EXPECT_EQ(toolbox::LastAlert().alertID, 10901);
    // Stops the test here if the count differs, as the next line reads the second text.
    ASSERT_EQ(toolbox::LastAlert().itemTexts.size(), 3u);
    EXPECT_EQ(toolbox::LastAlert().itemTexts[1], "The focus drive's upper limit lies below its lower limit.");
    // Zero means that no command has dismissed the dialog.
    EXPECT_EQ(dialog->GetDismissCommand(), 0);
    // The limits are read again for each run, so the dialog already open succeeds once they are in
    // order. The single layer also shows that the failed run added none.
    drive.lower = 0;
    dialog->DoCommand(CAcquisitionDlg::kStartCommand);
    EXPECT_EQ(Layers()->CountLayers(), 1);
}

// The settings record as Python's struct reads it, and read back by the next dialog.
TEST_F(ZStackDialogTest, SettingsAreKeptInARecordThatPythonReads)
{
    {
        // No command is sent in this block: the record must have been written by the time the
        // dialog is destroyed at its end.
        auto dialog = Open(&drive);
        dialog->SetControlValue(CAcquireZStackDlg::kLayerCountButton, 0);
        dialog->SetControlValue(CAcquireZStackDlg::kLayerSpacingButton, 1);
        dialog->SetTextItemText(CAcquireZStackDlg::kLayerCountBox, "7");
        dialog->SetTextItemText(CAcquireZStackDlg::kLayerSpacingBox, "2.5");
        dialog->SetTextItemText(CAcquireZStackDlg::kNameBox, "deep stack");
    }
    Handle record = GetPrefResource(kDialogPrefs, SInt16(gRB + 20), kUserPrefLevel);
    ASSERT_NE(record, nullptr);
    std::string path = quorvex_test::TestHome().MakeFolder("zstack-prefs") + "/record";
    std::ofstream(path, std::ios::binary).write(*record, GetHandleSize(record));
    DisposeHandle(record);
    // The format is big-endian without padding: two single bytes, a 4-byte integer and a 4-byte
    // float fill bytes 0 to 9. The name starts at byte 10 and ends with a zero byte, and 16 zero
    // bytes follow. 2.5 has an exact float value, so it prints unchanged.
    std::ofstream(path + ".py") << "import struct,sys\n"
                                   "d=open(sys.argv[1],'rb').read()\n"
                                   "v,use,n,s=struct.unpack_from('>BBif',d,0)\n"
                                   "e=d.index(0,10)\n"
                                   "assert d[e+1:]==bytes(16), 'reserved'\n"
                                   "print(v,use,n,s,d[10:e].decode())\n";
    EXPECT_EQ(quorvex_test::CommandOutput("/usr/bin/python3 '" + path + ".py' '" + path + "' 2>&1"),
        "1 0 7 2.5 deep stack\n");

    auto again = Open(&drive);
    EXPECT_EQ(again->GetControlValue(CAcquireZStackDlg::kLayerSpacingButton), 1);
    EXPECT_EQ(again->GetTextItemText(CAcquireZStackDlg::kLayerCountBox), "7");
    EXPECT_EQ(again->GetTextItemText(CAcquireZStackDlg::kLayerSpacingBox), "2.5");
    EXPECT_EQ(again->GetTextItemText(CAcquireZStackDlg::kNameBox), "deep stack");
}

} // namespace
