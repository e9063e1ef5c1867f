#include "FolderNames.h"
#include "SmallVolume.h"

#include "support/KillWhileSaving.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileReplacementTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = quorvex_test::TestHome().MakeFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    std::string PathOf(const std::string& name) const { return folder + "/" + name; }

    OSErr Replace(const std::string& name, const std::string& bytes, OSType type = 'TEXT') const
    {
        FSRef parent;
        toolbox::FSRefOfPath(folder, &parent);
        std::u16string unicode(name.begin(), name.end());
        return toolbox::ReplaceFile(&parent, unicode.size(), reinterpret_cast<const UniChar*>(unicode.data()),
            bytes.data(), bytes.size(), type, 'Crea', nullptr);
    }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }

    OSType TypeOf(const std::string& name) const
    {
        FSRef ref;
        toolbox::FSRefOfPath(PathOf(name), &ref);
        FSCatalogInfo info;
        if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
            return 0;
        return reinterpret_cast<const FileInfo*>(info.finderInfo)->fileType;
    }

    std::vector<std::string> Names() const { return FolderNames(folder); }

    std::string folder;
};

TEST_F(FileReplacementTest, ReplacesTheWholeFileWithItsTypeAndPermissions)
{
    Write("doc", "an older and longer file");
    FSRef old;
    toolbox::FSRefOfPath(PathOf("doc"), &old);
    ASSERT_EQ(FSChangeCreatorType(&old, 'Olds', 'OLDT'), noErr);
    ASSERT_EQ(chmod(PathOf("doc").c_str(), 0640), 0);

    ASSERT_EQ(Replace("doc", "new"), noErr);
    EXPECT_EQ(Read("doc"), "new");
    EXPECT_EQ(TypeOf("doc"), OSType('TEXT'));
    struct stat info;
    ASSERT_EQ(stat(PathOf("doc").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(), (std::vector<std::string> { "._doc", "doc" }));

    ASSERT_EQ(Replace("fresh", ""), noErr);
    EXPECT_EQ(Read("fresh"), "");
    EXPECT_EQ(TypeOf("fresh"), OSType('TEXT'));
}

TEST_F(FileReplacementTest, ALinkIsFollowedAndAFolderIsNeverReplaced)
{
    fs::create_directory(PathOf("elsewhere"));
    Write("elsewhere/target", "old");
    fs::create_symlink(PathOf("elsewhere/target"), PathOf("link"));
    ASSERT_EQ(Replace("link", "new"), noErr);
    EXPECT_TRUE(fs::is_symlink(PathOf("link")));
    EXPECT_EQ(Read("elsewhere/target"), "new");

    fs::create_directory(PathOf("folder"));
    Write("folder/kept", "kept");
    EXPECT_EQ(Replace("folder", "new"), notAFileErr);
    EXPECT_EQ(Read("folder/kept"), "kept");
    EXPECT_FALSE(fs::exists(PathOf("._folder")));
}

// Whatever moment a save is killed at, the file reads back as the old or the new one, with its type; the next
// save clears what the killed ones left behind.
TEST_F(FileReplacementTest, AKilledSaveLeavesTheOldFileOrTheNewWholeAndTyped)
{
    const std::string contents[] = { std::string(300, 'a'), std::string(70000, 'b') };
    ASSERT_EQ(Replace("saved", contents[0], 'RGN '), noErr);
    quorvex_test::KillWhileSaving(
        100, [&](unsigned i) { Replace("saved", contents[(i + 1) % 2], 'RGN '); },
        [&] {
            std::string bytes = Read("saved");
            EXPECT_TRUE(bytes == contents[0] || bytes == contents[1]) << bytes.size() << " bytes";
            EXPECT_EQ(TypeOf("saved"), OSType('RGN '));
        });
    ASSERT_EQ(Replace("saved", contents[0], 'RGN '), noErr);
    EXPECT_EQ(Names(), (std::vector<std::string> { "._saved", "saved" }));
}

TEST_F(FileReplacementTest, AFullDiskLeavesTheOldFile)
{
    quorvex_test::SmallVolume volume(folder, 64);
    if (!volume.Mounted())
        GTEST_SKIP() << "no small volume to fill: " << volume.Error();
    ASSERT_EQ(Replace("saved", "old", 'RGN '), noErr);
    EXPECT_EQ(Replace("saved", std::string(200000, 'n'), 'RGN '), dskFulErr);
    EXPECT_EQ(Read("saved"), "old");
    EXPECT_EQ(TypeOf("saved"), OSType('RGN '));
    EXPECT_EQ(Names(), (std::vector<std::string> { "._saved", "saved" }));
}

} // namespace
