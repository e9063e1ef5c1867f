// The number encodings of the Zeiss command language and of the shared hexadecimal class, and the focus drive's
// slow-move speed code.
#include "CZeissCommand.h"
#include "CZeissFDrive.h"
#include "shared/serial/CHexidecimal.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <string>

using quorvex_test::FailureOf;

TEST(Hexidecimal, GivesAtLeastTwoUpperCaseDigitsAndFillsToItsWidth)
{
    const struct {
        long value;
        const char* text;
    } cases[] = { { 0, "00" }, { 10, "0A" }, { 202, "CA" }, { 255, "FF" }, { 256, "100" }, { 271, "10F" },
        { 272, "110" }, { 4351, "10FF" }, { 65536, "10000" }, { -5, "00" } };
    for (const auto& c : cases) {
        CHexidecimal hex(c.value);
        EXPECT_EQ(hex.text, c.text) << c.value;
        EXPECT_EQ(hex.value, c.value) << "a negative value is kept";
    }
    // The width acts in GetAsString: 0 has the text "00", the least of two digits, and is filled
    // to "000000" there.
    CHexidecimal zero(0L);
    zero.width = 6;
    EXPECT_EQ(zero.GetAsString(), "000000");
    CHexidecimal wide(0xA3L);
    wide.width = 6;
    EXPECT_EQ(wide.GetAsString(), "0000A3");
    wide = 4660L;
    EXPECT_EQ(wide.width, 6) << "assigning a number keeps the width";
    wide.width = 2;
    EXPECT_EQ(wide.GetAsString(), "1234") << "a longer text is never cut";
    CHexidecimal copy;
    copy = wide;
    EXPECT_EQ(copy.width, 2);
    EXPECT_EQ(copy.text, "1234");
}

TEST(Hexidecimal, ReadsDigitsOfEitherCaseAndOthersAsZero)
{
    // A character that is no digit still takes its place as a 0, so "1x" is 1 * 16 + 0 = 16 and
    // the x of "0x1A" adds nothing. Eight Fs fill 32 bits and read as -1.
    const struct {
        const char* text;
        long value;
    } cases[] = { { "1a", 26 }, { "0x1A", 26 }, { "", 0 }, { "FFFFFFFF", -1 }, { "1x", 16 }, { "10F", 271 } };
    for (const auto& c : cases)
        EXPECT_EQ(CHexidecimal(CBetterString(c.text)).value, c.value) << c.text;
    EXPECT_TRUE(CHexidecimal::IsHexText("09afAF"));
    EXPECT_FALSE(CHexidecimal::IsHexText("0x1A"));
}

TEST(ZeissCommand, WritesSixHexDigitsOfTheLow24Bits)
{
    // Higher bits are dropped, so 0x1234567 loses its leading 1, and -2 comes out in two's
    // complement as FFFFFE.
    const struct {
        long value;
        int digits;
        const char* text;
    } cases[] = { { -2, 6, "FFFFFE" }, { -1, 6, "FFFFFF" }, { 0x1234567, 6, "234567" }, { 99, 4, "0063" } };
    for (const auto& c : cases) {
        CBetterString text("FPZT");
        CZeissCommand::AddHexValue(c.value, text, c.digits);
        EXPECT_EQ(text, (std::string("FPZT") + c.text).c_str()) << c.value;
    }
}

TEST(ZeissCommand, ReadsRepliesAfterTheirPrefixAndRefusesMalformedOnes)
{
    CZeissCommand command;
    // Puts a reply into the command as if the stand had sent it and returns the command, so that a
    // getter can be chained to it.
    const auto reply = [&](const char* text) -> CZeissCommand& {
        command.GetReplyString() = text;
        return command;
    };
    CBetterString rest;
    reply("PH15").GetResultString(rest);
    EXPECT_EQ(rest, "15");
    EXPECT_EQ(reply("PH 1 5x").GetResult(), 15) << "blanks go, the text after the number is ignored";
    // The six digits are read as a signed 24-bit number: FFFFFE is -2, and 7FFFFF is the greatest
    // value, 8388607.
    EXPECT_EQ(reply("PFFFFFFE").GetHexResult(), -2);
    EXPECT_EQ(reply("PF7FFFFF").GetHexResult(), 8388607);
    EXPECT_EQ(reply("PF12 34").GetHexResult(), 4660);
    // A bad digit is refused here with 12504, where CHexidecimal above counts it as 0.
    for (const char* bad : { "PF0x1A", "PF12G4", "PF", "P" })
        EXPECT_EQ(FailureOf([&] { reply(bad).GetHexResult(); }), 12504) << bad;
    for (const char* bad : { "PHx1", "PH", "PH-" })
        EXPECT_EQ(FailureOf([&] { reply(bad).GetResult(); }), 12504) << bad;
}

TEST(ZeissFocus, SlowMoveSpeedFollowsTheDrivesTable)
{
    // The code falls as d grows and is held at both ends: 0.05 gives the same 2018 as 0.1, and
    // 5000 the same 1 as 4000.
    const struct {
        double d;
        long n;
    } cases[] = { { 0.1, 2018 }, { 0.05, 2018 }, { 2.5, 99 }, { 100, 21 }, { 1000, 16 }, { 4000, 1 }, { 5000, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ(CZeissFDrive::SlowMoveSpeed(c.d), c.n) << c.d;
}
