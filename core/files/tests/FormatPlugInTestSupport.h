#pragma once

// What the tests of a file-format plug-in set up alike: the framework's file and alert texts compiled with the
// plug-in's own resources for the suite, the plug-in's resource base, a folder for each test, and a file-filter
// manager that keeps the documents it opens until the test ends.

#include "FileFilterTestSupport.h"
#include "foundation/CTimeStamp.h"
#include "image/CLayerManager.h"
#include "toolbox/storage/Resources.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace files_test {

// A file of the tree, by its path from the test's folder.
inline std::string TreeText(const std::string& relative)
{
    std::ifstream in(quorvex_test::TestDataPath(relative));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FormatPlugInTest : public testing::Test {
protected:
    // The plug-in's resource source and the framework's folder of resource sources, by their paths from the
    // test's folder.
    static void OpenResources(const std::string& plugInSource, const std::string& frameworkFolder)
    {
        sResources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("format-resources"), "format-resources",
            TreeText(frameworkFolder + "/Files.r") + TreeText(frameworkFolder + "/Alerts.r") + TreeText(plugInSource));
    }
    static void TearDownTestSuite() { CloseResFile(sResources); }

    // Sets the plug-in's resource base before its filters are made and registered.
    void SetUpFor(short& resourceBase, short base)
    {
        ASSERT_NE(sResources, kResFileNotOpened);
        UseResFile(sResources);
        CTimeStamp::InitTimeStamps();
        resourceBase = base;
        folder = TestFolder();
        manager = std::make_unique<RecordingManager>();
    }
    void TearDown() override
    {
        for (auto& made : manager->made)
            manager->DetachFile(made.get());
        manager->made.clear();
        manager.reset();
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }
    MFileSpec Spec(const std::string& name) const { return SpecOf(folder, name); }

    // The layers of the file opened as a new document; null when it did not open.
    CLayerManager* Open(const std::string& name)
    {
        EXPECT_TRUE(manager->DoOpen(Spec(name)));
        return manager->made.empty() ? nullptr : manager->made.back()->GetLayerManager();
    }

    static inline ResFileRefNum sResources = kResFileNotOpened;
    std::string folder;
    std::unique_ptr<RecordingManager> manager;
};

} // namespace files_test
