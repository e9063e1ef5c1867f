/*
 * Saves session logs into a test folder and compares the bytes on disk with a golden file or with
 * other saves. A log with a fixed start time and messages with set elapsed times make the text
 * repeatable. The basic fixture holds the application, one log and the folder; a second one adds a
 * shorter log and the saved bytes of both, so that a file left by a killed or failed save can be
 * matched against two known wholes. The remaining tests cover how elapsed times are written and
 * how an error marks the log for opening at idle time.
 */
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "app/CSessionLogFile.h"
#include "app/tests/AppTestResources.h"
#include "foundation/CException.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "support/ExternalTools.h"
#include "support/KillWhileSaving.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/DateTimeUtils.h"
#include "toolbox/events/EventDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A log that began at a known moment: 16 December 2026, 14:05:09.
class FixedStartLog : public CSessionLog {
public:
    UInt32 GetStartUpTime() const override
    {
        DateTimeRec when { 2026, 12, 16, 14, 5, 9, 4 };
        UInt32 seconds = 0;
        DateToSeconds(&when, &seconds);
        return seconds;
    }
};

// An FSRef stands only for something that exists, so a file still to be created is named by its
// folder's spec and a file name, as Save does.
MFileSpec SpecOf(const std::string& path)
{
    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    return MFileSpec(ref);
}

// Binary mode keeps carriage returns and line feeds as they lie in the file. A file that cannot be
// opened reads as an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SessionLogFileTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("session-log"); }

    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::ResetEvents();
        ClearPreferences();
        app = std::make_unique<CDoranthApp>();
        log = std::make_unique<FixedStartLog>();
        folder = quorvex_test::TestHome().MakeFolder("session-logs");
    }
    void TearDown() override
    {
        // The log goes before the application, the reverse of the order in which they were made.
        log.reset();
        app.reset();
        ClearPreferences();
    }

    // Three messages a second apart, one with Mac OS Roman curly quotes and one of two lines.
    void AddMessages()
    {
        log->AddMessage("Camera \xD2Main\xD3 registered", 1024);
        log->AddMessage("Plug-in missing", 512);
        log->AddMessage("first line\rsecond line", 256);
        // The times set here replace whatever the messages got when added. Messages count from 1,
        // and 3723456 milliseconds are 1 h 2 min 3.456 s, so the three read 01:02:03.456,
        // 01:02:04.456 and 01:02:05.456.
        for (long index = 1; index <= 3; ++index)
            log->GetMessage(index)->SetElapsed(UInt32(3723456 + 1000 * (index - 1)));
    }

    std::string Save(const std::string& name)
    {
        MFileSpec spec(SpecOf(folder), CBetterString(name.c_str()));
        EXPECT_TRUE(log->DoSaveAs(spec));
        return folder + "/" + name;
    }

    std::unique_ptr<CDoranthApp> app;
    std::unique_ptr<FixedStartLog> log;
    std::string folder;
};

TEST(TimeStampMsgTest, TimeStringsShowHoursMinutesSecondsAndTheChosenFraction)
{
    struct Case {
        UInt32 elapsed;
        short format;
        const char* expected;
    };
    // The fraction is cut, not rounded: 456 ms gives .45 in format 0x100. 0x300 gives the same
    // three digits as 0x200. Hours run on past a day, so 90000007 ms, 25 hours and 7 ms, is
    // 25:00:00.007.
    for (const Case& c : { Case { 3723456, 0, "01:02:03" }, Case { 3723456, 0x100, "01:02:03.45" },
             Case { 3723456, 0x200, "01:02:03.456" }, Case { 3723456, 0x300, "01:02:03.456" },
             Case { 90000007, 0x200, "25:00:00.007" }, Case { 0, 0x100, "00:00:00.00" } }) {
        CTimeStampMsg message("text", 0);
        message.SetElapsed(c.elapsed);
        CBetterString time;
        message.GetTimeString(time, c.format);
        EXPECT_EQ(time, c.expected) << c.elapsed << " " << c.format;
    }
}

TEST_F(SessionLogFileTest, SavesTheGoldenTextWithTimesInDebugMode)
{
    AddMessages();
    app->SetDebugMode(true);
    std::string saved = Save("debug.txt");
    EXPECT_EQ(FileBytes(saved), FileBytes(quorvex_test::TestDataPath("goldens/session-log-debug.txt")));

    FInfo finder;
    FSSpec spec = SpecOf(saved).GetUnresolvedFSSpec(false);
    ASSERT_EQ(FSpGetFInfo(&spec, &finder), noErr);
    EXPECT_EQ(finder.fdType, OSType('TEXT'));
    EXPECT_EQ(finder.fdCreator, OSType('ttxt'));

    // The byte and Finder checks are done by now, so without iconv only the readable comparison is
    // skipped.
    if (!quorvex_test::HaveTool("iconv"))
        GTEST_SKIP() << "iconv is not installed";
    std::string text = quorvex_test::CommandOutput("iconv -f MACINTOSH -t UTF-8 '" + saved + "'");
    EXPECT_EQ(text.substr(0, 19), "Session started at ");
    // The message of two lines has one time, before its first line, and its carriage return has
    // become a line feed.
    EXPECT_NE(text.find("\n-------------------------------------------------------------\n01:02:03.456 Camera \"Main\" "
                        "registered\n01:02:04.456 Plug-in missing\n01:02:05.456 first line\nsecond line\n"),
        std::string::npos)
        << text;
}

