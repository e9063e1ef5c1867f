// The AxioImager's CAN29 frames, as built and as read, and its status checker against the AxioImager emulator,
// whose own framer checks every frame the program sends.
#include "CCan29Frame.h"
#include "CCan29Reader.h"
#include "CZeissAxioImagerStatusChecker.h"
#include "MCAN29Command.h"
#include "ZeissStandFixture.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using quorvex_test::FailureOf;
using zeiss_test::Lines;
using zeiss_test::ZeissStandTest;

namespace {

using Bytes = std::vector<UInt8>;

// Moves on three characters a byte, so the text must be pairs of hex digits with exactly one
// character between them: "10 02" is read at 0 and 3. Empty text gives no bytes, and a single
// digit left at the end is passed over.
Bytes Hex(const std::string& text)
{
    Bytes bytes;
    for (size_t at = 0; at + 1 < text.size(); at += 3)
        bytes.push_back(UInt8(std::stoi(text.substr(at, 2), nullptr, 16)));
    return bytes;
}

// The reverse of Hex, in capitals, so that frames can be compared as text and a failed test shows
// them readably.
std::string HexText(const Bytes& bytes)
{
    std::string text;
    for (UInt8 byte : bytes) {
        // Two digits, the blank and the closing zero fill the four characters exactly.
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    // The last blank goes; the check is needed because pop_back on an empty string is undefined.
    if (!text.empty())
        text.pop_back();
    return text;
}

// An event or a bad frame adds a result but no entry, so the two lists can differ in length.
struct Read {
    std::vector<CCan29Reader::TResult> results;
    std::vector<std::string> entries;
};

// What the reader makes of the bytes: every result other than "more", and the entry of every answer.
Read ReadAll(const std::string& hex)
{
    // One reader takes the whole text, so what a broken frame leaves behind in it meets the next
    // frame, as the resynchronising cases need.
    CCan29Reader reader;
    Read read;
    for (UInt8 byte : Hex(hex)) {
        const CCan29Reader::TResult result = reader.Put(byte);
        if (result == CCan29Reader::kMore)
            continue;
        read.results.push_back(result);
        if (result == CCan29Reader::kAnswer)
            read.entries.push_back(HexText(reader.Entry()));
    }
    return read;
}

} // namespace

// A frame opens with 10 02 and closes with 10 03, neither of them stuffed. The length counts what
// follows the class and the byte after it: 05 stands for 99 01 02 00 03. A 10 is put before every
// 10 and 0D behind the addresses, and the length leaves these added bytes out, so the data 10 0D
// goes out as 10 10 10 0D and still counts two.
TEST(Can29FrameTest, BuildsTheStandsFramesStuffingEveryByteAfterTheAddresses)
{
    struct Case {
        const char* what;
        CCan29Frame::Header header;
        // An int and not a byte, so that -1 can mark the short form, which has no device byte.
        int device;
        Bytes data;
        const char* frame;
    } cases[] = {
        { "a waited setting", { 0x19, 0xA1, 1 }, 2, { 0x00, 0x03 }, "10 02 19 11 05 19 A1 99 01 02 00 03 10 03" },
        { "a query without data", { 0x18, 0xA0, 0xFE }, 2, {}, "10 02 19 11 03 18 A0 99 FE 02 10 03" },
        { "the short form", { 0x18, 2, 9 }, -1, {}, "10 02 19 11 02 18 02 99 09 10 03" },
        { "stuffed data", { 0x19, 0xA1, 1 }, 2, { 0x10, 0x0D }, "10 02 19 11 05 19 A1 99 01 02 10 10 10 0D 10 03" },
        { "a stuffed header", { 0x1B, 0xA1, 0x10 }, 0x0D, {}, "10 02 19 11 03 1B A1 99 10 10 10 0D 10 03" },
        { "a stuffed length", { 0x1B, 0xA3, 1 }, 15, Bytes(10, 0x01),
            "10 02 19 11 10 0D 1B A3 99 01 0F 01 01 01 01 01 01 01 01 01 01 10 03" },
    };
    for (const Case& c : cases) {
        Bytes frame;
        if (c.device < 0)
            CCan29Frame::BuildShort(frame, CCan29Frame::kZ1Address, c.header);
        else
            CCan29Frame::BuildLong(
                frame, CCan29Frame::kZ1Address, c.header, UInt8(c.device), c.data.data(), c.data.size());
        EXPECT_EQ(HexText(frame), c.frame) << c.what;
    }
    // With three arguments the command builds the short form, and its frame must equal the one the
    // builder gave above.
    MCAN29Command command;
    command.SetMessage(0x18, 2, 9);
    EXPECT_EQ(HexText(command.GetFrame()), "10 02 19 11 02 18 02 99 09 10 03");
    const UInt8 data[] = { 0x00, 0x03 };
    // Data and size must agree: bytes with a size of 0, or a size without bytes, are refused with
    // 1037 instead of going out as a frame that lacks its data. A null pointer with size 0 is a
    // plain query.
    EXPECT_EQ(FailureOf([&] { command.SetMessage(0x19, 0xA1, 1, 2, data, 0); }), 1037);
    EXPECT_EQ(FailureOf([&] { command.SetMessage(0x19, 0xA1, 1, 2, nullptr, 2); }), 1037);
}

// An entry begins at the length byte, has its stuffing removed and stops before the closing 10 03.
// With length 05 it holds 8 bytes, the length byte and the two behind it being left out of the
// count.
TEST(Can29FrameTest, ReadsAnswersPastNoiseAndEventsAndResynchronisesAfterABadFrame)
{
    using R = CCan29Reader;
    struct Case {
        const char* what;
        const char* bytes;
        std::vector<R::TResult> results;
        std::vector<std::string> entries;
    } cases[] = {
        { "an answer after noise", "41 10 42 10 02 11 19 05 19 A1 99 01 02 00 03 10 03", { R::kAnswer },
            { "05 19 A1 99 01 02 00 03" } },
        { "stuffed data", "10 02 11 19 05 18 A1 99 01 02 10 10 10 0D 10 03", { R::kAnswer },
            { "05 18 A1 99 01 02 10 0D" } },
        { "a stuffed length byte", "10 02 11 1B 10 0D 18 02 99 08 41 42 43 44 45 46 47 48 49 4A 4B 10 03",
            { R::kAnswer }, { "0D 18 02 99 08 41 42 43 44 45 46 47 48 49 4A 4B" } },
        { "address bytes of 0x10 are not stuffed", "10 02 10 10 02 18 02 99 09 10 03", { R::kAnswer },
            { "02 18 02 99 09" } },
        { "an event ahead", "10 02 11 19 05 07 A1 99 01 02 00 02 10 03 10 02 11 19 05 18 A1 99 01 02 00 03 10 03",
            { R::kEvent, R::kAnswer }, { "05 18 A1 99 01 02 00 03" } },
        { "a length too short", "10 02 11 19 04 18 A1 99 01 02 00 03 10 03", { R::kBadFrame }, {} },
        { "a length too long", "10 02 11 19 06 18 A1 99 01 02 00 10 03", { R::kBadFrame }, {} },
        { "an unknown class", "10 02 11 19 02 42 02 99 09 10 03", { R::kBadFrame }, {} },
        { "a stray DLE, then a good frame", "10 02 11 19 05 18 A1 10 41 10 02 11 19 02 18 02 99 09 10 03",
            { R::kBadFrame, R::kAnswer }, { "02 18 02 99 09" } },
        { "a frame cut short by the next", "10 02 11 19 05 18 A1 99 10 02 11 19 02 18 02 99 09 10 03",
            { R::kBadFrame, R::kAnswer }, { "02 18 02 99 09" } },
        { "an empty frame", "10 02 11 19 10 03", { R::kBadFrame }, {} },
    };
    for (const Case& c : cases) {
        // Both lists are compared, since the results alone would not show a wrongly unstuffed
        // entry, nor the entries a bad frame that went unreported.
        const Read read = ReadAll(c.bytes);
        EXPECT_EQ(read.results, c.results) << c.what;
        EXPECT_EQ(read.entries, c.entries) << c.what;
    }
}

namespace {

// StartStand brings the emulator up, tells the module that the serial server is starting and keeps
// the checker this yields. The tests then send their own commands through the checker, so they
// share its line and queue.
class AxioImagerTest : public ZeissStandTest {
protected:
    void StartStand(std::vector<std::string> options = {})
    {
        Start(std::move(options), true, kAxioImagerLine);
        ASSERT_EQ(Send(kSerialMsgServerStarting), 0);
        checker = module->GetAxioImagerChecker();
        ASSERT_NE(checker, nullptr);
    }
    // A query or setting sent through the checker's line, waited for.
    void Exchange(MCAN29Command& command, SInt32 timeout = 30)
    {
        // Synchronous, so the replies are in the command when SendCommand returns and a failure
        // comes out as an exception, which FailureOf turns into its number. The timeout is in
        // ticks, 60 to the second: the default 30 is half a second.
        command.SetType(CSerialCommand::kSynchronous);
        command.SetLogErrors(false);
        command.SetTimeout(timeout);
        checker->SendCommand(&command);
    }
    Lines Frames(const char* prefix)
    {
        Lines frames = Stripped(PeerLines(prefix));
        return frames;
    }

