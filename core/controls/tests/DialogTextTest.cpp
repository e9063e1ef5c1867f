// Dialog text fields in a dialog run by its modal loop on posted keys: integer fields that keep the dialog up
// until they hold a number in range, required fields, maximum lengths, the alert that says what is wrong, the
// 'DIA0' change, and stream round trips.

#include "DialogTestSupport.h"

#include "controls/CButton.h"
#include "controls/CDialog.h"
#include "controls/CDialogDirector.h"
#include "controls/CDialogText.h"
#include "controls/CIntegerText.h"
#include "foundation/CHandleStream.h"
#include "foundation/StreamMakers.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/Screen.h"
#include "views/CBartender.h"

#include <algorithm>
#include <climits>

namespace {

using namespace event_loop_test;
using dialog_test::DialogApp;

enum : UInt16 { kKeyTab = 48, kKeyReturn = 36, kKeyEscape = 53, kKeyHome = 115, kKeyEnd = 119 };

// A dialog with an integer field (item 1), a required text (item 2) of at most 3 characters and OK and Cancel.
class FieldsDirector : public CDialogDirector {
public:
    explicit FieldsDirector(CDirectorOwner* owner)
        : CDialogDirector(owner)
    {
        const Rect bounds = { 100, 100, 300, 400 };
        dialog = new CDialog(&bounds, false, movableDBoxProc, true, this);
        itsWindow = dialog;
        number = new CIntegerText(dialog, dialog, 120, 20, 20, 20, sizFIXEDLEFT, sizFIXEDTOP, 0, false, false,
            CDialogText::kUnlimitedLength, INT32_MIN, INT32_MAX, 0, false);
        number->SetID(1);
        word = new CDialogText(dialog, dialog, 120, 20, 20, 60, sizFIXEDLEFT, sizFIXEDTOP, 0, false, true, 3, false);
        word->SetID(2);
        word->SetTextString(reinterpret_cast<ConstStr255Param>("\001a"));
        auto* ok = new CButton(
            60, 20, 220, 160, reinterpret_cast<ConstStr255Param>("\002OK"), true, kControlPushButtonProc, dialog, this);
        ok->SetClickCmd(kOKCommand);
        auto* cancel = new CButton(60, 20, 140, 160, reinterpret_cast<ConstStr255Param>("\006Cancel"), true,
            kControlPushButtonProc, dialog, this);
        cancel->SetClickCmd(kCancelCommand);
    }
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        if (reason == kDialogTextChanged)
            changes.push_back(*static_cast<SInt32*>(info));
        CDialogDirector::ProviderChanged(provider, reason, info);
    }

    CDialog* dialog = nullptr;
    CIntegerText* number = nullptr;
    CDialogText* word = nullptr;
    std::vector<SInt32> changes;
};

class DialogTextTest : public EventLoopTest {
protected:
    static void SetUpTestSuite()
    {
        EventLoopTest::SetUpTestSuite();
        std::string folder = quorvex_test::TestHome().MakeFolder("dialog-text");
        fieldResources = OpenCompiledResources(
            folder, "fields", ReadFile(quorvex_test::TestDataPath("../../resources/Dialogs.r")));
    }
    static void TearDownTestSuite()
    {
        if (fieldResources != kResFileNotOpened)
            CloseResFile(fieldResources);
        EventLoopTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        EventLoopTest::SetUp();
        ASSERT_NE(fieldResources, kResFileNotOpened);
        UseResFile(fieldResources);
        app = std::make_unique<DialogApp>();
        StartUp();
        director = new FieldsDirector(app.get());
        toolbox::ForgetLastAlert();
    }
    void TearDown() override
    {
        delete director;
        EventLoopTest::TearDown();
    }
    static void Type(const std::string& text) { ASSERT_TRUE(toolbox::PostText(text)); }
    static void Key(UInt16 keyCode, UInt16 modifiers = 0) { toolbox::PostKey(keyCode, modifiers); }

    static inline ResFileRefNum fieldResources = kResFileNotOpened;
    FieldsDirector* director = nullptr;
};

