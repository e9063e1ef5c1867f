// The Dialog Manager utilities on dialogs made from test resources: typed fields, radio groups declared in the
// button titles, number fields, item values and texts, and 'VSIZ' tables.

#include "views/DialogUtils.h"
#include "foundation/CBetterString.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

enum : short {
    kOK = 1,
    kField = 2,
    kAlone = 3,
    kFirstOfThree = 4,
    kSecondOfThree = 5,
    kOtherAlone = 6,
    kCheck = 7,
    kLabel = 8
};

const char* const kResources = R"(
resource 'DLOG' (500) { {100, 100, 300, 400}, dBoxProc, invisible, noGoAway, 0, 500, "" };
resource 'DITL' (500) { {
    {170, 220, 190, 290}, button { enabled, "OK" };
    {10, 10, 26, 190}, editText { enabled, "" };
    {40, 10, 56, 190}, radioButton { enabled, "Alone" };
    {60, 10, 76, 190}, radioButton { enabled, "Red//3" };
    {80, 10, 96, 190}, radioButton { enabled, "Green//3*" };
    {100, 10, 116, 190}, radioButton { enabled, "Also alone//" };
    {120, 10, 136, 190}, checkBox { enabled, "Keep" };
    {140, 10, 156, 190}, staticText { disabled, "42" };
} };
resource 'VSIZ' (500) $"0002 0280 01E0 0400 0300";
)";

class DialogUtilsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string folder = quorvex_test::TestHome().MakeFolder("dialog-utils");
        resources = OpenCompiledResources(folder, "utils", kResources);
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        dialog = GetNewDialog(500, nullptr, WindowRef(-1));
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        DisposeFunkyDialog(dialog);
        DisposeFieldInfo();
        DisposeDialog(dialog);
    }

    std::string Title(short item)
    {
        ControlRef control = nullptr;
        GetDialogItemAsControl(dialog, item, &control);
        Str255 title;
        GetControlTitle(control, title);
        return std::string(reinterpret_cast<char*>(title + 1), title[0]);
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    DialogRef dialog = nullptr;
};

TEST_F(DialogUtilsTest, TypedFieldsTakeTheirCharactersAndEveryControlCharacter)
{
    struct Case {
        short fieldType;
        const char* accepted;
        const char* refused;
    };
    const Case cases[] = {
        { kFieldAny, "a1.-\xC3", "" },
        { kFieldDigits, "0189", ".-a" },
        { kFieldDecimal, "09.-", "ae+" },
        { kFieldLetters, "azAZ", "09.\xC3" },
        { kFieldInteger, "09-", ".a" },
        { kFieldUnsignedDecimal, "09.", "-a" },
        { 6, "a.-", "" },
    };
    SelectDialogItemText(dialog, kField, 0, 0);
    for (const Case& c : cases) {
        NewFieldInfo();
        SetEditFieldType(dialog, kField, kFieldLetters);
        SetEditFieldType(dialog, kField, c.fieldType); // the last one counts
        for (const char* ch = c.accepted; *ch; ++ch)
            EXPECT_TRUE(PassCharToField(dialog, UInt8(*ch))) << c.fieldType << " " << *ch;
        UInt32 beeps = toolbox::BeepCount();
        for (const char* ch = c.refused; *ch; ++ch)
            EXPECT_FALSE(PassCharToField(dialog, UInt8(*ch))) << c.fieldType << " " << *ch;
        EXPECT_EQ(toolbox::BeepCount() - beeps, std::strlen(c.refused));
        for (UInt8 control : { 8, 9, 13, 28, 31, 127 })
            EXPECT_TRUE(PassCharToField(dialog, control)) << c.fieldType << " " << int(control);
    }
    // Only edit text items take a type.
    NewFieldInfo();
    SetEditFieldType(dialog, kLabel, kFieldDigits);
    SelectDialogItemText(dialog, kField, 0, 0);
    EXPECT_TRUE(PassCharToField(dialog, 'a'));
}

