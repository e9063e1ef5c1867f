// The FRET dialog on a document of the tests' own: the threshold sliders, guessing the output range, switching the
// method and the mapping, typed values, the preview following the settings, OK and Cancel.

#include "CFRETDialogDirector.h"
#include "CFRETModule.h"
#include "FRETFixture.h"

#include "controls/CButton.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "foundation/CBureaucrat.h"
#include "image/CDeepGrayGWorld.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Timer.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Windows.h"
#include "views/CControl.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fret_test;

// The saved preference records are looked up at offsets from this base.
extern short gRB;

namespace {

// Adds a plug-in record, a module and a dialog to the document fixture. The dialog is not opened
// in SetUp, because each test first adds the layers it needs and then calls Open.
class FRETDialogTest : public FRETFixture {
protected:
    void SetUp() override
    {
        FRETFixture::SetUp();
        // The module is built from this record's raw pointer, so the record is made first and
        // released after the module.
        record = plugin_test::DescribedPlugIn(OSType('FreT'), resources, 17400);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CFRETModule>(record.get());
    }
    void TearDown() override
    {
        // Taken down in the reverse order of construction. The dialog was given the document's raw
        // pointer, so it goes before the base class drops the document.
        dialog.reset();
        module.reset();
        record.reset();
        toolbox::DisposeAllWindows();
        FRETFixture::TearDown();
    }
    // Sets of donor, FRET and acceptor layers of those intensities, 12 bits deep.
    void AddSet(UInt16 donor, UInt16 fret, UInt16 acceptor)
    {
        // Numbers the sets D1, F1, A1, then D2 and so on: with three layers present, 3 / 3 + 1 =
        // 2. This holds as long as layers are added in whole sets.
        const std::string n = std::to_string(Manager().CountLayers() / 3 + 1);
        AddLayer(("D" + n).c_str(), 12, donor);
        AddLayer(("F" + n).c_str(), 12, fret);
        AddLayer(("A" + n).c_str(), 12, acceptor);
    }
    CFRETDialogDirector& Open()
    {
        // Without this reset, make_unique would construct the new dialog while the old one was
        // still alive.
        dialog.reset();
        dialog = std::make_unique<CFRETDialogDirector>(Manager(), document->document.get());
        return *dialog;
    }
    // Null if the item is missing or is no control, so a wrong item number shows up as a null
    // pointer.
    CControl* Control(short item) const { return dynamic_cast<CControl*>(dialog->FindViewByID(item)); }
    // A value typed into a text and the text left.
    void Enter(short item, const char* typed)
    {
        CValidatedText* text = dialog->GetText(item);
        // Setting the text sends no keystrokes. The resigned message that follows stands for
        // leaving the field and makes the dialog take the value.
        text->SetTextPtr(typed, long(std::strlen(typed)));
        dialog->ProviderChanged(text, kResignedGopher, nullptr);
    }
    std::string Shown(short item) const
    {
        Str255 text;
        dialog->GetText(item)->GetTextString(text);
        // A Str255 holds its length in byte 0 and its characters from byte 1.
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    std::vector<UInt16> Preview() const { return imageops_test::ValuesOf<UInt16>(*dialog->GetPreviewImage()); }

    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CFRETModule> module;
    std::unique_ptr<CFRETDialogDirector> dialog;
};

TEST_F(FRETDialogTest, EachControlSendsItsCommandWhenClicked)
{
    AddSet(10, 20, 30);
    Open();
    const std::pair<short, long> commands[] = { { kFRETMethodItem, kFRETMethodCommand },
        { kFRETOrderItem, kFRETOrderCommand }, { kFRETDonorSliderItem, kFRETThresholdCommand },
        { kFRETAcceptorSliderItem, kFRETThresholdCommand }, { kFRETFRETSliderItem, kFRETThresholdCommand },
        { kFRETLinearItem, kFRETMappingCommand }, { kFRETLogItem, kFRETMappingCommand },
        { kFRETColourItem, kFRETColourCommand }, { kFRETNamesItem, kFRETNamesCommand },
        { kFRETIMRItem, kFRETIMRCommand }, { kFRETGuessItem, kFRETGuessCommand } };
    for (const auto& [item, command] : commands) {
        // The cast covers the sliders and menus as well, so each listed item has to derive from
        // CButton for the test to pass.
        auto* button = dynamic_cast<CButton*>(Control(item));
        ASSERT_NE(button, nullptr) << item;
        EXPECT_EQ(button->GetClickCmd(), command) << item;
    }
    // The threshold sliders also tell of their value while they are dragged.
    EXPECT_EQ(Control(kFRETDonorSliderItem)->GetValueMessage(), kFRETThresholdCommand);
}

TEST_F(FRETDialogTest, ThresholdSlidersSpanTheLayersDepth)
{
    AddSet(10, 20, 30);
    Open();
    // The figures fit a slider of 0 to 255 over thresholds of 0 to 4095 with fractions dropped:
    // 1000 * 255 / 4095 = 62.3 gives 62, and 62 * 4095 / 255 = 995.6 gives 995. A threshold
    // therefore need not survive the trip through the slider.
    EXPECT_EQ(dialog->ThresholdToSliderValue(1000), 62);
    EXPECT_EQ(dialog->SliderToThresholdValue(62), 995);
    // A slider moved gives its threshold to the settings and the text; the preview follows.
    Control(kFRETAcceptorSliderItem)->SetValue(62);
    dialog->DoCommand(kFRETThresholdCommand);
    EXPECT_EQ(dialog->GetHelper().GetAcceptorThreshold(), 995);
    EXPECT_EQ(Shown(kFRETAcceptorTextItem), "995");
    // The acceptor pixels are 30, below the threshold of 995, so the whole output is 0.
    EXPECT_EQ(Preview(), std::vector<UInt16>(size_t(width * height), 0));
}

TEST_F(FRETDialogTest, GuessingTheRangeSpreadsItsLimitsAroundTheSets)
{
    struct Case {
        const char* name;
        std::vector<std::array<UInt16, 3>> sets; // donor, FRET, acceptor
        // The limits reach past the range by half its width below and three quarters of it above.
        // For -0.1 to 0.5 the width is 0.6, which gives -0.1 - 0.3 = -0.4 and 0.5 + 0.45 = 0.95.
        double minimum, maximum, lower, upper;
    };
    // Net FRET with bleed-through 0.1 of the donor and none of the acceptor: F - 0.1 D.
    const Case cases[] = {
        { "one value everywhere", { { 8, 1, 5 } }, 0.199995, 0.200005, 0.19999, 0.2000125 },
        { "-0.1 and 0.5", { { 11, 1, 5 }, { 5, 1, 5 } }, -0.1, 0.5, -0.4, 0.95 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case restarts the set numbers and keeps the layers of the case
        // before out of the guess.
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
        for (const auto& set : c.sets)
            AddSet(set[0], set[1], set[2]);
        Open();
        Enter(kFRETBleedBItem, "0.1");
        Enter(kFRETBleedAItem, "0");
        dialog->DoCommand(kFRETGuessCommand);
        // In the first case the sole value is 1 - 0.1 * 8 = 0.2. A range needs a width, so
        // 0.000005 is expected on either side of it.
        const COutputRangeCalibration& range = dialog->GetCalibratedRangeInfo();
        EXPECT_NEAR(range.minimum, c.minimum, 1e-12);
        EXPECT_NEAR(range.maximum, c.maximum, 1e-12);
        EXPECT_NEAR(range.lowerLimit, c.lower, 1e-12);
        EXPECT_NEAR(range.upperLimit, c.upper, 1e-12);
        EXPECT_NEAR(dialog->GetHelper().GetMinNetOutput(), c.minimum, 1e-12);
        EXPECT_NEAR(dialog->GetHelper().GetMaxNetOutput(), c.maximum, 1e-12);
        // The thumbs sit where the values are.
        CRangeSliderPane* slider = dialog->GetNetLimitsSlider();
        // The slider holds positions, not net values, so the expected numbers go through the
        // dialog's own conversion.
        EXPECT_EQ(slider->GetMinValue(), dialog->NetPosition(c.minimum));
        EXPECT_EQ(slider->GetMaxValue(), dialog->NetPosition(c.maximum));
        // The dialog goes before the next case replaces its document. The preferences are cleared
        // after it, so that nothing kept from this case reaches the next.
        dialog.reset();
        ClearPreferences();
    }
}

TEST_F(FRETDialogTest, EachMethodAndMappingKeepsItsOwnRange)
{
    AddSet(11, 1, 5);
    AddSet(5, 1, 5);
    Open();
    Enter(kFRETBleedBItem, "0.1");
    Enter(kFRETBleedAItem, "0");
    Enter(kFRETNetMinItem, "-0.2");
    EXPECT_EQ(dialog->GetHelper().GetMinNetOutput(), -0.2);
    // Logarithmic: the minimum is held at its lowest; back to linear, it comes back.
    Control(kFRETLogItem)->SetValue(1);
    // Both buttons of the pair share one command, so both are set before it is sent.
    Control(kFRETLinearItem)->SetValue(0);
    dialog->DoCommand(kFRETMappingCommand);
    // The linear minimum of -0.2 has no logarithm, so 1e-6 takes its place while the mapping is
    // logarithmic.
    EXPECT_EQ(dialog->GetHelper().GetMinNetOutput(), 1e-6);
    EXPECT_EQ(dialog->GetText(kFRETNetMinItem)->GetFPValue(), 1e-6);
    // A logarithmic minimum at or below 0 is refused.
    Enter(kFRETNetMinItem, "0");
    EXPECT_EQ(dialog->GetHelper().GetMinNetOutput(), 1e-6);
    Control(kFRETLogItem)->SetValue(0);
    Control(kFRETLinearItem)->SetValue(1);
    dialog->DoCommand(kFRETMappingCommand);
    EXPECT_EQ(dialog->GetHelper().GetMinNetOutput(), -0.2);
    EXPECT_EQ(Shown(kFRETNetMinItem), "-0.2");

    dialog->DoCommand(kFRETGuessCommand);
    // A copy, so that the method switches below cannot alter what the range is compared with.
    const COutputRangeCalibration first = dialog->GetCalibratedRangeInfo();
    Control(kFRETMethodItem)->SetValue(2);
    dialog->DoCommand(kFRETMethodCommand);
    // Method 2 still has the full span of 12-bit layers, which shows that the guess made for
    // method 1 was not carried over.
    EXPECT_EQ(dialog->GetHelper().GetMinNetOutput(), -4095.0);
    EXPECT_EQ(dialog->GetHelper().GetMaxNetOutput(), 4095.0);
    Control(kFRETMethodItem)->SetValue(1);
    dialog->DoCommand(kFRETMethodCommand);
    const COutputRangeCalibration& back = dialog->GetCalibratedRangeInfo();
    EXPECT_EQ(back.lowerLimit, first.lowerLimit);
    EXPECT_EQ(back.upperLimit, first.upperLimit);
    EXPECT_NEAR(dialog->GetHelper().GetMinNetOutput(), first.minimum, 1e-12);
    EXPECT_NEAR(dialog->GetHelper().GetMaxNetOutput(), first.maximum, 1e-12);
}

TEST_F(FRETDialogTest, TypedValuesAreCutOrRefused)
{
    AddSet(10, 20, 30);
    Open();
    Enter(kFRETNetMinItem, "0.123456789012");
    // The text shows seven decimals while the setting keeps the number as typed, so the shown text
    // is not a substitute for the value.
    EXPECT_EQ(Shown(kFRETNetMinItem), "0.1234567");
    EXPECT_NEAR(dialog->GetHelper().GetMinNetOutput(), 0.123456789012, 1e-15);
    Enter(kFRETDonorTextItem, "17");
    EXPECT_EQ(dialog->GetHelper().GetDonorThreshold(), 17);
    EXPECT_EQ(Control(kFRETDonorSliderItem)->GetValue(), dialog->ThresholdToSliderValue(17));
    // 5000 is above the 12-bit maximum. The text changes to the limit, 4095, but the setting stays
    // at the 17 entered before.
    Enter(kFRETDonorTextItem, "5000");
    EXPECT_EQ(Shown(kFRETDonorTextItem), "4095");
    EXPECT_EQ(dialog->GetHelper().GetDonorThreshold(), 17);
}

TEST_F(FRETDialogTest, ThePreviewFollowsTypingAfterThePause)
{
    AddSet(10, 200, 30);
    AddSet(10, 100, 30);
    // Switched on before anything is typed, so that the typing timer runs by the clock the test
    // moves by hand.
    toolbox::UseVirtualClock(true);
    Open();
    // Net FRET 200 - 10 - 30 = 160 of -4095 .. 4095.
    const std::vector<UInt16> before = Preview();
    // (160 + 4095) / 8190 * 65535 is about 34048; the tolerance of 1 allows for rounding to a
    // whole pixel value.
    EXPECT_NEAR(before.front(), (160.0 + 4095) / 8190 * 65535, 1.0);
    CValidatedText* bleedA = dialog->GetText(kFRETBleedAItem);
    bleedA->SetTextPtr("", 0);
    bleedA->SetSelection(0, 0, false);
    // Three keystrokes at one moment of the virtual clock, each restarting the timer, so one
    // broadcast is due 250 ms later.
    for (char c : std::string("0.5"))
        bleedA->TypeChar(c, 0, nullptr);
    // The clock counts microseconds: 249 ms is one short of the delay and the preview must not
    // move yet. The 1000 added below make the timer due.
    toolbox::AdvanceClock(249000);
    toolbox::RunDueTimers();
    EXPECT_EQ(Preview(), before);
    toolbox::AdvanceClock(1000);
    toolbox::RunDueTimers();
    EXPECT_EQ(dialog->GetHelper().GetBleedthroughA(), 0.5);
    // With the acceptor factor at 0.5 the index is 200 - 0.5 * 30 - 10 = 175.
    EXPECT_NEAR(Preview().front(), (175.0 + 4095) / 8190 * 65535, 1.0);
    // The second set, chosen for the preview.
    Control(kFRETNamesItem)->SetValue(2);
    dialog->DoCommand(kFRETNamesCommand);
    // The second set differs in its FRET intensity alone: 100 - 15 - 10 = 75.
    EXPECT_NEAR(Preview().front(), (75.0 + 4095) / 8190 * 65535, 1.0);
    // The clock setting is not part of the fixture, so it is put back for the tests that follow.
    toolbox::UseVirtualClock(false);
}

TEST_F(FRETDialogTest, OKMakesTheLayersAndCancelStillKeepsTheSettings)
{
    AddSet(10, 200, 30);
    Open();
    Control(kFRETMethodItem)->SetValue(3);
    dialog->DoCommand(kFRETMethodCommand);
    // Closing without the OK command stands for Cancel: no layer is added, yet both preference
    // records must exist afterwards.
    dialog.reset();
    EXPECT_EQ(Manager().CountLayers(), 3);
    for (short offset : { 1, 2 }) {
        Handle saved = GetPrefResource('FreT', short(gRB + offset), 0);
        ASSERT_NE(saved, nullptr) << offset;
        // Offset 1 holds the output ranges in 136 bytes, offset 2 the settings in 56.
        EXPECT_EQ(GetHandleSize(saved), offset == 1 ? 136 : 56);
        DisposeHandle(saved);
    }
    Open();
    EXPECT_EQ(Control(kFRETMethodItem)->GetValue(), 3);
    dialog->DoCommand(kOKCommand);
    // Nfret is method 3, so the layer's name also shows that the run used the restored method.
    EXPECT_NE(FindLayer("Nfret 1"), nullptr);
}

} // namespace