TEST_F(DialogTextTest, ExactlyThe32BitRangeIsANumber)
{
    struct Case {
        const char* text;
        bool valid;
        long value;
    };
    const Case cases[] = {
        { "-2147483648", true, INT32_MIN },
        { "2147483647", true, INT32_MAX },
        { "+12", true, 12 },
        { "007", true, 7 },
        { "2147483648", false, 0 },
        { "-2147483649", false, 0 },
        { "4294967296", false, 0 },
        { "99999999999", false, 0 },
        { "-", false, 0 },
        { "+", false, 0 },
        { " 1", false, 0 },
        { "1 ", false, 0 },
        { "12a", false, 0 },
        { "", true, 0 },
    };
    for (const Case& c : cases) {
        CBetterString text(c.text);
        Str255 pascal;
        text.GetPStr(pascal);
        director->number->SetTextString(pascal);
        long value = -1;
        Boolean valid = false;
        director->number->ConvertToInteger(&value, &valid);
        EXPECT_EQ(bool(valid), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// OK with an out-of-range number shows the alert and keeps the dialog up with the text selected; the number typed
// over it is taken.
TEST_F(DialogTextTest, AnInvalidIntegerFieldKeepsTheDialogUp)
{
    Type("2147483648");
    Key(kKeyReturn); // OK: refused with the alert
    Key(kKeyReturn); // the alert's OK
    Type("-2147483648");
    Key(kKeyReturn);
    EXPECT_EQ(director->DoModalDialog(kOKCommand), kOKCommand);
    EXPECT_EQ(AlertText(toolbox::LastAlert()), "129|OK|Please enter a whole number.");
    EXPECT_EQ(director->number->GetIntValue(), INT32_MIN);
}

TEST_F(DialogTextTest, ALoneMinusIsRefusedWithTheRangeWhenOneWasGiven)
{
    director->number->SpecifyRange(-5, 5);
    Type("-");
    Key(kKeyTab); // leaving the field validates it
    Key(kKeyReturn); // the alert's OK
    Key(kKeyEscape);
    EXPECT_EQ(director->DoModalDialog(kOKCommand), kCancelCommand);
    EXPECT_EQ(AlertText(toolbox::LastAlert()), "129|OK|Please enter a whole number from -5 to 5.");
}

TEST_F(DialogTextTest, RequiredFieldsAndMaximumLengthsAreReportedWhenTheDialogEnds)
{
    struct Case {
        const char* text;
        const char* alert; // empty: OK ends the dialog
    };
    const Case cases[] = {
        { "", "129|OK|This field may not be empty." },
        { "abcd", "129|OK|This field holds more than 3 characters." },
        { "   ", "" },
        { "abc", "" },
    };
    for (const Case& c : cases) {
        toolbox::ResetEvents();
        toolbox::ForgetLastAlert();
        CBetterString text(c.text);
        Str255 pascal;
        text.GetPStr(pascal);
        director->word->SetTextString(pascal);
        Key(kKeyReturn);
        if (*c.alert) {
            Key(kKeyReturn);
            Key(kKeyEscape);
        }
        EXPECT_EQ(director->DoModalDialog(kOKCommand), *c.alert ? kCancelCommand : kOKCommand) << c.text;
        EXPECT_EQ(toolbox::LastAlert().alertID ? AlertText(toolbox::LastAlert()) : "", c.alert) << c.text;
        director->dialog->Show();
    }
}

TEST_F(DialogTextTest, SetIntValueOutOfRangeKeepsThePreviousText)
{
    director->number->SpecifyRange(0, 100);
    director->number->SetIntValue(42);
    toolbox::AnswerNextAlert(1);
    director->number->SetIntValue(101);
    EXPECT_EQ(director->number->GetIntValue(), 42);
    EXPECT_EQ(AlertText(toolbox::LastAlert()), "129|OK|Please enter a whole number from 0 to 100.");
}

TEST_F(DialogTextTest, TypingTellsTheDialogAndTabGoesToTheDialog)
{
    Type("12");
    Key(kKeyTab);
    Key(kKeyEscape);
    director->DoModalDialog(kOKCommand);
    EXPECT_EQ(director->changes, (std::vector<SInt32> { 1, 1 }));
    EXPECT_EQ(director->number->GetIntValue(), 12);
}

// Home and End take the caret to the ends of the field and type nothing.
TEST_F(DialogTextTest, HomeAndEndMoveTheCaretToTheEndsOfTheField)
{
    Type("34");
    Key(kKeyHome);
    Type("12");
    Key(kKeyEnd);
    Type("5");
    Key(kKeyReturn);
    EXPECT_EQ(director->DoModalDialog(kOKCommand), kOKCommand);
    EXPECT_EQ(director->number->GetIntValue(), 12345);
}

// An integer text writes its range, default and flag and a zero byte, then the dialog text its maximum length and
// its two flags, then the edit text's own data.
TEST_F(DialogTextTest, TheStreamFormBeginsWithTheFieldsOwnData)
{
    director->number->SpecifyRange(-7, 9);
    director->number->SpecifyDefaultValue(3);
    director->number->SetConstraints(false, 300);
    std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
    director->number->PutTo(*out);
    Handle h = out->GetStreamHandle();
    ASSERT_GE(GetHandleSize(h), 20);
    const std::vector<UInt8> expected = { 0xFF, 0xFF, 0xFF, 0xF9, 0, 0, 0, 9, 0, 0, 0, 3, 1, 0, 0, 0, 1, 0x2C, 0, 1 };
    EXPECT_EQ(std::vector<UInt8>(*h, *h + expected.size()), expected);
    out->DisposeAll();
    out.release();
}

} // namespace

namespace {

// The darkest grey level (the smallest component) drawn over the field and its frame.
UInt32 DarkestAround(CDialogText& field)
{
    LongRect aperture;
    field.GetAperture(&aperture);
    Rect global;
    field.FrameToGlobalR(&aperture, &global);
    InsetRect(&global, -3, -3);
    UInt32 darkest = 0xFF;
    for (short v = global.top; v < global.bottom; ++v)
        for (short h = global.left; h < global.right; ++h) {
            const UInt32 pixel = toolbox::ScreenPixel(h, v);
            for (int c : { toolbox::kRedComponent, toolbox::kGreenComponent, toolbox::kBlueComponent })
                darkest = std::min(darkest, toolbox::ComponentOf(32, pixel, c));
        }
    return darkest;
}

// A disabled field's text and frame are shaded as the theme's inactive ones, an enabled field's black.
TEST_F(DialogTextTest, ADisabledFieldIsDrawnShaded)
{
    CDialog* dialog = director->dialog;
    dialog->Show();
    dialog->Select();
    dialog->Update();
    EXPECT_EQ(DarkestAround(*director->word), 0u);
    director->word->Disable();
    dialog->Update();
    EXPECT_EQ(DarkestAround(*director->word), 0x88u);
    director->word->Enable();
    dialog->Update();
    EXPECT_EQ(DarkestAround(*director->word), 0u);
}

} // namespace
