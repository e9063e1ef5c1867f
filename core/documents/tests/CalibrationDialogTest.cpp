/*
 * Plays scripted keys, clicks and drags into the calibration dialog and checks its fields, the
 * calibration behind it and the stored sets. The events are queued first and consumed in posting
 * order once DoModalDialog, DoCalDialog or DoPointCounterDialog runs, so a script has to end with
 * a key that closes the dialog. The fixture starts each test from 0.5 × 2 mm per pixel with y up
 * and from empty preferences. Its helpers turn panes, list rows and menu choices into the global
 * points that the events need.
 */
#include "../../image/tests/ImageTestSupport.h"
#include "../../image/tests/OverlayTestSupport.h"
#include "controls/CButton.h"
#include "controls/CMyStringListBox.h"
#include "controls/CSettingSaver.h"
#include "controls/CSettingSaverUI.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CCalibrationDialog.h"
#include "documents/CLayerPanorama.h"
#include "foundation/Preferences.h"
#include "image/CCalibration.h"
#include "image/CalibrationSettings.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using image_test::ErrorOf;
using overlay_test::At;

// The row height ChooseUnit reckons with in the open unit menu; if the rows had another height,
// its drag would end on a different unit.
constexpr short kMenuItemHeight = 18;

// Reads the length from the first byte and copies that many characters, so a length of 0 gives an
// empty string and no terminator is needed.
std::string Text(const unsigned char* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// Holds the document, the calibration set on its panorama and the global state that the dialog
// relies on. Dialogs are made by the tests themselves, through MakeDialog, once SetUp has opened
// the resources.
class CalibrationDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Windows and events left by an earlier test would mix with this one's script, so both are
        // cleared before anything is opened.
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        resources
            = overlay_test::OpenFrameworkResources("CalibrationDialog", { "Alerts.r", "Calibration.r", "SettingSaver.r", "CalibrationDialog.r" });
        ASSERT_NE(resources, kResFileNotOpened);
        // The saved calibrations live in preferences of the tests' own, empty at first.
        savedSignature = gSignature;
        // The signature has to change before the clearing; in the other order the preferences kept
        // under the previous signature would be emptied.
        gSignature = 'KDVC';
        ClearPreferences();
        // Clicks reach the dialog's panes through the desktop.
        gDesktop = new CDesktop();
        // The dialog gets its calibration by way of the document's panorama; without this link
        // DoCalDialog fails, as the test with a bare document shows.
        document.GetPanorama()->SetCalibration(&calibration);
        // The two scales differ so that mixed-up axes show: 30 × 40 pixels come out as 15 and 80
        // units.
        calibration.SetCalibration(0.5, 2.0);
        calibration.SetUnits(4); // mm
        calibration.SetSquarePixels(false);
        calibration.SetYAxisUp(true);
    }
    void TearDown() override
    {
        // Clears while the tests' signature is still in force, so that the restored one keeps its
        // preferences.
        ClearPreferences();
        gSignature = savedSignature;
        delete gDesktop;
        gDesktop = nullptr;
        // These globals can still point to views of the finished test, so the next one starts with
        // them empty.
        gGopher = nullptr;
        gLastViewHit = nullptr;
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // Opens a dialog for a measured distance of pixelsX by pixelsY, owned by the caller. The
    // calibration must be set up beforehand, since the fields are filled from it: the default 30 ×
    // 40 shows 15 and 80 units under SetUp's scales.
    std::unique_ptr<CCalibrationDialog> MakeDialog(double pixelsX = 30, double pixelsY = 40)
    {
        auto dialog = std::make_unique<CCalibrationDialog>(&document, pixelsX, pixelsY);
        // Near the top of the screen, so that the unit menu opens in full over its button.
        dialog->GetWindow()->Move(100, 60);
        return dialog;
    }

    // The global point dh, dv inside a pane of the dialog.
    static Point PanePoint(CCalibrationDialog& dialog, CPane* pane, int dh, int dv)
    {
        if (!pane)
            return At(-1, -1);
        // Goes from frame to window to global coordinates. With a pane at 150, 20 in the window
        // and the content at 100, 60 on the screen, an offset of 5, 5 gives 255, 85.
        LongRect frame;
        Rect box, content;
        pane->GetFrame(&frame);
        pane->FrameToWindR(&frame, &box);
        GetWindowBounds(dialog.GetWindow()->GetMacWindow(), kWindowContentRgn, &content);
        return At(content.left + box.left + dh, content.top + box.top + dv);
    }
    static Point ItemPoint(CCalibrationDialog& dialog, short item, int dh, int dv)
    {
        // The cast gives null when the item is missing or is not a pane, and PanePoint answers
        // that with the point -1, -1 instead of using it.
        return PanePoint(dialog, dynamic_cast<CPane*>(dialog.FindViewByID(item)), dh, dv);
    }
    // The middle of a row of the saved calibrations.
    static Point SetRow(CCalibrationDialog& dialog, short row)
    {
        CMyStringListBox* list = dialog.GetSettingsPane()->GetList();
        LongRect cell;
        Rect r, content;
        // Rows count from 0. A Point begins with its vertical member, so the row goes first and
        // column 0 second.
        list->GetCellRect(Point { row, 0 }, &cell);
        list->FrameToWindR(&cell, &r);
        GetWindowBounds(dialog.GetWindow()->GetMacWindow(), kWindowContentRgn, &content);
        return At(content.left + (r.left + r.right) / 2, content.top + (r.top + r.bottom) / 2);
    }
    static Point NewButton(CCalibrationDialog& dialog)
    {
        return PanePoint(dialog, dialog.GetSettingsPane()->GetNewButton(), 10, 10);
    }

    // Tabs from the first field (which takes typing when the dialog opens) to the given one, which selects its
    // text, types the text and leaves the field with a Tab. The fields go in item order 4, 6, 9, 11; the first is
    // selected by going on to the second and back.
    static void TypeInto(short item, const std::string& text)
    {
        // The first field already takes typing, but its text has to be selected for the new text
        // to replace it, hence the trip to the next field and back.
        if (item == kCalPixelsXItem) {
            toolbox::PostKey(kVKTab);
            toolbox::PostKey(kVKTab, shiftKey);
        } else {
            // One Tab is posted for each field passed: kCalPixelsYItem is third, so it takes two.
            // The item must be one of these four, because a match is what ends the loop.
            const short order[] = { kCalPixelsXItem, kCalUnitsXItem, kCalPixelsYItem, kCalUnitsYItem };
            for (short n = 0; order[n] != item; ++n)
                toolbox::PostKey(kVKTab);
        }
        toolbox::PostText(text);
        // Leaving the field makes the dialog judge the text, taking it over or putting the old
        // number back. The scales have therefore changed even when the next key is Escape.
        toolbox::PostKey(kVKTab);
    }

    // Picks a unit from the pop-up, whose menu opens with the current unit over the button.
    static void ChooseUnit(CCalibrationDialog& dialog, short unit)
    {
        // This is the unit at the time of posting. A unit change that is still waiting in the
        // queue does not count here, so a second choice before the dialog has run would be
        // measured from the wrong row.
        short current = dialog.GetControlValue(kCalUnitPopupItem);
        Point button = ItemPoint(dialog, kCalUnitPopupItem, 20, 10);
        // Aims at the middle of the wanted row, counted from the current one: from unit 4 to unit
        // 6 it is 1 + 2 × 18 + 9 = 46 below the button's top. A lower unit gives a negative
        // distance and a point above the button.
        Point choice = ItemPoint(dialog, kCalUnitPopupItem, 20, 1 + (unit - current) * kMenuItemHeight + 9);
        toolbox::PostMouseMove(button);
        toolbox::PostDrag({ button, choice });
    }

    static std::string Field(CCalibrationDialog& dialog, short item)
    {
        CBetterString text;
        dialog.GetTextItemText(item, text);
        return std::string(text);
    }

    // Keeps this value until SetUp has opened the file, which tells TearDown whether there is one
    // to close.
    ResFileRefNum resources = kResFileNotOpened;
    OSType savedSignature = 0;
    // Must stay declared before calibration, whose initializer takes this document's panorama.
    CBenchMainDocument document { nullptr, 64, 48, nullptr };
    CCalibration calibration { document.GetPanorama() };
};

