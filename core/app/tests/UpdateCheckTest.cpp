// The software-update check against a local HTTP server (Python's http.server on 127.0.0.1): the versions file
// with CR, LF and CR LF line ends, comments, other products' entries, no "EndOfFile", an over-long line and a
// server that drips bytes until the deadline ends the fetch; the values of its lines and the version numbers.

#include "app/MFileVersion.h"
#include "app/MSoftwareUpdateChecker.h"
#include "foundation/Preferences.h"
#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the update checker end to end: a child process serves small sites from a temporary folder,
// a test writes a versions file into a site, and the checker fetches it and reports a version and
// build day. The suite shares one server and one folder, while each test gets its own checker. If
// the server gives no port, the fixture's tests are skipped. The tests at the end need no server,
// because they pass single lines, values and raw version numbers straight to the parsing code.
extern char** environ;

namespace {

// The versions server, started once for the suite over a folder of sites, one sub-folder each.
class VersionsServer {
public:
    // Starts the script with its standard output on a pipe and waits for the first line, which
    // holds the port it listens on. Any failure on the way leaves port at 0, and SetUp takes that
    // as the sign to skip.
    explicit VersionsServer(const std::string& root)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string script = quorvex_test::TestDataPath("versions_server.py");
        const char* arguments[] = { "python3", script.c_str(), root.c_str(), nullptr };
        if (posix_spawnp(&pid, "python3", &actions, nullptr, const_cast<char* const*>(arguments), environ) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end must go before the read: while it is open, a script
        // that dies without printing would never give end of file, and fgets would wait forever.
        close(out[1]);
        char line[32] = {};
        FILE* reader = fdopen(out[0], "r");
        // Text that is not a number also ends as port 0, since atoi answers 0 for it.
        if (reader && fgets(line, sizeof line, reader))
            port = std::atoi(line);
        if (reader)
            fclose(reader);
    }
    ~VersionsServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            // Collects the ended child, which would otherwise stay behind as a zombie until the
            // test program exits.
            waitpid(pid, nullptr, 0);
        }
    }
    std::string Address(const std::string& site) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + site;
    }

    pid_t pid = 0;
    int port = 0;
};

class UpdateCheckTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without python3 both pointers stay null; SetUp tests server first, so no test body uses
        // them.
        if (!quorvex_test::HaveTool("python3"))
            return;
        root = new std::string(quorvex_test::TestHome().MakeFolder("update-sites"));
        server = new VersionsServer(*root);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        delete root;
        root = nullptr;
    }
    void SetUp() override
    {
        if (!server || server->port == 0)
            GTEST_SKIP() << "python3 could not serve the versions files";
    }

    // A site whose versions file holds text; answers the checker's server address for it.
    static std::string Site(const std::string& name, const std::string& text)
    {
        // The site's name becomes both the folder under root and the path in the address, so tests
        // that need different texts use different names. Using a name again replaces its file.
        std::string folder = *root + "/" + name;
        mkdir(folder.c_str(), 0755);
        mkdir((folder + "/downloads").c_str(), 0755);
        std::ofstream(folder + "/downloads/productversions.txt", std::ios::binary) << text;
        return server->Address(name);
    }

    static inline std::string* root = nullptr;
    static inline VersionsServer* server = nullptr;
    MSoftwareUpdateChecker checker;
};

std::string Lines(std::initializer_list<const char*> lines, const char* end)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + end;
    return text;
}

TEST_F(UpdateCheckTest, TheEntryIsReadWhateverTheLineEndsAndCommentsAndOtherProductsAreLeftOut)
{
    for (const char* end : { "\r", "\n", "\r\n" }) {
        SCOPED_TRACE(end[0] == '\r' ? (end[1] ? "CR LF" : "CR") : "LF");
        std::string text = Lines({ "; ApplicationID = 100 is a comment", "ApplicationID = 101",
                                     "ApplicationVersion = 9,9,9", "BuildDate = 1/1/2030", "ApplicationID = 100",
                                     "ApplicationVersion = 2, 1, 4", "; ApplicationVersion = 7,7,7",
                                     "BuildDate = 2/1/1904", "ApplicationID = 102", "EndOfFile" },
            end);
        // The sum of the two characters gives each line end its own site: CR is 13 + 0, LF is 10 +
        // 0 and CR LF is 13 + 10, so ends13, ends10 and ends23.
        checker.SetServerAddress(Site(std::string("ends") + std::to_string(end[0] + end[1]), text));
        MFileVersion latest(0, 0, 0);
        ASSERT_TRUE(checker.GetLatestVersionInfo(latest));
        EXPECT_EQ(std::string(latest.GetVersionString()), "2.1.4");
        // Dates are day/month/year and days count from 1 January 1904 as 0, so 2/1/1904 is day 1.
        EXPECT_EQ(checker.GetBuildDay(), 1u);
    }
}

