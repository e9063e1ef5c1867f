// Typed fields: which keys each field type lets in, the length limit, values written with their decimals and
// read back, validation pulling a value to its limits or reporting it, the change broadcasts; and password fields
// that show bullets over their real text.

#include "TableFixture.h"
#include "controls/CPasswordText.h"
#include "controls/CValidatedText.h"
#include "toolbox/ui/Scrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using tabletest::ChangeRecorder;

constexpr long kCutCmd = 18;
constexpr long kCopyCmd = 19;
constexpr long kPasteCmd = 20;
constexpr long kClearCmd = 21;

// Makes fields with chosen type, limits and decimals and has one recorder listen to them all. Its
// counts add up over a test, so a test that counts changes uses a single field.
class ValidatedTextTest : public tabletest::TableFixture {
protected:
    CValidatedText* MakeField(short type, double minimum, double maximum, short decimals, long maxLength = 255)
    {
        auto* field = new CValidatedText(window, window, 120, 16, 10, 10, sizFIXEDSTICKY, sizFIXEDSTICKY, -1, false,
            false, maxLength, minimum, maximum, 0, false, decimals, type);
        field->AddDependent(&changes);
        return field;
    }
    static std::string Text(CValidatedText* field)
    {
        Str255 text;
        field->GetTextString(text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    static void Put(CValidatedText* field, const char* text)
    {
        // Sets the text directly, past the key filter, so tests can store text that could not be
        // typed. The caret goes to the end so that the next key appends.
        field->SetTextPtr(text, long(std::strlen(text)));
        field->SetSelection(long(std::strlen(text)), long(std::strlen(text)), false);
    }
    // The beeps the key gave.
    static UInt32 Type(CValidatedText* field, char c)
    {
        // The beep count is a running total; only the difference belongs to this key.
        UInt32 before = toolbox::BeepCount();
        field->TypeChar(c, 0, nullptr);
        return toolbox::BeepCount() - before;
    }

    ChangeRecorder changes;
};

TEST_F(ValidatedTextTest, EachFieldTypeLetsInItsOwnCharactersAndTheEditingKeys)
{
    struct Case {
        short type;
        const char* accepted;
        const char* refused;
    };
    const Case cases[] = {
        { 0, "aeZ09.-+", "!/ ," },
        { 1, "09", "-+.eaZ" },
        { 2, "09.-+eE", "axZ," },
        { 3, "azAZ", "09.-" },
        { 4, "09-+", ".eE" },
        { 5, "09.eE", "-+a" },
        { 6, "a!.\xA5 ", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CValidatedText* field = MakeField(c.type, 0, 0, -1);
        // The cast to UInt8 keeps a character such as 0xA5 from turning negative where char is
        // signed.
        for (const char* p = c.accepted; *p; ++p)
            EXPECT_TRUE(field->IsAllowed(UInt8(*p))) << *p;
        for (const char* p = c.refused; *p; ++p)
            EXPECT_FALSE(field->IsAllowed(UInt8(*p))) << *p;
        // Codes below 32 carry the editing keys, such as backspace at 8, so each field type has to
        // let them through.
        for (UInt8 control = 0; control < 32; ++control)
            EXPECT_TRUE(field->IsAllowed(control));
        delete field;
    }
}

TEST_F(ValidatedTextTest, ARefusedKeyBeepsAndChangesNothingWhileAnAcceptedOneIsTypedAndAnnounced)
{
    CValidatedText* field = MakeField(1, 0, 100, -1);
    Put(field, "12");
    EXPECT_EQ(Type(field, '-'), 1u);
    EXPECT_EQ(Text(field), "12");
    // Put has set the text by now, and the count is still 0: neither text set from code nor a
    // refused key is announced.
    EXPECT_EQ(changes.Count(kValidatedTextChanged), 0);
    EXPECT_EQ(Type(field, '3'), 0u);
    EXPECT_EQ(Text(field), "123");
    EXPECT_EQ(changes.Count(kValidatedTextChanged), 1);
}

TEST_F(ValidatedTextTest, AFullFieldBeepsAtAFurtherCharacterUnlessItReplacesTheSelection)
{
    CValidatedText* field = MakeField(1, 0, 0, -1, 4);
    Put(field, "1234");
    EXPECT_EQ(Type(field, '5'), 1u);
    EXPECT_EQ(Text(field), "1234");
    EXPECT_EQ(Type(field, char(8)), 0u); // the editing keys still work
    EXPECT_EQ(Text(field), "123");
    Put(field, "1234");
    // The selection covers "23". Typing 9 over it turns "1234" into "194", which stays within the
    // limit of 4 although the field was full before the key.
    field->SetSelection(1, 3, false);
    EXPECT_EQ(Type(field, '9'), 0u);
    EXPECT_EQ(Text(field), "194");
}

TEST_F(ValidatedTextTest, ValuesAreWrittenWithTheirDecimalsAndReadBack)
{
    struct Case {
        short decimals;
        double value;
        const char* shown;
    };
    // Decimals of -1 write the digits the value needs, 0 rounds 2.7 to "3", and 3 pads -1.5 to
    // "-1.500".
    const Case cases[] = { { 2, 3.14159, "3.14" }, { -1, 3.14159, "3.14159" }, { 0, 2.7, "3" }, { 3, -1.5, "-1.500" } };
    for (const Case& c : cases) {
        CValidatedText* field = MakeField(2, 0, 0, c.decimals);
        field->SetFPValue(c.value);
        EXPECT_EQ(Text(field), c.shown) << c.decimals;
        // The value is read from the text, not remembered: 3.14159 shown with two decimals comes
        // back as 3.14.
        EXPECT_DOUBLE_EQ(field->GetFPValue(), std::stod(c.shown));
        delete field;
    }
    CValidatedText* field = MakeField(2, 0, 0, 2);
    Put(field, "abc");
    // Text without a number reads as NaN, which callers have to test for with isnan, since NaN
    // compares unequal even to itself.
    EXPECT_TRUE(std::isnan(field->GetFPValue()));
}

TEST_F(ValidatedTextTest, SettingTheValueAlreadyShownLeavesTheTextAndItsSelectionAlone)
{
    CValidatedText* field = MakeField(2, 0, 0, 2);
    field->SetFPValue(3.14159);
    field->SetSelection(1, 3, false);
    // With two decimals 3.141 is written "3.14", just what the field shows. Rewriting it would
    // lose the user's selection, so the comparison has to be made on the written form.
    field->SetFPValue(3.141);
    long start = 0;
    long end = 0;
    field->GetSelection(&start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(changes.Count(kValidatedTextChanged), 0);
}

TEST_F(ValidatedTextTest, AnInvalidValueIsPulledToTheNearerLimitSelectedWithABeep)
{
    struct Case {
        short type;
        double minimum;
        double maximum;
        const char* text;
        bool valid;
        const char* after;
    };
    // Each row gives the field type, the limits, the text put in, the verdict and the text left
    // afterwards. Valid text stays exactly as it was.
    const Case cases[] = {
        { 2, 0, 10, "12.5", false, "10" },
        { 2, 0, 10, "abc", false, "0" }, // pasted text holds no number: the minimum
        { 2, 0, 10, "-3", false, "0" },
        { 2, 0, 10, "7.5", true, "7.5" },
        { 2, 5, 5, "123456", true, "123456" }, // equal limits: any number
        { 2, 5, 5, "", false, "5" }, // but not an empty field
        { 0, 0, 10, "99", true, "99" }, // type 0 is never held to its limits
        { 6, 0, 10, "99", true, "99" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " type " + std::to_string(c.type));
        CValidatedText* field = MakeField(c.type, c.minimum, c.maximum, -1);
        Put(field, c.text);
        // Taken after the text is put in, so that only beeps from Validate are counted.
        UInt32 beeps = toolbox::BeepCount();
        EXPECT_EQ(field->Validate(), c.valid);
        EXPECT_EQ(Text(field), c.after);
        EXPECT_EQ(toolbox::BeepCount() - beeps, c.valid ? 0u : 1u);
        if (!c.valid) {
            // Starting from -1, a selection that was never filled in cannot pass for one that
            // begins at 0.
            long start = -1;
            long end = -1;
            field->GetSelection(&start, &end);
            EXPECT_EQ(start, 0);
            // The whole replacement is selected, so the next key typed overwrites it.
            EXPECT_EQ(end, long(std::strlen(c.after)));
        }
        delete field;
    }
}

TEST_F(ValidatedTextTest, ADisabledFieldIsValid)
{
    CValidatedText* field = MakeField(2, 0, 10, -1);
    // 50 is above the maximum of 10, so an enabled field of this type would be pulled to "10".
    Put(field, "50");
    field->Disable();
    EXPECT_TRUE(field->Validate());
    EXPECT_EQ(Text(field), "50");
}

TEST_F(ValidatedTextTest, CutPasteAndClearAreAnnouncedButCopyIsNot)
{
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    // Fetched after clearing, because clearing the scrap makes earlier references to it invalid.
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, 'TEXT', 0, 2, "xy");
    CValidatedText* field = MakeField(6, 0, 0, -1);
    Put(field, "hello");
    field->SetSelection(0, 2, false);
    field->DoCommand(kCopyCmd);
    EXPECT_EQ(changes.Count(kValidatedTextChanged), 0);
    // Cut takes "he" out of "hello", paste puts "xy" in its place, and clear then finds nothing
    // selected. It is announced all the same, hence three changes.
    for (long command : { kCutCmd, kPasteCmd, kClearCmd })
        field->DoCommand(command);
    EXPECT_EQ(changes.Count(kValidatedTextChanged), 3);
    EXPECT_EQ(Text(field), "xyllo");
    // The scrap outlives the field and is shared with other tests, so it is left empty.
    ClearCurrentScrap();
}

TEST_F(ValidatedTextTest, TheIntegerLimitsFollowTheDecimalOnesCutTowardZero)
{
    CValidatedText* field = MakeField(2, -2.7, 9.9, -1);
    // Cut toward zero, not rounded down: -2.7 gives -2 rather than -3.
    EXPECT_EQ(field->GetMinimum(), -2);
    EXPECT_EQ(field->GetMaximum(), 9);
    // Values beyond 32 bits stop at the end of the integer range. The reversed limits try both
    // ends in one call and are not put in order.
    field->SetFPRange(1e12, -1e12);
    EXPECT_EQ(field->GetMinimum(), INT32_MAX);
    EXPECT_EQ(field->GetMaximum(), INT32_MIN);
}

class PasswordTextTest : public tabletest::TableFixture { };

// The field of a password and a plain dialog field showing bullets draw the same pixels.
TEST_F(PasswordTextTest, APasswordShowsOneBulletPerCharacterAndKeepsItsText)
{
    // Both fields have the same size and left edge and lie 30 pixels apart vertically, so they can
    // be compared pixel by pixel without overlapping.
    auto* password = new CPasswordText(window, window, 120, 16, 10, 10, sizFIXEDSTICKY, sizFIXEDSTICKY, -1, false);
    auto* bullets = new CDialogText(window, window, 120, 16, 10, 40, sizFIXEDSTICKY, sizFIXEDSTICKY, -1, false, false,
        CDialogText::kUnlimitedLength, true);
    password->SetTextPtr("abc", 3);
    bullets->SetTextPtr("\xA5\xA5\xA5", 3);
    Redraw();
    int inked = 0;
    for (short v = 0; v < 16; ++v) {
        for (short h = 0; h < 120; ++h) {
            EXPECT_EQ(Pixel(short(10 + h), short(10 + v)), Pixel(short(10 + h), short(40 + v))) << h << "," << v;
            // Counts pixels that differ from a background point outside both fields. Without it
            // two blank fields would agree and pass.
            inked += Pixel(short(10 + h), short(10 + v)) != Pixel(5, 5);
        }
    }
    EXPECT_GT(inked, 0);
    Str255 text;
    password->GetTextString(text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "abc");

    LongPt start;
    LongPt end;
    LongPt bulletEnd;
    // Character positions have to follow the bullets drawn, not the hidden letters, or the caret
    // would stand in the wrong place. The fields share their left edge, so the horizontal values
    // compare directly.
    password->GetCharPoint(0, &start);
    password->GetCharPoint(3, &end);
    bullets->GetCharPoint(3, &bulletEnd);
    EXPECT_GT(end.h - start.h, 0);
    EXPECT_EQ(end.h, bulletEnd.h);
}

} // namespace