// Leaving the calibrated state keeps the stored scales, unit and y direction, and the dialog shows
// them. The square-pixels box is the exception: it is on, although SetUp stored false.
TEST_F(CalibrationDialogTest, OpensWithTheStoredCalibrationEvenWhenNotInForce)
{
    calibration.SetUncalibrated();
    auto dialog = MakeDialog(30, 40);
    EXPECT_EQ(Field(*dialog, kCalPixelsXItem), "30");
    EXPECT_EQ(Field(*dialog, kCalPixelsYItem), "40");
    EXPECT_EQ(Field(*dialog, kCalUnitsXItem), "15");
    EXPECT_EQ(Field(*dialog, kCalUnitsYItem), "80");
    EXPECT_EQ(dialog->GetControlValue(kCalUnitPopupItem), 4);
    EXPECT_EQ(Field(*dialog, kCalUnitNameXItem), "mm");
    EXPECT_EQ(Field(*dialog, kCalUnitNameYItem), "mm");
    EXPECT_EQ(dialog->GetControlValue(kCalSquarePixelsItem), 1) << "uncalibrated pixels are square";
    EXPECT_EQ(dialog->GetControlValue(kCalYAxisUpItem), 1);
    EXPECT_EQ(dialog->GetUnitsPerPixelX(), 0.5);
    EXPECT_EQ(dialog->GetUnitsPerPixelY(), 2.0);
    // The number fields stand where the item list puts them.
    const std::vector<std::vector<int>> places = { { 150, 20 }, { 260, 20 }, { 150, 50 }, { 260, 50 } };
    // In the same order as places, whose pairs are left and top in window coordinates.
    const short items[] = { kCalPixelsXItem, kCalUnitsXItem, kCalPixelsYItem, kCalUnitsYItem };
    for (size_t n = 0; n < places.size(); ++n) {
        auto* field = dynamic_cast<CPane*>(dialog->FindViewByID(items[n]));
        ASSERT_NE(field, nullptr);
        LongRect frame;
        Rect inWindow;
        field->GetFrame(&frame);
        field->FrameToWindR(&frame, &inWindow);
        EXPECT_EQ(std::vector<int>({ inWindow.left, inWindow.top }), places[n]) << items[n];
    }
}

