// The delayed-response field: one 'VTxC' a set time after the last accepted keystroke, on the virtual clock.

#include "CSmartValidatedText.h"

#include "TableFixture.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Timer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using tabletest::ChangeRecorder;

// A dependent that fails while it handles the broadcast.
class FailingDependent : public CCollaborator {
public:
    // The count goes up before the failure is raised, so heard still tells how many broadcasts
    // arrived although the handler never ends normally.
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason == kValidatedTextChanged) {
            ++heard;
            Failure(paramErr, 0);
        }
    }
    int heard = 0;
};

// Each test runs with the virtual clock on, so time passes only when Wait moves it and the delays
// can be checked to the millisecond.
class SmartValidatedTextTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        toolbox::UseVirtualClock(true);
    }
    void TearDown() override
    {
        toolbox::UseVirtualClock(false);
        TableFixture::TearDown();
    }
    // The recorder is attached before the field is handed over, so Heard counts its broadcasts
    // from the first key. The test that asks for a field must delete it.
    CSmartValidatedText* MakeField(long maxLength = 255)
    {
        auto* field = new CSmartValidatedText(window, window, 120, 16, 10, 10, sizFIXEDSTICKY, sizFIXEDSTICKY, -1,
            false, false, maxLength, 0, 0, 0, false, -1, 1);
        field->AddDependent(&changes);
        return field;
    }
    // A Str255 holds its length in byte 0 and its characters from byte 1.
    static std::string Text(CSmartValidatedText* field)
    {
        Str255 text;
        field->GetTextString(text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    // The empty selection after the last character makes the next typed key append.
    static void Put(CSmartValidatedText* field, const char* text)
    {
        field->SetTextPtr(text, long(std::strlen(text)));
        field->SetSelection(long(std::strlen(text)), long(std::strlen(text)), false);
    }
    // Moves the clock on and lets the due timers fire, as the event loop does.
    static void Wait(UInt64 milliseconds)
    {
        // The clock counts in microseconds: Wait(40) moves it on by 40000.
        toolbox::AdvanceClock(milliseconds * 1000);
        toolbox::RunDueTimers();
    }
    long Heard() const { return changes.Count(kValidatedTextChanged); }

    ChangeRecorder changes;
};

// The keys fall at 0, 40, 80, 120 and 160 ms, and the loop ends at 200 ms. Each gap is shorter
// than the delay, so each key must put the broadcast off again.
TEST_F(SmartValidatedTextTest, FiveQuickKeysGiveOneBroadcastAQuarterSecondAfterTheLast)
{
    CSmartValidatedText* field = MakeField();
    EXPECT_EQ(field->GetTimerDelay(), 250u);
    Put(field, "");
    for (char c : std::string("12345")) {
        field->TypeChar(c, 0, nullptr);
        Wait(40);
    }
    EXPECT_EQ(Text(field), "12345");
    EXPECT_EQ(Heard(), 0);
    // This brings the clock to 409 ms, 249 ms after the last key; the next millisecond completes
    // the delay.
    Wait(249 - 40);
    EXPECT_EQ(Heard(), 0);
    Wait(1);
    EXPECT_EQ(Heard(), 1);
    EXPECT_FALSE(field->HasPendingTimer());
    // The timer fires once for a burst of keys and does not repeat.
    Wait(1000);
    EXPECT_EQ(Heard(), 1);
    delete field;
}

TEST_F(SmartValidatedTextTest, RefusedKeysNeitherTypeNorRestartTheTimer)
{
    CSmartValidatedText* field = MakeField(4);
    Put(field, "123");
    field->TypeChar('x', 0, nullptr); // not a digit
    EXPECT_EQ(Text(field), "123");
    EXPECT_FALSE(field->HasPendingTimer());
    field->TypeChar('4', 0, nullptr);
    Wait(200);
    // Had this refused key restarted the timer, the broadcast would be due at 450 ms and not at
    // 250 ms.
    field->TypeChar('5', 0, nullptr); // the field is full
    EXPECT_EQ(Text(field), "1234");
    Wait(50);
    EXPECT_EQ(Heard(), 1); // 250 ms after the '4'
    // A full field takes a key that replaces its selection, and the editing keys.
    field->SetSelection(1, 3, false);
    field->TypeChar('9', 0, nullptr);
    EXPECT_EQ(Text(field), "194");
    EXPECT_TRUE(field->HasPendingTimer());
    Put(field, "1234");
    field->TypeChar(char(8), 0, nullptr);
    EXPECT_EQ(Text(field), "123");
    // The '9' and the backspace came with no time between them, so they share one broadcast and
    // the total is two.
    Wait(250);
    EXPECT_EQ(Heard(), 2);
    delete field;
}

TEST_F(SmartValidatedTextTest, ADelayOfNothingAnswersAtTheNextTurnOfTheLoop)
{
    CSmartValidatedText* field = MakeField();
    field->SetTimerDelay(0);
    Put(field, "");
    field->TypeChar('7', 0, nullptr);
    // Even with no delay the broadcast does not come from within TypeChar; it waits for the timers
    // to be run, though the clock has not moved.
    EXPECT_EQ(Heard(), 0);
    toolbox::RunDueTimers();
    EXPECT_EQ(Heard(), 1);
    delete field;
}

TEST_F(SmartValidatedTextTest, AFailingDependentDoesNotStopTheField)
{
    CSmartValidatedText* field = MakeField();
    FailingDependent failing;
    field->AddDependent(&failing);
    field->TypeChar('1', 0, nullptr);
    Wait(250);
    // The failure must be contained below Wait for the test to get here, and the field must be
    // able to start its timer again afterwards.
    EXPECT_EQ(failing.heard, 1);
    EXPECT_FALSE(field->HasPendingTimer());
    field->TypeChar('2', 0, nullptr);
    EXPECT_TRUE(field->HasPendingTimer());
    Wait(250);
    EXPECT_EQ(failing.heard, 2);
    field->RemoveDependent(&failing);
    delete field;
}

TEST_F(SmartValidatedTextTest, AFieldThatGoesTakesItsTimerWithoutABroadcast)
{
    CSmartValidatedText* field = MakeField();
    field->TypeChar('1', 0, nullptr);
    delete field;
    // A timer left behind would come due here and call a field that has been deleted.
    Wait(500);
    EXPECT_EQ(Heard(), 0);
}

} // namespace
