#pragma once

// The serial server's code under test with what it needs of the host: the framework's and the server's texts,
// a session log to read back, and cooperative threads.

#include "PtyPair.h"
#include "SerialServerGlobals.h"
#include "app/CSessionLog.h"
#include "app/CTimeStampMsg.h"
#include "foundation/CThread.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace serial_test {

using quorvex_test::FailureOf;

class SerialFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string source;
        for (const char* file : { "Alerts.r", "Application.r", "Clipboard.r", "Docks.r", "Files.r", "SessionLog.r",
                 "Shell.r", "Version.r", "Windows.r", "Preferences.r", "Automation.r" }) {
            std::ifstream in(quorvex_test::TestDataPath(std::string("../../../core/resources/") + file));
            std::stringstream text;
            text << in.rdbuf();
            source += text.str();
        }
        framework = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("serial-resources"), "serial-resources",
            source, quorvex_test::TestDataPath("../../../core/resources/pictures"));
        FSRef ref;
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(QUORVEX_SERIAL_PORTS_RESOURCES), &ref, nullptr), noErr);
        ASSERT_EQ(FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &serverTexts), noErr);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(serverTexts);
        CloseResFile(framework);
    }

    void SetUp() override
    {
        CThread::Initialise();
        UseResFile(serverTexts);
        gRB = 12500;
        gSessionLog = new CSessionLog;
    }
    void TearDown() override
    {
        delete gSessionLog;
        gSessionLog = nullptr;
    }

    static std::vector<std::string> LogLines()
    {
        std::vector<std::string> lines;
        for (long n = 1; gSessionLog && n <= gSessionLog->CountMessages(); ++n)
            lines.emplace_back(gSessionLog->GetMessage(n)->GetText().View());
        return lines;
    }
    static bool Logged(const std::string& part)
    {
        for (const std::string& line : LogLines()) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    // Lets the other threads run until the condition holds or the ticks have passed; answers the condition.
    static bool RunUntil(const std::function<bool()>& done, UInt32 ticks = 300)
    {
        UInt32 until = TickCount() + ticks;
        while (!done() && SInt32(TickCount() - until) < 0)
            CThread::SleepTicks(1);
        return done();
    }

    static inline ResFileRefNum framework = 0;
    static inline ResFileRefNum serverTexts = 0;
};

} // namespace serial_test
