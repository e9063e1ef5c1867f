// The Leica CTR command language without a stand: the reply check's table of the stand's error numbers, the
// result of a reply, and the focus drive's conversions.
#include "CLeicaCTRCommand.h"
#include "CLeicaCTRHardware.h"
#include "LeicaLine.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

using quorvex_test::FailureOf;

namespace {

class LeicaProtocolTest : public ::testing::Test {
protected:
    // The expected errors are gRB plus a small number, so the base is set to 23400 for each test
    // and put back to 0 afterwards, as it is a global that later tests would see.
    void SetUp() override { gRB = 23400; }
    void TearDown() override { gRB = 0; }
};

} // namespace

TEST_F(LeicaProtocolTest, TheReplyCheckTakesTheEchoAndTheStandsErrorsAndRefusesEverythingElse)
{
    // A reply must carry the command's unit, its first two digits, and then either echo the
    // command's number or have last three digits that the table knows. For unit 71, 71150 gives
    // gRB + 6, 71250 gives gRB + 5 and 71999 gives gRB + 0, while 71450 falls in a gap and is a
    // bad reply.
    const struct {
        const char* command;
        const char* reply;
        long error;
    } cases[] = {
        { "78022 3\r", "78022", 0 },
        { "78022 3\r", "78301", 0 }, // a unit-78 command's 300-399 is no error
        { "71022 10\r", "71301", 23404 },
        { "71023\r", "71023 1234", 0 },
        { "71023\r", "71150", 23406 },
        { "71023\r", "71250", 23405 },
        { "71023\r", "71950", 23403 },
        { "71023\r", "71997", 23402 },
        { "71023\r", "71998", 23401 },
        { "71023\r", "71999", 23400 },
        { "78022 3\r", "78050", kErrSerialBadReply }, // outside the table: another command's reply
        { "71023\r", "71450", kErrSerialBadReply },
        { "71023\r", "78023 4", kErrSerialBadReply },
        { "71023\r", "7102", kErrSerialBadReply },
        { "71023\r", "", kErrSerialBadReply },
        { "71023\r", "#\x7f~?\x13", kErrSerialBadReply },
        { "71023\r", "71 12", kErrSerialBadReply },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLeicaCTRCommand::ReplyError(c.command, c.reply, true), c.error) << c.command << " / " << c.reply;
    // The same pair gives 0 in the table above; only the last argument differs.
    EXPECT_EQ(CLeicaCTRCommand::ReplyError("78022 3\r", "78301", false), 23404) << "the two-axis form has no exception";
}

TEST_F(LeicaProtocolTest, TheResultIsTheReplyLessItsNumberAndItsFirstWord)
{
    CLeicaCTRCommand command;
    // One command serves all the cases: each call overwrites the reply and hands the same object
    // back.
    const auto reply = [&](const char* text) -> CLeicaCTRCommand& {
        command.GetReplyString() = text;
        return command;
    };
    CBetterString result;
    // The blank after the number is dropped along with the one before it.
    reply("71023 1234 ").GetResultString(result);
    EXPECT_EQ(result, "1234");
    EXPECT_EQ(reply("71023 1234").GetResult(), 1234);
    EXPECT_EQ(reply("77033 0 1").GetResult(), 0);
    // Reading stops at the comma, so the fraction is cut off and not rounded.
    EXPECT_EQ(reply("71023 -12,5").GetResult(), -12);
    // No result, letters, a reply shorter than a command number and a lone mark all fail, so none
    // of them passes for a 0.
    for (const char* bad : { "71023", "71023 abc", "710", "71023 ;" })
        EXPECT_EQ(FailureOf([&] { reply(bad).GetResult(); }), kErrSerialBadReply) << bad;
    // Words are counted from 1.
    EXPECT_EQ(CLeicaCTRCommand::Word("0 1", 2), "1");
}

TEST_F(LeicaProtocolTest, CommandsAreTheirNumberAndParametersEachAfterABlank)
{
    // A command without parameters has no blank before its carriage return.
    EXPECT_EQ(leica::CommandText(70023), "70023\r");
    EXPECT_EQ(leica::CommandText(70022, { 576, 0 }), "70022 576 0\r");
    EXPECT_EQ(leica::CommandText(71024, { -65 }), "71024 -65\r");
}
