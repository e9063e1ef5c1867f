/*
 * These tests check what a failure leaves in the session log. A failed assertion writes a line and
 * then raises a CException, and LogFailure builds a line from gLastError and the text resources
 * without raising. Both find the log through the global gSessionLog, which SessionLogScope sets
 * for one test, and both must also work when it is null.
 */
#include "app/CSessionLog.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Installs a log for the length of a test. The destructor does not clear gSessionLog itself:
// destroying the log does that, as the last test checks. Tests that expect no log depend on it.
class SessionLogScope {
public:
    SessionLogScope()
        : log(std::make_unique<CSessionLog>())
    {
        gSessionLog = log.get();
    }
    ~SessionLogScope() { log.reset(); }
    // Public so that a test can destroy the log early and go on without one.
    std::unique_ptr<CSessionLog> log;
};

TEST(AssertionTest, LogsTheExpressionAndRaises1037)
{
    SessionLogScope scope;
    try {
        // Called directly instead of through QX_ASSERT, so that the file and line in the logged
        // text are fixed.
        quorvex_assertion_failed("x > 0", "Sources/Foo", 12);
        FAIL();
    } catch (const CException& exception) {
        EXPECT_EQ(exception.error, 1037);
        EXPECT_EQ(exception.message, 0);
    }
    ASSERT_EQ(scope.log->CountMessages(), 1);
    CTimeStampMsg* message = scope.log->GetMessage(1);
    EXPECT_EQ(message->GetText(), "*** Assertion <x > 0> failed in file Sources/Foo at line 12 ***");
    EXPECT_EQ(message->GetLevel(), 256);
    EXPECT_TRUE(scope.log->IsAutoOpenPending());
}

TEST(AssertionTest, WithoutASessionLogOnlyRaises)
{
    // Holds only if no earlier test left its log installed.
    ASSERT_EQ(gSessionLog, nullptr);
    int value = 0;
    EXPECT_THROW(QX_ASSERT(value == 1), CException);
    EXPECT_EQ(gLastError, 1037);
    EXPECT_NO_THROW(QX_ASSERT(value == 0));
}

// A logged failure: prefix, the error's own text (else the fallback), its number in parentheses, the suffix; at the
// warning level.
TEST(LogFailureTest, WritesOneWarningLineForTheLastError)
{
    // The first string of list 153 is the default prefix and the second the default fallback. Only
    // -108 gets an 'Estr' text here, so -43 has to use the fallback.
    ResFileRefNum resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("log-failure"), "texts",
        R"(resource 'STR#' (153) { "Failed: "; "no text"; };
           resource 'Estr' (-108) { pstring "Out of memory." };)");
    ASSERT_NE(resources, kResFileNotOpened);
    SessionLogScope scope;
    CBetterString prefix("Saving: ");
    CBetterString fallback("it did not work");
    CBetterString suffix(" [retry]");
    struct Case {
        long error;
        CBetterString* prefix;
        CBetterString* fallback;
        CBetterString* suffix;
        const char* line;
    };
    const Case cases[] = {
        { -108, nullptr, nullptr, nullptr, "Failed: Out of memory. (-108)" },
        { -43, nullptr, nullptr, nullptr, "Failed: no text (-43)" },
        { -43, &prefix, &fallback, &suffix, "Saving: it did not work (-43) [retry]" },
    };
    for (const Case& c : cases) {
        // LogFailure takes no error argument; it reads the number from this global.
        gLastError = SInt32(c.error);
        LogFailure(c.prefix, c.fallback, c.suffix);
        // Messages count from 1, so the count is also the index of the newest.
        CTimeStampMsg* message = scope.log->GetMessage(scope.log->CountMessages());
        EXPECT_EQ(message->GetText(), c.line);
        EXPECT_EQ(message->GetLevel(), 512);
    }
    CloseResFile(resources);
    scope.log.reset();
    gLastError = -108;
    EXPECT_NO_THROW(LogFailure(nullptr, nullptr, nullptr)) << "without a session log";
}

TEST(SessionLogTest, KeepsMessagesInOrderAndAnswersNullOutsideThem)
{
    SessionLogScope scope;
    scope.log->AddMessage("warning", 512);
    // GetText ends at the carriage return, so "second" is not part of the message's text.
    scope.log->AddMessage("first line\rsecond", 10, 0);
    EXPECT_EQ(scope.log->CountMessages(), 2);
    EXPECT_EQ(scope.log->GetMessage(1)->GetText(), "warning");
    EXPECT_EQ(scope.log->GetMessage(2)->GetText(), "first line");
    EXPECT_EQ(scope.log->GetMessage(0), nullptr);
    EXPECT_EQ(scope.log->GetMessage(3), nullptr);
    // Neither level 512 nor level 10 asks for the log to open, while 0x0900 below does, as did the
    // assertion's 256.
    EXPECT_FALSE(scope.log->IsAutoOpenPending());
    scope.log->AddMessage("no icon", 0x0900);
    EXPECT_TRUE(scope.log->IsAutoOpenPending());
    scope.log.reset();
    EXPECT_EQ(gSessionLog, nullptr);
}

} // namespace
