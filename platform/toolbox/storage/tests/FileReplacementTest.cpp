/*
 * Drives ReplaceFile against real folders and judges it by what is left on disk: contents, type,
 * permissions, owner and the exact list of names. The fixture gives a test a folder called after
 * it; the tests seed files with Write or an earlier Replace, save through Replace, then look with
 * Read, TypeOf and Names. A file's type lies in a companion called "._" plus its name, so a
 * finished save leaves two names and anything more is a leftover. Besides plain saves, the tests
 * cover links, folders, killed saves, leftover temporaries and a full disk.
 */
#include "FolderNames.h"
#include "SmallVolume.h"

#include "support/KillWhileSaving.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/LockedTemporary.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileReplacementTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Named after the running test, so the exact lists compared with Names() hold just what
        // that test made.
        folder = quorvex_test::TestHome().MakeFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    std::string PathOf(const std::string& name) const { return folder + "/" + name; }

    // Widens each byte of the name to one UTF-16 unit, which is right for ASCII names alone. The
    // parent is the test's folder, so a name is a single item in it, not a path.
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

    // Zero stands both for a file without a type and for one whose information cannot be read.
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
    // Longer than its replacement on purpose: writing "new" over the start without cutting the
    // rest would read back as "newolder and longer file".
    Write("doc", "an older and longer file");
    FSRef old;
    toolbox::FSRefOfPath(PathOf("doc"), &old);
    ASSERT_EQ(FSChangeCreatorType(&old, 'Olds', 'OLDT'), noErr);
    ASSERT_EQ(chmod(PathOf("doc").c_str(), 0640), 0);
    // Someone else's file, which only the superuser may keep theirs.
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(chown(PathOf("doc").c_str(), 65534, 65534), 0);
    }
    struct stat before;
    // Read back after the chown, so the owner checks below hold whether or not the test runs as
    // the superuser.
    ASSERT_EQ(stat(PathOf("doc").c_str(), &before), 0);

    ASSERT_EQ(Replace("doc", "new"), noErr);
    EXPECT_EQ(Read("doc"), "new");
    EXPECT_EQ(TypeOf("doc"), OSType('TEXT'));
    struct stat info;
    ASSERT_EQ(stat(PathOf("doc").c_str(), &info), 0);
    // The mask drops the file-type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, before.st_uid);
    EXPECT_EQ(info.st_gid, before.st_gid);
    EXPECT_EQ(Names(), (std::vector<std::string> { "._doc", "doc" }));

    // A private file's first companion is as private as the file.
    Write("private", "secret");
    // Must come before the type is set: that call makes the companion, which takes its mode from
    // the file at that moment.
    ASSERT_EQ(chmod(PathOf("private").c_str(), 0600), 0);
    FSRef privateFile;
    toolbox::FSRefOfPath(PathOf("private"), &privateFile);
    ASSERT_EQ(FSChangeCreatorType(&privateFile, 'Olds', 'OLDT'), noErr);
    ASSERT_EQ(stat(PathOf("._private").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // Nothing has this name yet and there are no bytes to write; the save still has to make the
    // file and give it a type.
    ASSERT_EQ(Replace("fresh", ""), noErr);
    EXPECT_EQ(Read("fresh"), "");
    EXPECT_EQ(TypeOf("fresh"), OSType('TEXT'));
}

TEST_F(FileReplacementTest, ALinkIsFollowedAndAFolderIsNeverReplaced)
{
    fs::create_directory(PathOf("elsewhere"));
    Write("elsewhere/target", "old");
    fs::create_symlink(PathOf("elsewhere/target"), PathOf("link"));
    // Renaming a new file over the link would turn the link into a plain file and leave the target
    // old; the next two checks catch both.
    ASSERT_EQ(Replace("link", "new"), noErr);
    EXPECT_TRUE(fs::is_symlink(PathOf("link")));
    EXPECT_EQ(Read("elsewhere/target"), "new");

    fs::create_directory(PathOf("folder"));
    Write("folder/kept", "kept");
    // The refusal has to come before a companion is written, or "._folder" would stay behind.
    EXPECT_EQ(Replace("folder", "new"), notAFileErr);
    EXPECT_EQ(Read("folder/kept"), "kept");
    EXPECT_FALSE(fs::exists(PathOf("._folder")));
}

// Whatever moment a save is killed at, the file reads back as the old or the new one, with its type; the next
// save clears what the killed ones left behind.
TEST_F(FileReplacementTest, AKilledSaveLeavesTheOldFileOrTheNewWholeAndTyped)
{
    // Different letters and lengths, so a cut or mixed file equals neither.
    const std::string contents[] = { std::string(300, 'a'), std::string(70000, 'b') };
    // Without this first save, a kill before the first replacement finished would leave no file to
    // read.
    ASSERT_EQ(Replace("saved", contents[0], 'RGN '), noErr);
    quorvex_test::KillWhileSaving(
        100, [&](unsigned i) { Replace("saved", contents[(i + 1) % 2], 'RGN '); },
        [&] {
            std::string bytes = Read("saved");
            EXPECT_TRUE(bytes == contents[0] || bytes == contents[1]) << bytes.size() << " bytes";
            EXPECT_EQ(TypeOf("saved"), OSType('RGN '));
        });
    // This save runs to its end, so its clearing of leftovers is what the list below shows.
    ASSERT_EQ(Replace("saved", contents[0], 'RGN '), noErr);
    EXPECT_EQ(Names(), (std::vector<std::string> { "._saved", "saved" }));
}

// Only the program's own temporaries that no running save holds are removed, with their companions; a file that
// merely looks like one stays.
TEST_F(FileReplacementTest, TheNextSaveRemovesLeftoversOfInterruptedSavesAndNothingElse)
{
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        { "._doc.~saving.Ab12Cd", true }, // a whole-file replacement's
        { ".cells.liff.~saving~Xy98Zw", true }, // a document's safe save's
        { "._.cells.liff.~saving~Xy98Zw", true }, // its companion
        { "cells.liff.~saving~Xy98Zw", false }, // no leading dot
        { ".cells.liff.~saving~Xy98", false }, // too short a suffix
        { ".cells.liff.~saving~Xy9-Zw", false }, // not letters and digits
        { "doc.~saving.Ab12Cd", false }, // no companion's name
        { "._.cells.liff.~saving~Qq11Rr", true }, // a companion whose temporary is gone: a killed save's
        { "._doc.~saving.", false },
        { "notes.txt", false },
    };
    for (const Case& c : cases)
        Write(c.name, "someone's bytes");
    // A save still running holds its temporary.
    toolbox::LockedTemporary running;
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderFd, 0);
    ASSERT_EQ(running.Create(folderFd, "other.liff", toolbox::LockedTemporary::Kind::File), noErr);
    const std::string runningName = running.Name();

    // The saved name has nothing to do with those of the leftovers: the clearing covers the
    // folder, not one file's temporaries.
    ASSERT_EQ(Replace("saved", "new"), noErr);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(PathOf(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(PathOf(runningName)));
    // Let go first, so that the save below finds the temporary held by nobody.
    running.Release();
    close(folderFd);
    ASSERT_EQ(Replace("saved", "newer"), noErr);
    EXPECT_FALSE(fs::exists(PathOf(runningName))) << "no save holds it any more";
}

TEST_F(FileReplacementTest, AFullDiskLeavesTheOldFile)
{
    quorvex_test::SmallVolume volume(folder, 64);
    if (!volume.Mounted())
        GTEST_SKIP() << "no small volume to fill: " << volume.Error();
    ASSERT_EQ(Replace("saved", "old", 'RGN '), noErr);
    // More than the volume can take, so the write fails partway; the old file, its type and the
    // list of names must show no trace of it.
    EXPECT_EQ(Replace("saved", std::string(200000, 'n'), 'RGN '), dskFulErr);
    EXPECT_EQ(Read("saved"), "old");
    EXPECT_EQ(TypeOf("saved"), OSType('RGN '));
    EXPECT_EQ(Names(), (std::vector<std::string> { "._saved", "saved" }));
}

} // namespace