    // Null until StartStand has run.
    CZeissAxioImagerStatusChecker* checker = nullptr;
};

} // namespace

// The Z1 answers at the address tried first, so the second question goes there too; the frames at
// the end show the order of the whole exchange.
TEST_F(AxioImagerTest, AZ1ComesOnlineAtItsAddressWithItsIdentityInTheLog)
{
    StartStand();
    ASSERT_TRUE(checker->IsOnline());
    EXPECT_TRUE(module->AxioImagerOnline());
    EXPECT_EQ(module->GetMicroscopeType(), CZeissHardware::kAxioImagerStand);
    EXPECT_EQ(MCAN29Command::GetStandAddress(), CCan29Frame::kZ1Address);
    // The fourteen digits of the serial number and the two bytes ahead of them make 16, the length
    // that needs stuffing.
    const Lines info = LogLines(CZeissHardware::kLogInfo);
    // The serial number's answer has the length byte 0x10, stuffed.
    EXPECT_NE(std::find(info.begin(), info.end(),
                  "The Zeiss AxioImager AxioImager.Z1 is online: firmware V1.0.2, serial number 33120001234567."),
        info.end());
    StopHost();
    EXPECT_EQ(Frames("bad "), Lines {});
    EXPECT_EQ(Stripped(PeerLines("line ")), Lines { "57600 8N1 none" });
    const Lines sent = Frames("rx ");
    // Stops the test here if frames are lacking, because the lines below index up to 3.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[0], "10 02 19 11 02 18 02 99 09 10 03");
    EXPECT_EQ(sent[1], "10 02 19 11 02 18 02 99 09 10 03");
    EXPECT_EQ(sent[2], "10 02 19 11 02 18 02 99 07 10 03");
    EXPECT_EQ(sent[3], "10 02 19 11 02 18 02 99 08 10 03");
}

// The address is the third byte of a frame: the first question goes to 19 and stays unanswered,
// the second goes to 1B, where the A1 replies. That address is kept for the class as a whole, so
// commands made later use it without being told.
TEST_F(AxioImagerTest, AnA1IsFoundAtTheOtherAddressAndKeptThere)
{
    StartStand({ "--a1" });
    ASSERT_TRUE(checker->IsOnline());
    EXPECT_EQ(MCAN29Command::GetStandAddress(), CCan29Frame::kA1Address);
    const Lines info = LogLines(CZeissHardware::kLogInfo);
    EXPECT_NE(std::find(info.begin(), info.end(),
                  "The Zeiss AxioImager AxioImager.A1 is online: firmware V1.0.2, serial number 33120001234567."),
        info.end());
    StopHost();
    const Lines sent = Frames("rx ");
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "10 02 19 11 02 18 02 99 09 10 03");
    EXPECT_EQ(sent[1], "10 02 1B 11 02 18 02 99 09 10 03");
    EXPECT_EQ(Frames("bad "), Lines {});
}