TEST_F(SessionLogFileTest, WithoutDebugModeOnlyTheTimesAreLeftOut)
{
    AddMessages();
    app->SetDebugMode(false);
    std::string plain = FileBytes(Save("plain.txt"));
    std::string debug = FileBytes(quorvex_test::TestDataPath("goldens/session-log-debug.txt"));
    // Each time is cut from the golden text with the space after it, and what is left must match
    // exactly. A time missing there would make erase throw.
    for (const char* time : { "01:02:03.456 ", "01:02:04.456 ", "01:02:05.456 " })
        debug.erase(debug.find(time), std::string(time).size());
    EXPECT_EQ(plain, debug);
}

TEST_F(SessionLogFileTest, AnEmptyLogIsThreeLinesAndASecondSaveCutsTheLongerFirst)
{
    AddMessages();
    std::string path = Save("again.txt");
    std::string longer = FileBytes(path);
    // It has the same start time as the fixture's log, so its whole text must be the beginning of
    // the longer file. Had the second save not cut the file, the old messages would still follow.
    FixedStartLog empty;
    MFileSpec spec = SpecOf(path);
    ASSERT_TRUE(empty.DoSaveAs(spec));
    std::string shorter = FileBytes(path);
    EXPECT_EQ(shorter, longer.substr(0, shorter.size()));
    EXPECT_EQ(std::count(shorter.begin(), shorter.end(), '\n'), 3);
    EXPECT_EQ(shorter.find('\r'), std::string::npos);
    // The last 62 characters are the rule of 61 dashes and its line feed.
    EXPECT_EQ(shorter.substr(shorter.size() - 62), std::string(61, '-') + "\n");
}

// Two logs of different lengths, saved over each other: an interrupted save or a full disk leaves the old log or
// the new one, never a mix; a log saved under a new name is there whole or not at all.
class SessionLogSafetyTest : public SessionLogFileTest {
protected:
    void SetUp() override
    {
        SessionLogFileTest::SetUp();
        shorter = std::make_unique<FixedStartLog>();
        // All 300 lines go into one log and each third one, 100 in all, into the other with a word
        // in front, so the two files differ in text as well as in length.
        for (int i = 0; i < 300; ++i) {
            std::string line = "Device " + std::to_string(i) + " registered on port " + std::to_string(i * 7);
            log->AddMessage(line.c_str(), 1024);
            if (i % 3 == 0)
                shorter->AddMessage(("Shorter " + line).c_str(), 1024);
        }
        // These undisturbed saves are the reference: a later save of the same log must give the
        // same bytes.
        shorterBytes = FileBytes(SaveWith(*shorter, "shorter.txt"));
        longerBytes = FileBytes(SaveWith(*log, "longer.txt"));
        ASSERT_LT(shorterBytes.size(), longerBytes.size());
    }

    void TearDown() override
    {
        shorter.reset();
        SessionLogFileTest::TearDown();
    }

    std::string SaveWith(CSessionLog& which, const std::string& name)
    {
        MFileSpec spec(SpecOf(folder), CBetterString(name.c_str()));
        EXPECT_TRUE(which.DoSaveAs(spec));
        return folder + "/" + name;
    }

    std::unique_ptr<FixedStartLog> shorter;
    std::string shorterBytes;
    std::string longerBytes;
};

TEST_F(SessionLogSafetyTest, AKillDuringASaveLeavesTheOldLogOrTheNewWhole)
{
    const std::string path = SaveWith(*shorter, "log.txt");
    // Even rounds save the longer log and odd rounds the shorter, so successive saves replace one
    // text with the other and a mix of the two would match neither.
    quorvex_test::KillWhileSaving(
        100, [&](unsigned i) { SaveWith(i % 2 ? *shorter : *log, "log.txt"); },
        [&] {
            std::string bytes = FileBytes(path);
            EXPECT_TRUE(bytes == shorterBytes || bytes == longerBytes) << bytes.size() << " bytes";
        });
    // Each round uses a new name, so there is no old log to fall back on: a file that is found
    // must be the whole longer log.
    quorvex_test::KillWhileSaving(
        100, [&](unsigned i) { SaveWith(*log, "new-" + std::to_string(i) + ".txt"); },
        [&] {
            quorvex_test::CheckAndClearNewFiles(
                folder, "new-", [&](const std::string& path) { EXPECT_EQ(FileBytes(path), longerBytes) << path; });
        });
}

TEST_F(SessionLogSafetyTest, AFullDiskFailsTheSaveAndLeavesTheOldLog)
{
    const std::string path = SaveWith(*shorter, "log.txt");
    // The limit is set in a child process, so it does not bind the tests that follow. The result
    // comes back as a number: 0 for the disk-full error, 1 for another error and 2 if nothing was
    // thrown.
    int answer = quorvex_test::InChild([&] {
        // The 200 extra messages of the longer log need far more than the 100 bytes allowed beyond
        // the shorter one.
        quorvex_test::LimitFileSize(shorterBytes.size() + 100);
        try {
            SaveWith(*log, "log.txt");
        } catch (const CException& failure) {
            return failure.error == dskFulErr ? 0 : 1;
        }
        return 2;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(FileBytes(path), shorterBytes);
}

TEST_F(SessionLogFileTest, ErrorsMarkTheLogForOpeningFromIdleTime)
{
    log->AddMessage("plain", 1024);
    log->AddMessage("warning", 512);
    EXPECT_FALSE(log->IsAutoOpenPending());
    // 0x0900 is 0x0100 and 0x0800 together; 1024 and 512, which are 0x0400 and 0x0200, left the
    // mark unset.
    log->AddMessage("no icon, but an error", 0x0900);
    EXPECT_TRUE(log->IsAutoOpenPending());
    log->DoAutoOpen();
    // The window opens from the third idle pass of the process on; this log has none to open.
    for (int pass = 0; pass < 3; ++pass)
        app->Idle();
    // The mark is cleared although no window was opened.
    EXPECT_FALSE(log->IsAutoOpenPending());
}

} // namespace
