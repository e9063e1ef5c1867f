// The runner's Save As step names its file after the opened one and never lets a name from the list lead out of
// the opened file's folder.

#include "task-runner/CSaveAsTask.h"

#include "files/tests/FilesTestSupport.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SaveAsTask, TheResultIsNamedAfterTheOpenedFileInsideItsFolder)
{
    const std::string folder = quorvex_test::TestHome().MakeFolder("images");
    const MFileSpec opened = files_test::SpecOf(folder, "stack 1.liff");
    EXPECT_EQ(
        CSaveAsTask::ResultFile(opened, "-result", "", "tif").GetIntendedPathName(), folder + "/stack 1-result.tif");
    EXPECT_EQ(CSaveAsTask::ResultFile(opened, "", "done", "liff").GetIntendedPathName(), folder + "/done/stack 1.liff");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/done")) << "the folder is made";
}

TEST(SaveAsTask, ASuffixOrFolderThatIsNoPlainNameFailsAndMakesNothing)
{
    const std::string folder = quorvex_test::TestHome().MakeFolder("plain");
    const MFileSpec opened = files_test::SpecOf(folder, "a.liff");
    const struct {
        const char* suffix;
        const char* folder;
    } cases[] = { { "/../../escaped", "" }, { "", ".." }, { "", "." }, { "", "a/b" }, { "x:y", "" }, { "", "/tmp" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + " | " + c.folder);
        try {
            CSaveAsTask::ResultFile(opened, c.suffix, c.folder, "liff");
            ADD_FAILURE() << "accepted";
        } catch (const CException&) {
            EXPECT_EQ(gLastError, CSaveAsTask::kErrBadName);
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0) << "nothing was made";
    for (const char* name : { "", ".", "..", "a/b", "a:b", "ok" })
        EXPECT_EQ(CSaveAsTask::IsPlainName(name), std::string(name) == "ok") << name;
}

} // namespace
