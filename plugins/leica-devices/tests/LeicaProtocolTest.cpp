// The older Leica command language: reply checks and their error numbers, the focus speed and settle codes, the
// lamp table as a fixture written by Python's struct, and the jitter of the filter devices' polls.
#include "CLeicaCommand.h"
#include "CLeicaFDrive.h"
#include "CLeicaFilterDevice.h"
#include "CLeicaHardware.h"
#include "CLeicaMicroscope.h"
#include "LeicaLine.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/RandomNumbers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using quorvex_test::FailureOf;

TEST(LeicaCommand, WritesTheParameterRightAfterTheNumber)
{
    EXPECT_EQ(leica::Command(63002, 3), "630023");
    EXPECT_EQ(leica::Command(60004, -12), "60004-12");
    EXPECT_EQ(leica::Command(50013), "50013");
}

TEST(LeicaCommand, AcceptsItsOwnNumberAndRaisesTheStandsErrors)
{
    // FailureOf gives 0 when nothing is raised. The reply 63002 passes for the sent 630023, so the
    // parameter is not expected back.
    const CBetterString sent("630023\r");
    EXPECT_EQ(FailureOf([&] { CLeicaCommand::CheckReply(sent, CBetterString("63002")); }), 0);
    // The first eight replies start with 00 and carry an error of the stand, which is translated
    // by its value: 00150 becomes -50, 00450 stays 450, and others land on numbers from gRB up.
    // The last four are a reply too short, an empty one, one with a letter among its digits and
    // one with another command's number; all four raise 12504.
    const struct {
        const char* reply;
        int error;
    } cases[] = { { "00998", gRB + 1 }, { "00150", -50 }, { "00450", 450 }, { "00999", gRB }, { "00997", gRB + 2 },
        { "00950", gRB + 3 }, { "00301", gRB + 4 }, { "00250", gRB + 5 }, { "630", 12504 }, { "", 12504 },
        { "00x9z", 12504 }, { "12000", 12504 } };
    for (const auto& c : cases)
        EXPECT_EQ(FailureOf([&] { CLeicaCommand::CheckReply(sent, CBetterString(c.reply)); }), c.error) << c.reply;
}

TEST(LeicaCommand, ReadsTheResultAfterTheFiveDigitsAndRefusesAnyOther)
{
    CLeicaCommand command;
    // The reply is put straight into the command, so no line or queue is needed.
    command.GetReplyString() = "60010 -12 34";
    CBetterString rest;
    command.GetResultString(rest);
    EXPECT_EQ(rest, " -12 34") << "blanks kept";
    EXPECT_EQ(command.GetResult(), -1234) << "white space removed";
    // In turn: nothing after the five digits, a letter after a digit, letters only, and fewer than
    // five digits.
    for (const char* reply : { "60010", "600101x", "60010abc", "6001" }) {
        command.GetReplyString() = reply;
        EXPECT_EQ(FailureOf([&] { command.GetResult(); }), 12504) << reply;
    }
}

TEST(LeicaFocus, MapsTheSpeedOntoTheStandsScaleWithItsSign)
{
    // The expected values fit a scale running from 50 to 11750 with the fraction cut off: for
    // 5900, (5900 - 50) * 255 / 11700 is 127.5, giving 127. Speeds beyond the top stay at 255, and
    // -60 is so close to the lower end that it gives 0.
    const struct {
        long velocity;
        long value;
    } cases[] = { { 12000, 255 }, { -60, 0 }, { 50, 0 }, { 11750, 255 }, { -11750, -255 }, { 5900, 127 } };
    for (const auto& c : cases)
        EXPECT_EQ(CLeicaFDrive::SpeedValue(c.velocity), c.value) << c.velocity;
    // 500 and 1000 convert at 60 ticks per 1000; a negative argument still gives a positive wait.
    EXPECT_EQ(CLeicaFDrive::SettleTicks(500), 30);
    EXPECT_EQ(CLeicaFDrive::SettleTicks(-50), 5);
    EXPECT_EQ(CLeicaFDrive::SettleTicks(1000), 60);
}