// A scale is units divided by pixels. A distance that gives no usable scale is replaced by the one
// the old scale yields.
TEST_F(CalibrationDialogTest, TypedDistancesGiveScalesOnlyWhenTheyAreNormalNumbers)
{
    struct Case {
        const char* what;
        short item;
        std::string typed;
        bool square;
        double x, y;
        std::string unitsX, unitsY;
    };
    // Each case starts from 30 × 40 pixels. Typing 45 units gives 45 / 30 = 1.5. With square
    // pixels, 20 / 40 = 0.5 becomes the scale of both axes, so x shows 30 × 0.5 = 15. A new pixel
    // distance leaves the scale alone and moves the units instead: 10 × 0.5 = 5. The text 1e999 is
    // beyond the range of a double, and 1e-320 is below its smallest normal value.
    const Case cases[] = {
        { "a distance in units", kCalUnitsXItem, "45", false, 1.5, 2.0, "45", "80" },
        { "zero is put back", kCalUnitsXItem, "0", false, 0.5, 2.0, "15", "80" },
        { "not a number is put back", kCalUnitsYItem, "abc", false, 0.5, 2.0, "15", "80" },
        { "infinity is put back", kCalUnitsYItem, "1e999", false, 0.5, 2.0, "15", "80" },
        { "subnormal is put back", kCalUnitsXItem, "1e-320", false, 0.5, 2.0, "15", "80" },
        { "square pixels take y's scale for x", kCalUnitsYItem, "20", true, 0.5, 0.5, "15", "20" },
        { "a new pixel distance", kCalPixelsXItem, "10", false, 0.5, 2.0, "5", "80" },
    };
    for (const Case& c : cases) {
        auto dialog = MakeDialog(30, 40);
        // Drops what the previous case may have left in the queue, before this case posts its own
        // script.
        toolbox::ResetEvents();
        if (c.square)
            toolbox::PostClick(ItemPoint(*dialog, kCalSquarePixelsItem, 5, 5));
        TypeInto(c.item, c.typed);
        toolbox::PostKey(kVKEscape);
        // Escape keeps the calibration as it was, but the dialog object still holds the scales it
        // worked out, and those are compared below.
        EXPECT_EQ(dialog->DoModalDialog(kOKCommand), kCancelCommand) << c.what;
        EXPECT_EQ(dialog->GetUnitsPerPixelX(), c.x) << c.what;
        EXPECT_EQ(dialog->GetUnitsPerPixelY(), c.y) << c.what;
        EXPECT_EQ(Field(*dialog, kCalUnitsXItem), c.unitsX) << c.what;
        EXPECT_EQ(Field(*dialog, kCalUnitsYItem), c.unitsY) << c.what;
    }
    double x, y;
    calibration.GetCalibration(&x, &y);
    EXPECT_EQ(x, 0.5) << "cancelled dialogs change nothing";
    EXPECT_EQ(y, 2.0);
}

