// A file and its companion change as one when a safe save exchanges them with its temporary: killed at any of
// the exchange's system calls, the file opens as its old data with its old companion or its new data with its
// new one, and the next open or save clears what the kill left.

#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/FileItems.h"
#include "toolbox/storage/FileReplacement.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/LockedTemporary.h"

#include "support/KillWhileSaving.h"
#include "support/OpenedFile.h"
#include "support/TemporaryHome.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a file reads as: its data, its type and its resource fork.
struct Contents {
    std::string data;
    OSType type = 0;
    std::string rsrc;
};

const Contents kOld { std::string(3000, 'o'), 'OLD ', "old measurements" };
const Contents kNew { std::string(5000, 'n'), 'NEW ', "new measurements, more of them" };

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The file at path with those contents, its companion written as this system writes one.
void Write(const std::string& path, const Contents& contents)
{
    WriteText(path, contents.data);
    toolbox::AppleDouble companion;
    UInt8 finder[toolbox::AppleDouble::kFinderInfoSize] = {};
    finder[0] = UInt8(contents.type >> 24);
    finder[1] = UInt8(contents.type >> 16);
    finder[2] = UInt8(contents.type >> 8);
    finder[3] = UInt8(contents.type);
    companion.SetFinderInfo(finder);
    companion.SetResourceFork(std::vector<UInt8>(contents.rsrc.begin(), contents.rsrc.end()));
    ASSERT_EQ(companion.Save(path), noErr);
}

quorvex_test::OpenedFile Opened(const Contents& contents)
{
    return { contents.data, contents.rsrc, contents.type };
}

class FileExchangeTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { folder = quorvex_test::TestHome().MakeFolder(GetParam() ? "atomic" : "by-renames"); }

    // Kills a save's exchange of its temporary with the file at each of its system calls in turn, then opens the
    // file, or first saves another file beside it (the next save clears the folder's leftovers), when openFirst
    // is false.
    void KillEachCall(bool openFirst)
    {
        const std::string path = folder + "/image.liff";
        int olds = 0;
        int news = 0;
        quorvex_test::KillAtEachSystemCall(
            [&] {
                fs::remove_all(folder);
                fs::create_directory(folder);
                Write(path, kOld);
            },
            [&] {
                toolbox::FileItems::SetAtomicExchange(GetParam());
                // The save has written its temporary whole, as a safe save does before its exchange.
                static toolbox::LockedTemporary temporary;
                if (temporary.Create(folder, "image.liff", toolbox::LockedTemporary::Kind::File) != noErr)
                    _exit(3);
                Write(temporary.Path(), kNew);
                exchanged = temporary.Path();
                held = &temporary;
            },
            [&] {
                if (toolbox::FileItems::Exchange(exchanged, path) != noErr)
                    _exit(2);
                held->Remove();
            },
            [&](int) {
                if (!openFirst) {
                    ASSERT_EQ(toolbox::FileReplacement::Replace(folder + "/other", "x", 1), noErr);
                }
                const quorvex_test::OpenedFile read = quorvex_test::OpenFile(path);
                EXPECT_TRUE(read == Opened(kOld) || read == Opened(kNew))
                    << quorvex_test::WhichOf(read, Opened(kOld), Opened(kNew));
                (read == Opened(kOld) ? olds : news) += 1;
                // Nothing left of the save once both an open and a save have come by, and the file unchanged.
                if (openFirst) {
                    ASSERT_EQ(toolbox::FileReplacement::Replace(folder + "/other", "x", 1), noErr);
                }
                EXPECT_EQ(quorvex_test::FolderEntries(folder),
                    (std::vector<std::string> { "._image.liff", "image.liff", "other" }));
                EXPECT_TRUE(quorvex_test::OpenFile(path) == read);
            });
        EXPECT_GT(olds, 0);
        EXPECT_GT(news, 0);
    }

    std::string folder;
    std::string exchanged;
    toolbox::LockedTemporary* held = nullptr;
};

TEST_P(FileExchangeTest, KilledAtEachCallTheFileOpensOldOrNewWholeAndTheOpenClearsTheRest)
{
    KillEachCall(true);
}

TEST_P(FileExchangeTest, KilledAtEachCallTheNextSaveBesideItClearsTheRestAndLeavesTheFileWhole)
{
    KillEachCall(false);
}

INSTANTIATE_TEST_SUITE_P(Exchanges, FileExchangeTest, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Atomic" : "ByRenames"; });

} // namespace
