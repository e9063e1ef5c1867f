#pragma once

// The framework's resources that the application object needs to start (alerts, application texts, the file
// filters' names, the palette docks, the session log window, the shell's texts and dialogs, the version, the Windows
// menu) and to make image windows, with a test's own resources on top, compiled into one resource file that is opened
// as the current one.

#include "foundation/Preferences.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The text of one of the framework's resource sources.
inline std::string FrameworkResourceSource(const std::string& file)
{
    std::ifstream in(quorvex_test::TestDataPath("../../resources/" + file));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline ResFileRefNum OpenAppTestResources(const std::string& name, const std::string& ownSource = {})
{
    std::string source = ownSource;
    for (const char* file : { "Alerts.r", "Application.r", "Automation.r", "Calibration.r", "Clipboard.r", "Docks.r",
             "Files.r", "ImageWindow.r", "ImageWindowFrame.r", "Panorama.r", "ScaleBar.r", "SessionLog.r", "Shell.r",
             "Version.r", "Windows.r" })
        source += FrameworkResourceSource(file);
    return OpenCompiledResources(quorvex_test::TestHome().MakeFolder(name), name, source,
        quorvex_test::TestDataPath("../../resources/pictures"));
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

// Those resources with empty preferences under the tests' own signature, cleared again after each test.
class CleanPrefsTest : public AppResourcesTest {
protected:
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        savedSignature = gSignature;
        gSignature = 'KDVA';
        ClearPreferences();
    }
    void TearDown() override
    {
        ClearPreferences();
        gSignature = savedSignature;
    }

    OSType savedSignature = 0;
};