TEST_F(CalibrationDialogTest, OKSavesScalesUnitAndFlagsAndTellsTheDependents)
{
    // Keeps the reason codes in the order in which they arrive.
    struct Listener : CCollaborator {
        void ProviderChanged(CCollaborator*, long reason, void*) override { codes.push_back(reason); }
        std::vector<long> codes;
    } listener;
    listener.DependUpon(&calibration);
    auto dialog = MakeDialog(30, 40);
    // SetUp turned this box on, so one click turns it off.
    toolbox::PostClick(ItemPoint(*dialog, kCalYAxisUpItem, 5, 5));
    ChooseUnit(*dialog, 6); // m
    // Typed and accepted with Return, without leaving the field first.
    toolbox::PostKey(kVKTab);
    // The Tab before this moved from the x pixels to the x units, so the scale becomes 60 / 30 =
    // 2. Return has to take over the field still being edited, or x would stay at 0.5.
    toolbox::PostText("60");
    toolbox::PostKey(kVKReturn);
    EXPECT_EQ(dialog->DoModalDialog(kOKCommand), kOKCommand);
    EXPECT_EQ(Field(*dialog, kCalUnitNameXItem), "m");
    double x, y;
    calibration.GetCalibration(&x, &y);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_TRUE(calibration.IsCalibrated());
    EXPECT_EQ(calibration.GetUnits(), 6);
    EXPECT_FALSE(calibration.GetYAxisUp());
    EXPECT_FALSE(calibration.HasSquarePixels());
    ASSERT_FALSE(listener.codes.empty());
    // Storing several settings may send more than one notice; the last one is what counts here.
    EXPECT_EQ(listener.codes.back(), kCalibrationChanged);
}

TEST_F(CalibrationDialogTest, OtherUnitAsksForItsNameAndCancellingKeepsThePreviousName)
{
    // Cancelling the name dialog undoes the name but not the choice of unit: the calibration ends
    // up with kOtherUnit still called "mm".
    for (bool accept : { false, true }) {
        auto dialog = MakeDialog(30, 40);
        ChooseUnit(*dialog, kOtherUnit);
        // The name dialog: its one field selected, a new name, then OK or Cancel.
        toolbox::PostKey(kVKTab);
        toolbox::PostText("furlongs");
        toolbox::PostKey(accept ? kVKReturn : kVKEscape);
        // The key before this closes the name dialog; this Return then accepts the calibration
        // dialog itself.
        toolbox::PostKey(kVKReturn);
        EXPECT_EQ(dialog->DoModalDialog(kOKCommand), kOKCommand);
        Str255 name;
        dialog->GetUnitName(name);
        EXPECT_EQ(Text(name), accept ? "furlongs" : "mm");
        EXPECT_EQ(Field(*dialog, kCalUnitNameYItem), Text(name));
        EXPECT_EQ(calibration.GetUnits(), kOtherUnit);
        calibration.GetUnitsString(name);
        EXPECT_EQ(Text(name), accept ? "furlongs" : "mm");
        // The accepted dialog stored kOtherUnit. The next turn has to open with unit 4 again, as
        // its choice and its old name start from there.
        calibration.SetUnits(4);
    }
}