namespace {

// The bundle's lamp table layout as Python's struct writes it: eight bytes, then 256 big-endian floats.
std::vector<UInt8> LampFixture(const std::string& entries, int count = 256)
{
    const std::string path = quorvex_test::TestHome().MakeFolder("lamp") + "/LLMP";
    // The > sign makes struct write big-endian without padding, so the h, i and h of the head take
    // exactly 2 + 4 + 2 = 8 bytes.
    quorvex_test::CommandOutput(
        "python3 -c \"import struct,sys; open(sys.argv[1],'wb').write(struct.pack('>hih', 1, 2, 3)"
        " + b''.join(struct.pack('>f', "
        + entries + ") for n in range(" + std::to_string(count) + ")))\" '" + path + "'");
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace

TEST(LeicaLamp, TheTableGivesTheVoltsOfEachValueAndTheValueOfAVoltage)
{
    // The volts rise evenly from 0.5 to 10.7, so 0.4 lies below the first entry and 99 above the
    // last. The size is 8 + 256 * 4 = 1032 bytes.
    const std::vector<UInt8> bytes = LampFixture("0.5 + n * 0.04");
    ASSERT_EQ(bytes.size(), 1032u);
    const std::vector<float> table = CLeicaMicroscope::ReadLampTable(bytes.data(), Size(bytes.size()));
    ASSERT_EQ(table.size(), 256u);
    EXPECT_FLOAT_EQ(table[0], 0.5f);
    EXPECT_FLOAT_EQ(table[255], 0.5f + 255 * 0.04f);
    EXPECT_EQ(CLeicaMicroscope::ValueOfVolts(table, 0.0), 0) << "0 V leaves the lamp dark";
    EXPECT_EQ(CLeicaMicroscope::ValueOfVolts(table, 0.4), 0);
    EXPECT_EQ(CLeicaMicroscope::ValueOfVolts(table, table[17]), 17) << "exactly entry n gives n";
    EXPECT_EQ(CLeicaMicroscope::ValueOfVolts(table, 99.0), 255);
    // One float too few and, below, one too many: both give an empty table, not a partial one.
    EXPECT_TRUE(CLeicaMicroscope::ReadLampTable(bytes.data(), Size(bytes.size() - 4)).empty());
    const std::vector<UInt8> longer = LampFixture("n", 257);
    EXPECT_TRUE(CLeicaMicroscope::ReadLampTable(longer.data(), Size(longer.size())).empty()) << "wrong size";
}

TEST(LeicaFilterDevices, PollEvery80To160TicksAsASeededRandomGoes)
{
    // The fixed seed makes each run draw the same gaps, so the checks on the spread below cannot
    // fail by chance.
    SetQDGlobalsRandomSeed(12345);
    std::vector<UInt32> first;
    // Both start outside the expected range, so the first gap replaces them.
    UInt32 lowest = 1000, highest = 0;
    for (int n = 0; n < 2000; ++n) {
        const UInt32 gap = CLeicaFilterDevice::NextPoll(1000) - 1000;
        first.push_back(gap);
        lowest = std::min(lowest, gap);
        highest = std::max(highest, gap);
    }
    EXPECT_GE(lowest, 80u);
    EXPECT_LE(highest, 160u);
    EXPECT_LT(lowest, 90u) << "the whole range is used";
    EXPECT_GT(highest, 150u);
    // Replaying works only if the generator is seeded again right before the same sequence of
    // calls; another draw in between would shift all later gaps.
    SetQDGlobalsRandomSeed(12345);
    for (UInt32 gap : first)
        ASSERT_EQ(CLeicaFilterDevice::NextPoll(1000) - 1000, gap) << "the same seed, the same polls";
}