TEST_F(UpdateCheckTest, AnIncompleteEntryIsNoVersionWithOrWithoutEndOfFile)
{
    struct Case {
        const char* name;
        std::string text;
        bool found;
    };
    // In "other" a complete entry for 100 stands after EndOfFile, where it must not be read. In
    // "unended" the last line has no line end and still counts.
    const Case cases[] = {
        { "other", Lines({ "ApplicationID = 101", "ApplicationVersion = 3,0,0", "BuildDate = 1/2/2020", "EndOfFile",
                             "ApplicationID = 100", "ApplicationVersion = 3,0,0", "BuildDate = 1/2/2020" },
                       "\n"),
            false },
        // A later product's date does not complete this application's entry.
        { "split", Lines({ "ApplicationID = 100", "ApplicationVersion = 3,0,0", "ApplicationID = 101",
                             "BuildDate = 1/2/2020", "EndOfFile" },
                       "\n"),
            false },
        { "unended", "ApplicationID = 100\nApplicationVersion = 3,0,0\nBuildDate = 1/2/2020", true },
        { "short", "ApplicationID = 100\nApplicationVersion = 3,0,0\n", false },
        { "empty", "", false },
    };
    for (const Case& c : cases) {
        // One checker serves all the cases, so each fetch has to start with an empty entry: the
        // date read for "unended" must not complete "short", which has none.
        checker.SetServerAddress(Site(c.name, c.text));
        MFileVersion latest(0, 0, 0);
        EXPECT_EQ(checker.GetLatestVersionInfo(latest), c.found) << c.name;
    }
}

TEST_F(UpdateCheckTest, AnOverLongLineIsDroppedWhole)
{
    // The spaces make the 9,9,9 line more than 100,000 characters long. Dropping it must cost
    // neither the ID line before it nor the version and date after it.
    std::string text = "ApplicationID = 100\nApplicationVersion = 9,9,9" + std::string(100000, ' ')
        + "\nApplicationVersion = 2,1,4\nBuildDate = 1/2/2020\nEndOfFile\n";
    checker.SetServerAddress(Site("long", text));
    MFileVersion latest(0, 0, 0);
    ASSERT_TRUE(checker.GetLatestVersionInfo(latest));
    EXPECT_EQ(std::string(latest.GetVersionString()), "2.1.4");
}

TEST_F(UpdateCheckTest, ASlowDripIsEndedByTheDeadlineAndAMissingServerOrFileFails)
{
    checker.SetDeadline(600);
    // A failed fetch throws, unlike a file that arrives without a complete entry, for which the
    // answer is false. The three addresses give a reply that outlasts the deadline, a port where
    // no server is expected, and a site that was not created.
    for (std::string address : { server->Address("drip"), std::string("http://127.0.0.1:1"), server->Address("none") }) {
        checker.SetServerAddress(address);
        MFileVersion latest(0, 0, 0);
        EXPECT_THROW(checker.GetLatestVersionInfo(latest), std::runtime_error) << address;
    }
}

TEST_F(UpdateCheckTest, NoCheckStartsWhenTheUserSaidNoOrNoServerIsNamed)
{
    // The signature is a global shared with other tests, so it is put back at the end, after the
    // preferences made under the test's own one are cleared.
    OSType savedSignature = gSignature;
    gSignature = 'KDVA';
    ClearPreferences();
    EXPECT_TRUE(MSoftwareUpdateChecker::GetShouldCheck()) << "no record: check";
    MSoftwareUpdateChecker::SetShouldCheck(false);
    EXPECT_FALSE(MSoftwareUpdateChecker::GetShouldCheck());
    // With a server this slow, a check that did start would still be running at the next question,
    // so false means that none began.
    checker.SetServerAddress(server->Address("drip"));
    checker.CheckForUpdate();
    EXPECT_FALSE(checker.IsCheckRunning());
    MSoftwareUpdateChecker::SetShouldCheck(true);
    checker.SetServerAddress("");
    checker.CheckForUpdate();
    EXPECT_FALSE(checker.IsCheckRunning());
    ClearPreferences();
    gSignature = savedSignature;
}