TEST_F(CalibrationDialogTest, SettingsRecordRoundTripsAndABadRecordChangesNothing)
{
    auto dialog = MakeDialog(30, 40);
    Handle h = NewHandle(0);
    dialog->SaveSettingsToHandle(h);
    std::vector<UInt8> expected = { 0x3F, 0xE0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 2, 'm', 'm' };
    expected.resize(expected.size() + 32, 0);
    // The size is 23 bytes plus 32 zero bytes, 55 in all. A mismatch stops the test here, before
    // the comparison below could read past the end of the block.
    ASSERT_EQ(GetHandleSize(h), Size(expected.size()));
    // Comparing byte by byte pins the stored form: another field order, width or byte order would
    // fail here.
    EXPECT_EQ(std::memcmp(*h, expected.data(), expected.size()), 0);

    // A record of another set: 0.25 × 0.125 in unit 15 named "px2", square, y down.
    std::vector<UInt8> other
        = { 0x3F, 0xD0, 0, 0, 0, 0, 0, 0, 0x3F, 0xC0, 0, 0, 0, 0, 0, 0, 0, 15, 1, 0, 3, 'p', 'x', '2' };
    other.resize(other.size() + 32, 0);
    // This record is 56 bytes, one more than the saved one. Resizing can move the block, so *h is
    // read again for the copy.
    SetHandleSize(h, Size(other.size()));
    std::memcpy(*h, other.data(), other.size());
    // Opened before the other set is loaded and untouched by it, this dialog still has SetUp's
    // values for the failing loads further down.
    auto loaded = MakeDialog(8, 16);
    // Sends the notice directly, with the settings pane as its sender, so no set has to be stored
    // and clicked.
    dialog->ProviderChanged(dialog->GetSettingsPane(), CSettingSaverUI::kSetLoaded, h);
    EXPECT_EQ(dialog->GetUnitsPerPixelX(), 0.25);
    EXPECT_EQ(dialog->GetUnitsPerPixelY(), 0.125);
    EXPECT_EQ(dialog->GetControlValue(kCalUnitPopupItem), kOtherUnit);
    EXPECT_EQ(dialog->GetControlValue(kCalSquarePixelsItem), 1);
    EXPECT_EQ(dialog->GetControlValue(kCalYAxisUpItem), 0);
    EXPECT_EQ(Field(*dialog, kCalUnitNameXItem), "px2");
    // The pixel distances stay, and the units follow the loaded scales: 30 × 0.25 = 7.5 and 40 ×
    // 0.125 = 5.
    EXPECT_EQ(Field(*dialog, kCalUnitsXItem), "7.5");
    EXPECT_EQ(Field(*dialog, kCalUnitsYItem), "5");

    // Cut short: fails, and nothing is taken. A zero scale is never taken.
    SetHandleSize(h, 30);
    EXPECT_NE(ErrorOf([&] { loaded->LoadSettingsFromHandle(h); }), 0);
    EXPECT_EQ(loaded->GetUnitsPerPixelX(), 0.5);
    EXPECT_EQ(loaded->GetControlValue(kCalUnitPopupItem), 4);
    std::vector<UInt8> zero = other;
    std::fill(zero.begin(), zero.begin() + 8, 0);
    SetHandleSize(h, Size(zero.size()));
    std::memcpy(*h, zero.data(), zero.size());
    // Loading succeeds here, and the scales are judged one by one: the x scale of 0 is passed over
    // and 0.5 stays, while 0.125 is taken for y.
    loaded->LoadSettingsFromHandle(h);
    EXPECT_EQ(loaded->GetUnitsPerPixelX(), 0.5);
    EXPECT_EQ(loaded->GetUnitsPerPixelY(), 0.125);
    DisposeHandle(h);
}