// The steps share one stand and one line, and their order matters: a failed exchange is followed
// by a good one, which shows that nothing of the failure is left on the line.
TEST_F(AxioImagerTest, ExchangesMatchTheirAnswersPastEventsAndSurviveBadFrames)
{
    StartStand();
    ASSERT_TRUE(checker->IsOnline());
    // Events ahead of the answer are passed over: the answer is entry 0.
    Cue("set events 2");
    MCAN29Command query;
    query.SetMessage(MCAN29Command::kQuery, 0xA1, 1, 2, nullptr, 0);
    Exchange(query);
    // Two events came ahead, yet the command holds a single entry, so they were not kept as
    // replies.
    ASSERT_EQ(query.GetReplyCount(), 1u);
    EXPECT_EQ(HexText(query.GetReply(0)), "05 18 A1 99 01 02 00 01");
    // The length 5 and the three bytes it leaves out.
    EXPECT_EQ(query.GetReplySize(), 8);

    // A probe during a move still counts as an answer.
    checker->CheckOnline(CSerialCommand::kSynchronous);
    EXPECT_TRUE(checker->IsOnline());
    EXPECT_EQ(checker->GetFailures(), 0);

    // Noise in the answer fails at once with a bad reply; the line serves the next exchange.
    Cue("reply \\x10\\x02\\x11\\x19\\x05\\x18\\xA1\\x10\\x41\\x10\\x03");
    // In the cued frame 10 is followed by 41, which is neither a stuffed byte nor the end of a
    // frame, so the reader gives it up there.
    MCAN29Command noisy;
    noisy.SetMessage(MCAN29Command::kQuery, 0xA1, 1, 2, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { Exchange(noisy, 600); }), kErrSerialBadReply);
    MCAN29Command after;
    // Asks for number 5 where the failed query asked for 1, so the 05 in the entry proves that the
    // answer belongs to this query and is no remnant of the one before.
    after.SetMessage(MCAN29Command::kQuery, 0xA1, 5, 2, nullptr, 0);
    Exchange(after);
    EXPECT_EQ(HexText(after.GetReply(0)), "05 18 A1 99 05 02 00 06");

    // An answer that is begun but never ends is a bad reply when the time is up; silence is a time-out.
    Cue("reply \\x10\\x02\\x11\\x19\\x05\\x18\\xA1\\x99");
    MCAN29Command cut;
    cut.SetMessage(MCAN29Command::kQuery, 0xA1, 1, 2, nullptr, 0);
    // The limit of 20 ticks, a third of a second, has to run out here: the bytes received are a
    // sound beginning, and nothing but the missing end makes them a bad reply.
    EXPECT_EQ(FailureOf([&] { Exchange(cut, 20); }), kErrSerialBadReply);
    Cue("silent");
    MCAN29Command unanswered;
    unanswered.SetMessage(MCAN29Command::kQuery, 0xA1, 1, 2, nullptr, 0);
    // Not one byte came, and that alone sets this error apart from the one above.
    EXPECT_EQ(FailureOf([&] { Exchange(unanswered, 20); }), kErrSerialTimeout);

    // A list query collects every answer frame up to the one of class 9.
    const std::string eight = "\\x10\\x02\\x11\\x19\\x04\\x08\\xA2\\x99\\x08\\x29";
    Cue("reply " + eight + "\\x01\\x10\\x03" + eight + "\\x02\\x10\\x03"
        + "\\x10\\x02\\x11\\x19\\x03\\x09\\xA2\\x99\\x08\\x29\\x10\\x03");
    MCAN29Command list;
    list.SetMessage(MCAN29Command::kListQuery, 0xA2, 8, 41, nullptr, 0);
    Exchange(list);
    // Two frames of class 08 and the closing one of class 09, which is kept as the last entry
    // although it carries no data.
    ASSERT_EQ(list.GetReplyCount(), 3u);
    EXPECT_EQ(HexText(list.GetReply(1)), "04 08 A2 99 08 29 02");
    EXPECT_EQ(HexText(list.GetReply(2)), "03 09 A2 99 08 29");

    // A setting nobody waits for reads nothing.
    const UInt8 position[] = { 0x00, 0x03 };
    MCAN29Command setting;
    setting.SetMessage(MCAN29Command::kSetting, 0xA1, 1, 2, position, 2);
    Exchange(setting);
    // The call is synchronous all the same: it comes back once the setting is sent, without an
    // answer and without a time-out.
    EXPECT_EQ(setting.GetReplyCount(), 0u);

    // The frames are traced in debug mode only.
    EXPECT_EQ(LogLines(MCAN29Command::kTraceLevel), Lines {});
    // Debug mode is on around a single probe, so the log gains exactly one frame written and one
    // read.
    app->SetDebugMode(true);
    checker->CheckOnline(CSerialCommand::kSynchronous);
    app->SetDebugMode(false);
    // The written frame is traced as it goes over the line, with its ends and addresses, the read
    // one as the reader's entry. Its length 0F is 15: 99, 09 and the thirteen bytes after them.
    EXPECT_EQ(LogLines(MCAN29Command::kTraceLevel),
        (Lines { "Write CAN Frame: { 10, 02, 19, 11, 02, 18, 02, 99, 09, 10, 03 }",
            "Read CAN Frame: { 0F, 18, 02, 99, 09, 41, 78, 69, 6F, 49, 6D, 61, 67, 65, 72, 2E, 5A, 31 }" }));
    StopHost();
    EXPECT_EQ(Frames("bad "), Lines {});
}

// A stand that sends events while a part moves, garbles its replies, answers a byte at a time or goes quiet holds no
// idle pass over 100 ms, and a waited probe among the events of a move is over as soon as its answer is in.
TEST_F(AxioImagerTest, EventsGarbageSlowRepliesOrSilenceHoldNoIdlePass)
{
    StartStand();
    ASSERT_TRUE(checker->IsOnline());
    // The waited probe must pick its own answer out of three events and return then, without
    // sitting out its time limit.
    Cue("set events 3");
    const double probe = SerialPeerHost::Seconds([&] { checker->CheckOnline(CSerialCommand::kSynchronous); });
    RecordProperty("waited probe during a move, seconds", std::to_string(probe));
    EXPECT_LT(probe, 0.1);
    EXPECT_TRUE(checker->IsOnline());
    CSerialQueue* queue = checker->GetQueue();
    // Past the checker's next probe (every 300 ticks).
    for (const char* mode : { "set events 20", "garbage 20", "split 20", "mute" })
        LongestIdle(mode, queue, [&] { module->Idle(); }, 400);
    // The mute mode stands last in the list because it leaves the line marked silent, while the
    // modes before it need a stand that answers.
    EXPECT_TRUE(queue->IsSilent());
}
