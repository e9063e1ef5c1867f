#pragma once

// The framework's resources that the application object needs to start (alerts, application texts, the file
// filters' names, the palette docks, the session log window, the shell's texts and dialogs, the version, the Windows
// menu) and to make image windows, with a test's own resources on top, compiled into one resource file that is opened
// as the current one.

#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

inline ResFileRefNum OpenAppTestResources(const std::string& name, const std::string& ownSource = {})
{
    std::string source = ownSource;
    for (const char* file :
        { "Alerts.r", "Application.r", "Calibration.r", "Clipboard.r", "Docks.r", "Files.r", "ImageWindow.r",
            "ImageWindowFrame.r", "Panorama.r", "ScaleBar.r", "SessionLog.r", "Shell.r", "Version.r", "Windows.r" }) {
        std::ifstream in(quorvex_test::TestDataPath(std::string("../../resources/") + file));
        std::stringstream text;
        text << in.rdbuf();
        source += text.str();
    }
    return OpenCompiledResources(quorvex_test::TestHome().MakeFolder(name), name, source);
}

// A test suite whose tests run on those resources: SetUpTestSuite calls OpenResources, SetUp makes them current.
class AppResourcesTest : public testing::Test {
protected:
    static void OpenResources(const std::string& name, const std::string& ownSource = {})
    {
        resources = OpenAppTestResources(name, ownSource);
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        resources = kResFileNotOpened;
    }
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
};