TEST_F(CalibrationDialogTest, CalibrationRunsTheDialogForItsViewsDocumentAndDisposesOfIt)
{
    // Seeded with 30 × 40 pixels: 90 units along x give 3 units a pixel; y keeps its scale.
    toolbox::PostKey(kVKTab);
    toolbox::PostText("90");
    toolbox::PostKey(kVKReturn);
    // Returns once the dialog is closed, which is why the keys are posted beforehand.
    calibration.DoCalDialog(30, 40);
    double x, y;
    calibration.GetCalibration(&x, &y);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(GetWindowList(), nullptr);

    // The same script with Escape: 600 / 30 would make the x scale 20, but the stored 3 has to
    // remain.
    toolbox::PostKey(kVKTab);
    toolbox::PostText("600");
    toolbox::PostKey(kVKEscape);
    calibration.DoCalDialog(30, 40);
    calibration.GetCalibration(&x, &y);
    EXPECT_EQ(x, 3.0) << "cancelled";
    EXPECT_EQ(GetWindowList(), nullptr);

    // A view whose document has no calibration set has nothing to calibrate.
    CBenchMainDocument bare { nullptr, 8, 8, nullptr };
    // The panorama of bare was given no calibration, unlike the fixture's. The call fails and
    // leaves no window behind.
    CCalibration loose { bare.GetPanorama() };
    EXPECT_EQ(ErrorOf([&] { loose.DoCalDialog(1, 1); }), -50);
    EXPECT_EQ(GetWindowList(), nullptr);
}

// Return answers true and stores both numbers; Escape answers false and leaves the earlier ones.
TEST_F(CalibrationDialogTest, PointCounterDialogTakesStartAndStepOnlyOnOK)
{
    calibration.SetCounterStart(7);
    calibration.SetCounterStep(3);
    struct Case {
        const char* what;
        std::vector<std::string> typed; // start, then step; none: the shown values as they are
        unsigned short endKey;
        bool taken;
        SInt32 start, step;
    };
    const Case cases[] = {
        { "shown values read back", {}, kVKReturn, true, 7, 3 },
        { "new start and step", { "10", "5" }, kVKReturn, true, 10, 5 },
        { "negative and zero are stored as given", { "-4", "0" }, kVKReturn, true, -4, 0 },
        { "cancel keeps both", { "99", "9" }, kVKEscape, false, 7, 3 },
    };
    for (const Case& c : cases) {
        // Accepted cases store their numbers, so each case begins again from 7 and 3.
        calibration.SetCounterStart(7);
        calibration.SetCounterStep(3);
        toolbox::ResetEvents();
        if (!c.typed.empty()) {
            // The step field, then back to the start field, each selected as it is entered.
            toolbox::PostKey(kVKTab);
            // The step comes first because the Tab has just led to the second field; Shift-Tab
            // then returns to the start field with its text selected.
            toolbox::PostText(c.typed[1]);
            toolbox::PostKey(kVKTab, shiftKey);
            toolbox::PostText(c.typed[0]);
        }
        toolbox::PostKey(c.endKey);
        EXPECT_EQ(calibration.DoPointCounterDialog(), c.taken) << c.what;
        EXPECT_EQ(calibration.GetCounterStart(), c.start) << c.what;
        EXPECT_EQ(calibration.GetCounterStep(), c.step) << c.what;
        EXPECT_EQ(GetWindowList(), nullptr) << c.what;
    }
}

