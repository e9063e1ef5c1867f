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
#include <fstream>
#include <iterator>

namespace {

// ResultFile drops the opened file's extension, puts the suffix after the stem and adds the new
// extension: "stack 1.liff" with "-result" and "tif" becomes "stack 1-result.tif". A folder name
// such as "done" is taken inside the opened file's folder, and the call makes that folder while it
// works out the name.
TEST(SaveAsTask, TheResultIsNamedAfterTheOpenedFileInsideItsFolder)
{
    const std::string folder = quorvex_test::TestHome().MakeFolder("images");
    const MFileSpec opened = files_test::SpecOf(folder, "stack 1.liff");
    EXPECT_EQ(
        CSaveAsTask::ResultFile(opened, "-result", "", "tif").GetIntendedPathName(), folder + "/stack 1-result.tif");
    EXPECT_EQ(CSaveAsTask::ResultFile(opened, "", "done", "liff").GetIntendedPathName(), folder + "/done/stack 1.liff");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/done")) << "the folder is made";
}

// A refused name has to fail before anything is created, so the folder's entries are counted after
// the whole loop. The cases put a path or a colon in the suffix, and dot names, a separator or an
// absolute path in the folder.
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
            // The exception type does not tell which rule failed; the code left in gLastError
            // does, and it keeps a bad name apart from a link or a missing folder.
            EXPECT_EQ(gLastError, CSaveAsTask::kErrBadName);
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0) << "nothing was made";
    for (const char* name : { "", ".", "..", "a/b", "a:b", "ok" })
        EXPECT_EQ(CSaveAsTask::IsPlainName(name), std::string(name) == "ok") << name;
}

TEST(SaveAsTask, ALinkAtTheResultsNameOrAsTheResultsFolderIsRefusedAndNothingOutsideIsTouched)
{
    namespace fs = std::filesystem;
    const std::string home = quorvex_test::TestHome().MakeFolder("shared");
    const std::string data = home + "/data";
    const std::string elsewhere = home + "/elsewhere";
    fs::create_directories(data);
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere + "/victim") << "another user's file";
    // A link's relative target is resolved from the link's own folder, so "../elsewhere/victim"
    // inside data is home/elsewhere/victim. The result name a-x.tif is thus already taken by a
    // link to an existing file.
    fs::create_symlink("../elsewhere/victim", data + "/a-x.tif");
    fs::create_symlink("../elsewhere", data + "/linked");
    // This link points to nothing, so an existence check that follows links would report b-x.tif
    // as free, while writing to it would create the file in elsewhere.
    fs::create_symlink("../elsewhere/nothing-yet", data + "/b-x.tif");
    const MFileSpec a = files_test::SpecOf(data, "a.liff");
    const MFileSpec b = files_test::SpecOf(data, "b.liff");
    const struct {
        MFileSpec opened;
        const char* folder;
    } cases[] = { { a, "" }, { b, "" }, { a, "linked" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        try {
            CSaveAsTask::ResultFile(c.opened, "-x", c.folder, "tif");
            ADD_FAILURE() << "accepted";
        } catch (const CException&) {
            EXPECT_EQ(gLastError, CSaveAsTask::kErrLinked);
        }
    }
    std::ifstream victim(elsewhere + "/victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "another user's file");
    // The one entry is victim itself; a file made through the dangling link would bring the count
    // to two.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), {}), 1) << "nothing was made beside it";

    // A plain file where the folder should be is no folder; a folder another process just made is taken.
    std::ofstream(data + "/plain") << "x";
    try {
        CSaveAsTask::ResultFile(a, "-x", "plain", "tif");
        ADD_FAILURE() << "a file taken for a folder";
    } catch (const CException&) {
        EXPECT_EQ(gLastError, CSaveAsTask::kErrNoFolder);
    }
    fs::create_directories(data + "/results");
    EXPECT_EQ(CSaveAsTask::ResultFile(a, "-x", "results", "tif").GetIntendedPathName(), data + "/results/a-x.tif");
}

} // namespace
