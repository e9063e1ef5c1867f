// The preferences dialog driven by posted events: OK only after a change, only changed records written, Cancel
// writing nothing, and the panel shown last shown first next time.

#include "app/PreferencesDialog.h"

#include "AppTestResources.h"

#include "app/CDoranthApp.h"
#include "app/PreferencePanels.h"
#include "controls/CDocker.h"
#include "foundation/CTimeStamp.h"
#include "foundation/ColourPreference.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Windows.h"

namespace {

// Where dialog 520 puts its content, and the middle of its items there.
constexpr SInt16 kTop = 60, kLeft = 60;
const Point kOKButton { SInt16(kTop + 316), SInt16(kLeft + 449) };
Point PanelRow(short row)
{
    return Point { SInt16(kTop + 12 + 50 * (row - 1) + 25), SInt16(kLeft + 50) };
}
// A radio of the time display panel, laid out from the panel area's corner.
Point TimeRadio(short option)
{
    return Point { SInt16(kTop + 12 + 10 + 22 * (option - 1) + 9), SInt16(kLeft + 130 + 10 + 20) };
}
// The new-window panel's ask-for-the-size radio.
const Point kAskRadio { SInt16(kTop + 12 + 39), SInt16(kLeft + 130 + 200) };
// The colour panel's outline example and the palette panel's "Icons in a square" radio.
const Point kOutlineExample { SInt16(kTop + 12 + 70), SInt16(kLeft + 130 + 250) };
const Point kSquareRadio { SInt16(kTop + 12 + 83), SInt16(kLeft + 130 + 30) };
enum : short { kColourPanelRow = 2, kPalettePanelRow = 3, kTimePanelRow = 4, kUsersPanelRow = 6 };

class PreferencesDialogTest : public CleanPrefsTest {
protected:
    static void SetUpTestSuite() { OpenResources("prefs-dialog", FrameworkResourceSource("PreferencePanels.r")); }
    void SetUp() override
    {
        CleanPrefsTest::SetUp();
        toolbox::ResetEvents();
        savedAbsolute = CTimeStamp::standardAbsFormat;
        savedRelative = CTimeStamp::standardRelFormat;
        savedPanel = gPrevPanel;
        gPrevPanel = 1;
        ReadTimePrefs();
    }
    void TearDown() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        gPrevPanel = savedPanel;
        gAskNewEnabled = false;
        gRequestSizeOnNew = false;
        CTimeStamp::standardAbsFormat = savedAbsolute;
        CTimeStamp::standardRelFormat = savedRelative;
        CleanPrefsTest::TearDown();
    }

    static bool Stored(ResType type)
    {
        Handle record = GetPrefResource(type, 128, kUserPrefLevel);
        if (record)
            DisposeHandle(record);
        return record != nullptr;
    }
    static SInt32 StoredTimeOption()
    {
        Handle record = GetPrefResource('TIMp', 128, kUserPrefLevel);
        if (!record)
            return 0;
        SInt32 option = toolbox::LoadSignedBE32(*record);
        DisposeHandle(record);
        return option;
    }
    static void ExpectEveryEventTaken()
    {
        EventRecord left;
        EXPECT_FALSE(GetNextEvent(mDownMask | keyDownMask, &left)) << left.what;
    }
    // Runs the dialog on the posted events, then an Escape: a click that misses its item ends the dialog through
    // Cancel (and the test fails) instead of leaving it waiting for events that never come. The Escape must be
    // all that is left when the dialog ended on the posted events.
    static Boolean RunDialog()
    {
        toolbox::PostKey(kVKEscape);
        Boolean confirmed = DoPreferences(kPreferencesDialogID);
        EventRecord left;
        if (confirmed) {
            EXPECT_TRUE(GetNextEvent(keyDownMask, &left) && (left.message & keyCodeMask) >> 8 == kVKEscape)
                << "the dialog ended before its last posted event";
        }
        ExpectEveryEventTaken();
        FlushEvents(everyEvent, 0);
        return confirmed;
    }

    UInt32 savedAbsolute = 0, savedRelative = 0;
    SInt16 savedPanel = 1;
};

TEST_F(PreferencesDialogTest, OKWorksOnlyAfterAChangeAndWritesOnlyTheChangedRecord)
{
    toolbox::PostClick(kOKButton); // nothing changed yet: OK is off
    toolbox::PostClick(PanelRow(kTimePanelRow));
    toolbox::PostClick(TimeRadio(3));
    toolbox::PostClick(kOKButton);
    EXPECT_TRUE(RunDialog());
    EXPECT_EQ(StoredTimeOption(), 3);
    EXPECT_EQ(CTimeStamp::standardAbsFormat, 0x0E0u);
    for (ResType untouched : { 'nWin', 'KVPP', 'PAL*' })
        EXPECT_FALSE(Stored(untouched)) << untouched;
    EXPECT_EQ(gPrevPanel, kTimePanelRow);
}

