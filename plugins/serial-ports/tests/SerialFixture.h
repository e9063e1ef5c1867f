#pragma once

// The serial server's code under test with what it needs of the host: the framework's and the server's texts,
// a session log to read back, and cooperative threads.

#include "PtyPair.h"
#include "SerialServerGlobals.h"
#include "app/CSessionLog.h"
#include "app/CTimeStampMsg.h"
#include "foundation/CThread.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace serial_test {

using quorvex_test::FailureOf;

class SerialFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        framework = plugin_test::OpenFrameworkResources("serial-resources");
        serverTexts = plugin_test::OpenResourceFile(QUORVEX_SERIAL_PORTS_RESOURCES);
        ASSERT_NE(serverTexts, 0);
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

    static std::vector<std::string> LogLines() { return plugin_test::SessionLogLines(); }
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