TEST_F(DialogUtilsTest, RadioGroupsComeFromTheTitlesAndUnregisteredButtonsAreAGroupOfTheirOwn)
{
    InitFunkyDialog(dialog);
    EXPECT_EQ(Title(kFirstOfThree), "Red");
    EXPECT_EQ(Title(kSecondOfThree), "Green");
    EXPECT_EQ(Title(kOtherAlone), "Also alone//");
    EXPECT_EQ(GetItemValue(dialog, kSecondOfThree), 1);
    EXPECT_EQ(GetSelectedButtonInGroup(dialog, 3), kSecondOfThree);

    ProcessRadioButtonGroupClick(dialog, kFirstOfThree);
    EXPECT_EQ(GetItemValue(dialog, kFirstOfThree), 1);
    EXPECT_EQ(GetItemValue(dialog, kSecondOfThree), 0);
    EXPECT_EQ(GetSelectedButtonInGroup(dialog, 3), kFirstOfThree);

    // An unregistered button leaves group 3 alone, and turns the other unregistered one off.
    ProcessRadioButtonGroupClick(dialog, kAlone);
    ProcessRadioButtonGroupClick(dialog, kOtherAlone);
    EXPECT_EQ(GetItemValue(dialog, kAlone), 0);
    EXPECT_EQ(GetItemValue(dialog, kOtherAlone), 1);
    EXPECT_EQ(GetItemValue(dialog, kFirstOfThree), 1);

    unsigned char title[] = "\x0A"
                            "Blue//12*x";
    short group = 0;
    unsigned char on = false;
    EXPECT_TRUE(ParseRadioButtonTitle(title, &group, &on));
    EXPECT_EQ(group, 12);
    EXPECT_TRUE(on);
    EXPECT_EQ(title[0], 4);
}

TEST_F(DialogUtilsTest, NumberFieldsReadTheirLeadingNumberAndShowInfinityForNoValue)
{
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[]
        = { { "", 0.0f }, { "2.5 mm", 2.5f }, { "-3e2x", -300.0f }, { ".5", 0.5f }, { "x1", 0.0f }, { "7.", 7.0f } };
    for (const Case& c : cases) {
        BetterSetIText(dialog, kField, CBetterString(c.text));
        EXPECT_FLOAT_EQ(GetFPItem(dialog, kField), c.value) << c.text;
    }
    SetFPItem(dialog, kField, 3.14159f, 2);
    EXPECT_FLOAT_EQ(GetFPItem(dialog, kField), 3.14f);
    UInt32 beeps = toolbox::BeepCount();
    SetFPItem(dialog, kField, INFINITY, 2);
    EXPECT_EQ(toolbox::BeepCount(), beeps + 1);
    EXPECT_TRUE(std::isnan(GetFPItem(dialog, kField)));
}

TEST_F(DialogUtilsTest, ItemValuesOfControlsTextsAndOtherItems)
{
    EXPECT_EQ(GetItemValue(dialog, kLabel), 42);
    SetItemValue(dialog, kField, -17);
    EXPECT_EQ(GetItemValue(dialog, kField), -17);
    HandleCheckBoxes(dialog, kCheck);
    EXPECT_EQ(GetItemValue(dialog, kCheck), 1);
    HandleCheckBoxes(dialog, kCheck);
    EXPECT_EQ(GetItemValue(dialog, kCheck), 0);
    EXPECT_EQ(DisableDialogControl(dialog, kCheck), noErr);
    EXPECT_NE(DisableDialogControl(dialog, kField), noErr);
}

TEST_F(DialogUtilsTest, VSizeEntriesCountFromOne)
{
    short h = -1, v = -1;
    GetIndVSize(500, 2, &h, &v);
    EXPECT_EQ(h, 1024);
    EXPECT_EQ(v, 768);
    GetIndVSize(500, 3, &h, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    h = v = 5;
    GetIndVSize(501, 1, &h, &v);
    EXPECT_EQ(h, 5);
}

} // namespace