TEST(UpdateCheckLines, VersionAndDateValuesHoldExactlyThreeNumbers)
{
    struct Case {
        const char* value;
        char separator;
        bool valid;
        UInt32 numbers[3];
    };
    // Blanks and tabs may stand around a number but cannot take the place of a separator, so "2
    // 1,4" fails. 99999999999 is above 4294967295, the largest 32-bit value, and is refused
    // instead of being wrapped.
    const Case cases[] = {
        { "2, 1, 4", ',', true, { 2, 1, 4 } },
        { "2,1,4", ',', true, { 2, 1, 4 } },
        { " 2 ,\t1 , 14 ", ',', true, { 2, 1, 14 } },
        { "2.1.4", ',', false, {} },
        { "2,1", ',', false, {} },
        { "2,1,4,5", ',', false, {} },
        { "2,,4", ',', false, {} },
        { "2,1,", ',', false, {} },
        { "2 1,4", ',', false, {} },
        { "2,1,4x", ',', false, {} },
        { "31/12/2009", '/', true, { 31, 12, 2009 } },
        { "99999999999,1,1", ',', false, {} },
    };
    for (const Case& c : cases) {
        // No valid case contains a 7, so a number that was not written shows up in the comparison.
        // What a refused value leaves in the array is not checked.
        UInt32 numbers[3] = { 7, 7, 7 };
        EXPECT_EQ(MSoftwareUpdateChecker::GetDateAndVersionData(numbers, c.value, c.separator), c.valid) << c.value;
        if (c.valid) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(numbers[i], c.numbers[i]) << c.value;
        }
    }
}

TEST(UpdateCheckLines, AnEntryNeedsItsIdThenVersionAndDate)
{
    // ProcessLine answers true only for the line that completes the entry. Lines before the right
    // ID leave nothing behind, and a refused date leaves the entry open for a later good one.
    MSoftwareUpdateChecker checker;
    EXPECT_FALSE(checker.ProcessLine("ApplicationVersion = 2,1,4"));
    EXPECT_FALSE(checker.ProcessLine("BuildDate = 1/1/2020"));
    EXPECT_FALSE(checker.ProcessLine("ApplicationID = 1OO")); // letters O, not digits
    EXPECT_FALSE(checker.ProcessLine("ApplicationVersion = 2,1,4"));
    EXPECT_FALSE(checker.ProcessLine("ApplicationID=100"));
    EXPECT_FALSE(checker.ProcessLine("ApplicationVersion = 2,1,4"));
    EXPECT_FALSE(checker.ProcessLine("BuildDate = 30/2/2020")); // no such day
    EXPECT_TRUE(checker.ProcessLine("BuildDate = 29/2/2020"));
    // 116 years of 365 days and 29 leap days from 1904 to 2016 make 42369 for 1 January 2020; 31 +
    // 28 more days give 42428.
    EXPECT_EQ(checker.GetBuildDay(), 42428u);
}

TEST(FileVersion, OnlyMajorMinorAndBugFixCompare)
{
    // The bytes are 02 for the major version, 1 and 3 for minor and bug fix, 60 for beta, and 12
    // for the build. The build's two hex digits are read as tens and ones, so 0x12 is 12, not 18.
    MFileVersion beta = MFileVersion::FromRawVersion(0x02136012);
    EXPECT_EQ(std::string(beta.GetVersionString()), "2.1.3b12");
    EXPECT_EQ(beta.BuildType(), MFileVersion::kBeta);
    EXPECT_EQ(beta.Build(), 12u);
    EXPECT_TRUE(beta == MFileVersion(2, 1, 3));
    // Build 7 of a development version is neither older nor newer than the plain 2.1.4: build and
    // type take no part in the comparison.
    EXPECT_FALSE(MFileVersion(2, 1, 4) > MFileVersion(2, 1, 4, 7, MFileVersion::kDevelopment));
    EXPECT_TRUE(MFileVersion(2, 1, 4) > beta);
    EXPECT_TRUE(MFileVersion(2, 2, 0) > MFileVersion(2, 1, 9));
    // As text "10.0.0" would sort before "9.9.9"; the numbers must decide.
    EXPECT_TRUE(MFileVersion(10, 0, 0) > MFileVersion(9, 9, 9));
    struct Case {
        UInt32 raw;
        const char* text;
    };
    // The major byte is also tens and ones, so 0x10 is 10. A low digit of A counts as ten ones,
    // giving a10. With 80 as the type byte no suffix is shown, even though the build byte is 99.
    for (Case c : { Case { 0x10000000, "10.0.0" }, Case { 0x01002001, "1.0.0d1" }, Case { 0x0245400A, "2.4.5a10" },
             Case { 0x01008099, "1.0.0" } })
        EXPECT_EQ(std::string(MFileVersion::FromRawVersion(c.raw).GetVersionString()), c.text) << std::hex << c.raw;
}

} // namespace