// The saved calibrations as a user works them: New keeps the dialog's values as a set, and choosing a set in the
// list brings its values back, whatever was changed since.
TEST_F(CalibrationDialogTest, SavedCalibrationsComeBackWhenChosen)
{
    auto dialog = MakeDialog(30, 40);
    ASSERT_NE(dialog->GetSettingsPane(), nullptr);
    // The tests open savers of their own under this signature to see the same sets as the dialog.
    EXPECT_EQ(dialog->GetSettingsPane()->GetSaver()->GetSignature(), kCalibrationSettingsSignature);
    toolbox::PostClick(NewButton(*dialog)); // "untitled 1": 0.5 × 2 mm, y up
    toolbox::PostClick(ItemPoint(*dialog, kCalYAxisUpItem, 5, 5));
    ChooseUnit(*dialog, 6); // m
    // From the set's name field, which New gave the keys, on to the x distance in units.
    toolbox::PostKey(kVKTab);
    toolbox::PostKey(kVKTab);
    // 45 units over 30 pixels make the x scale 1.5 for the second set.
    toolbox::PostText("45");
    toolbox::PostClick(NewButton(*dialog)); // "untitled 2": 1.5 × 2 m, y down
    // Chooses the first set while the dialog shows the second one's values, so the scale, the unit
    // and the y direction all have to change back.
    toolbox::PostClick(SetRow(*dialog, 0));
    toolbox::PostKey(kVKEscape);
    EXPECT_EQ(dialog->DoModalDialog(kOKCommand), kCancelCommand);
    // A new saver finds both sets although the dialog was cancelled: New stores a set without
    // waiting for OK.
    CSettingSaver saved(kCalibrationSettingsSignature);
    ASSERT_EQ(saved.CountEntries(), 2);
    EXPECT_EQ(dialog->GetUnitsPerPixelX(), 0.5);
    EXPECT_EQ(dialog->GetUnitsPerPixelY(), 2.0);
    EXPECT_EQ(dialog->GetControlValue(kCalUnitPopupItem), 4);
    EXPECT_EQ(Field(*dialog, kCalUnitNameXItem), "mm");
    EXPECT_EQ(dialog->GetControlValue(kCalYAxisUpItem), 1);
    EXPECT_EQ(Field(*dialog, kCalUnitsXItem), "15");

    // The second set, typed distance included, in a dialog of its own.
    dialog.reset();
    // The first dialog stored nothing in the calibration, so this one opens with 0.5 mm again. The
    // 1.5 and unit 6 checked below can come from the chosen set alone.
    auto again = MakeDialog(30, 40);
    toolbox::PostClick(SetRow(*again, 1));
    toolbox::PostKey(kVKReturn);
    EXPECT_EQ(again->DoModalDialog(kOKCommand), kOKCommand);
    double x, y;
    calibration.GetCalibration(&x, &y);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(calibration.GetUnits(), 6);
    EXPECT_FALSE(calibration.GetYAxisUp());
}

// A stored set that cannot be read is reported, and the dialog keeps what it shows.
TEST_F(CalibrationDialogTest, ADamagedSavedCalibrationIsReportedAndChangesNothing)
{
    {
        // The inner block ends this saver before the dialogs open theirs.
        CSettingSaver saver(kCalibrationSettingsSignature);
        // The leading \7 is the Pascal length byte, and both names have seven letters.
        for (const char* name : { "\7damaged", "\7badunit" })
            saver.AddNameOfPos(reinterpret_cast<ConstStr255Param>(name));
        // The names are committed before WriteData addresses the two entries by position, 0 and 1.
        saver.CommitDir();
        // Twelve bytes are too few for a record, so reading this set breaks off early.
        Handle cut = NewHandle(12);
        std::memset(*cut, 0x3F, 12);
        saver.WriteData(0, cut);
        // Whole, but unit 99 is no unit.
        Handle unit = NewHandle(0);
        CalibrationSettings settings;
        settings.unitsPerPixelX = settings.unitsPerPixelY = 4;
        settings.unit = 99;
        WriteCalibrationSettings(settings, unit);
        saver.WriteData(1, unit);
    }
    // The rows match the positions written above: 0 is the cut record, 1 the one with the unknown
    // unit.
    for (short row : { 0, 1 }) {
        auto dialog = MakeDialog(30, 40);
        // Forgets the previous row's alert, so that the one examined below belongs to this dialog.
        // The answer is prepared now because the alert comes up inside DoModalDialog.
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(1);
        toolbox::PostClick(SetRow(*dialog, row));
        toolbox::PostKey(kVKEscape);
        EXPECT_EQ(dialog->DoModalDialog(kOKCommand), kCancelCommand) << row;
        const toolbox::ShownAlert& alert = toolbox::LastAlert();
        EXPECT_NE(alert.alertID, 0) << row;
        bool named = false;
        // The message may stand in any of the alert's items, so they are all searched.
        for (const std::string& text : alert.itemTexts)
            named = named || text.find("The saved calibration is missing or damaged") != std::string::npos;
        EXPECT_TRUE(named) << row;
        // For row 1 this also shows that the scales of 4 were not taken ahead of the bad unit.
        EXPECT_EQ(dialog->GetUnitsPerPixelX(), 0.5) << row;
        EXPECT_EQ(dialog->GetUnitsPerPixelY(), 2.0) << row;
        EXPECT_EQ(dialog->GetControlValue(kCalUnitPopupItem), 4) << row;
        EXPECT_EQ(Field(*dialog, kCalUnitsXItem), "15") << row;
    }
}

} // namespace