TEST_F(PreferencesDialogTest, CancelWritesNothingAndKeepsTheStoredTimeOption)
{
    toolbox::PostClick(PanelRow(kTimePanelRow));
    toolbox::PostClick(TimeRadio(1));
    EXPECT_FALSE(RunDialog()); // Escape cancels
    EXPECT_FALSE(Stored('TIMp'));
    EXPECT_EQ(CTimeStamp::standardAbsFormat, 0x2E0u) << "option 2, as stored (by default)";
}

TEST_F(PreferencesDialogTest, TheDialogOpensOnThePanelShownLastOrTheLastThereIs)
{
    gPrevPanel = kTimePanelRow;
    toolbox::PostClick(TimeRadio(4)); // the time display panel is up without choosing it
    toolbox::PostClick(kOKButton);
    EXPECT_TRUE(RunDialog());
    EXPECT_EQ(StoredTimeOption(), 4);
    EXPECT_EQ(gPrevPanel, kTimePanelRow);

    gPrevPanel = 9;
    EXPECT_FALSE(RunDialog());
    EXPECT_EQ(gPrevPanel, kUsersPanelRow) << "the last panel there is";
}

// The New command asks for the size as the new-window panel chose, from the stored record once there is one; a
// cancelled choice is taken back.
TEST_F(PreferencesDialogTest, TheNewCommandAsksForTheSizeAsTheNewWindowPanelChose)
{
    toolbox::PostClick(kAskRadio);
    EXPECT_FALSE(RunDialog());
    EXPECT_FALSE(gAskNewEnabled) << "cancelled";
    EXPECT_FALSE(ReadRequestSizeOnNew()) << "nothing stored";
    EXPECT_FALSE(gRequestSizeOnNew);

    gAskNewEnabled = true; // chosen in a panel whose record was not stored
    EXPECT_FALSE(ReadRequestSizeOnNew());
    EXPECT_TRUE(gRequestSizeOnNew);
    gAskNewEnabled = false;

    toolbox::PostClick(kAskRadio);
    toolbox::PostClick(kOKButton);
    EXPECT_TRUE(RunDialog());
    EXPECT_TRUE(gAskNewEnabled);
    gAskNewEnabled = false;
    gRequestSizeOnNew = false;
    EXPECT_TRUE(ReadRequestSizeOnNew());
    EXPECT_TRUE(gRequestSizeOnNew) << "the stored record holds";
}

// The records the dialog writes lie big-endian in the preference file, turned by their flippers, and the rest of
// the program reads back what was chosen.
TEST_F(PreferencesDialogTest, WrittenRecordsLieBigEndianInTheFileAndReadBackAsChosen)
{
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    quorvex_test::InstalledPrefRecordFlippers flippers;
    toolbox::PostClick(kAskRadio);
    toolbox::PostClick(PanelRow(kColourPanelRow));
    toolbox::PostClick(kOutlineExample); // the outline's pattern 128 becomes 129
    toolbox::PostClick(PanelRow(kPalettePanelRow));
    toolbox::PostClick(kSquareRadio);
    toolbox::PostClick(kOKButton);
    ASSERT_TRUE(RunDialog());

    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(
                  quorvex_test::PrefFilePath(false), "nWin 128 BB8h8x KVPP 128 18H PAL* 128 4h8x"),
        "1 1 512 384 0 0 0 1 1 4\n"
        "48059 48059 48059 26214 65535 52428 0 0 0 65535 65535 65535 0 1 0 0 0 129\n"
        "3 32 129 2\n");

    gAskNewEnabled = false;
    EXPECT_TRUE(ReadRequestSizeOnNew());
    EXPECT_TRUE(gRequestSizeOnNew);
    short arrangement = 0, docks = 0;
    ASSERT_TRUE(ReadPalettePrefs(&arrangement, &docks));
    EXPECT_EQ(arrangement, 3);
    EXPECT_EQ(docks, 32);
    ForgetColourPref();
    Handle colours = GetColourPref(kColourPrefDescriptor);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(toolbox::LoadSignedHost16(*colours + 26), 1) << "the windows' background";
    EXPECT_EQ(toolbox::LoadSignedHost16(*colours + 34), 129) << "the outline's pattern";
    DisposeHandle(colours);
    ForgetColourPref();
}

} // namespace
