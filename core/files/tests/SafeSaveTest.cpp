/*
 * Saves files through CBetterDataFile and checks that a name holds its old or its new contents
 * whole, with no temporary left beside it. A save runs from OpenSafe through WriteSome to Close or
 * CloseSafe, which puts the new file under the name, or to CleanUpSafeSaveOnException, which gives
 * it up. The tests end that path at different points: by an error, a missing temporary, a full
 * disk, a locked folder, a kill or other programs saving at once. Failures that need limits,
 * another user or a kill run in child processes, so the test program itself is unchanged.
 */
#include "FileFilterTestSupport.h"

#include "documents/CBetterDataFile.h"
#include "foundation/CException.h"
#include "foundation/ScopeGuard.h"
#include "support/KillWhileSaving.h"
#include "toolbox/storage/FileItems.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SafeSaveTest : public testing::Test {
protected:
    void SetUp() override { folder = files_test::TestFolder(); }
    // The setting belongs to the whole program, and some tests turn it off. Restoring it here
    // works also when a test stops early at a failed assertion.
    void TearDown() override { toolbox::FileItems::SetAtomicExchange(true); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary, so it is flushed and closed by the end of the statement and a
        // Read that follows sees all the bytes.
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const
    {
        // A file that does not exist reads as an empty string, just like an empty one; Names tells
        // the two apart.
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every name in the folder but the companion of the file itself.
    std::set<std::string> Names(const std::string& file) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            // Only the companion of the named file is passed over. A companion left by a temporary
            // has another name, stays in the set and fails the test.
            if (entry.path().filename() != "._" + file)
                names.insert(entry.path().filename().string());
        }
        return names;
    }
    void Open(CBetterDataFile& file, const std::string& name) const
    {
        file.SpecifySpec(files_test::SpecOf(folder, name));
        // Opened read-only: the writing of a save goes to the temporary file that OpenSafe makes.
        file.Open(fsRdPerm);
    }
    static void WriteText(CBetterDataFile& file, const std::string& text)
    {
        // WriteSome is given a pointer it may write through, so it gets a copy and not the
        // caller's constant text.
        std::string copy = text;
        file.WriteSome(copy.data(), static_cast<long long>(copy.size()));
    }

    static std::string TempName(CBetterDataFile& file)
    {
        MFileSpec spec(file.GetTempFileSpec());
        return std::string(spec.GetFileName());
    }

    std::string folder;
};

TEST_F(SafeSaveTest, SavingTwiceReplacesTheContentsThroughATemporaryFileBesideIt)
{
    Write("Acquisition-0412.liff", "old contents");
    CBetterDataFile file;
    Open(file, "Acquisition-0412.liff");
    // Both saves use the same object with no Close between them, so the second one starts from the
    // state that CloseSafe left.
    for (std::string text : { "first save", "second, longer save" }) {
        file.OpenSafe();
        ASSERT_TRUE(file.IsSafe());
        // Named as the program's own, so that one an interrupted save leaves can be told from a user's file.
        std::string temp = TempName(file);
        EXPECT_EQ(temp.rfind(".Acquisition-0412.liff.~saving~", 0), 0u) << temp;
        // The dot, the 21 characters of the file's name and the 9 of ".~saving~" make 31; six more
        // follow to tell one temporary from another.
        EXPECT_EQ(temp.size(), 37u) << temp;
        EXPECT_TRUE(fs::exists(folder + "/" + temp));
        EXPECT_NE(file.GetTrueFileRef(), 0);
        file.SetFileTypeOnDisk('QXti');
        WriteText(file, text);
        EXPECT_EQ(Read("Acquisition-0412.liff"), "old contents"); // nothing reaches the real file yet
        // Unlike Close, which the other tests end a save with, CloseSafe finishes the save and
        // leaves the file open for reading.
        file.CloseSafe();
        EXPECT_FALSE(file.IsSafe());
        EXPECT_TRUE(file.IsOpen()); // open again, read-only, as before the save
        EXPECT_EQ(Read("Acquisition-0412.liff"), text);
        EXPECT_EQ(files_test::SpecOf(folder, "Acquisition-0412.liff").GetType(), 'QXti');
        EXPECT_EQ(Names("Acquisition-0412.liff"), std::set<std::string>({ "Acquisition-0412.liff" }));
        Write("Acquisition-0412.liff", "old contents");
    }
    file.Close();
}

TEST_F(SafeSaveTest, AFailureAfterWritingLeavesTheOldFileAndNoTemporary)
{
    // The second round begins with an empty file, which a clean-up that deleted any file of no
    // length would take away.
    for (std::string old : { std::string("old contents"), std::string() }) {
        Write("cells.liff", old);
        CBetterDataFile file;
        Open(file, "cells.liff");
        file.OpenSafe();
        WriteText(file, "half a new file");
        // Gives the save up first, so that the Close after it has nothing to put in place and the
        // old contents stay.
        file.CleanUpSafeSaveOnException();
        file.Close();
        EXPECT_EQ(Read("cells.liff"), old) << "an empty file is the user's too";
        EXPECT_EQ(Names("cells.liff"), std::set<std::string>({ "cells.liff" }));
    }
}

TEST_F(SafeSaveTest, AFailedExchangeAbandonsTheSaveAndLeavesTheOldFile)
{
    Write("cells.liff", "old contents");
    CBetterDataFile file;
    Open(file, "cells.liff");
    file.OpenSafe();
    WriteText(file, "new contents");
    const std::string temp = TempName(file);
    fs::remove(folder + "/" + temp); // the exchange will fail
    fs::remove(folder + "/._" + temp);
    // The exchange happens inside Close, so this is where the missing temporary is noticed. The
    // save must count as ended afterwards, which IsSafe shows.
    EXPECT_ANY_THROW(file.Close());
    EXPECT_FALSE(file.IsSafe());
    EXPECT_EQ(Read("cells.liff"), "old contents");
    EXPECT_EQ(Names("cells.liff"), std::set<std::string>({ "cells.liff" }));
}

// A save with steps of its own after the name is taken holds the file it replaced beside it, through another save
// in the folder that clears what interrupted saves left: undone (or abandoned), the old file has its name again
// with its companion, a new name that was free is free again; complete, the old file goes. Nothing else is left.
TEST_F(SafeSaveTest, TheFileASaveReplacedIsHeldUntilTheSaveIsCompleteOrUndone)
{
    enum class End { kComplete, kUndone, kAbandoned };
    for (bool nameWasFree : { false, true }) {
        for (End end : { End::kComplete, End::kUndone, End::kAbandoned }) {
            SCOPED_TRACE(std::string(nameWasFree ? "free name, " : "replacing, ") + std::to_string(int(end)));
            // Each of the six combinations starts without the file and its companion; removing a
            // name that does not exist is no error.
            fs::remove(folder + "/cells.liff");
            fs::remove(folder + "/._cells.liff");
            // On the heap, so that the test chooses when it is destroyed. The abandoned case calls
            // neither Discard nor PutBack and leaves the old file's return to the destructor.
            auto file = std::make_unique<CBetterDataFile>();
            if (nameWasFree) {
                file->SpecifySpec(files_test::SpecOf(folder, "cells.liff"));
            } else {
                Write("cells.liff", "old contents");
                // A creator and type of its own mark the old file, so that its attributes can be
                // seen to come back along with its contents.
                files_test::SpecOf(folder, "cells.liff").ChangeCreatorType('ttxt', 'TEXT');
                Open(*file, "cells.liff");
            }
            file->OpenSafe();
            file->SetFileTypeOnDisk('QXti');
            WriteText(*file, "new contents");
            // Must come before Close, because Close is what takes the name and would otherwise
            // have no reason to keep the old file.
            file->HoldReplacedFile();
            file->Close();
            EXPECT_EQ(Read("cells.liff"), "new contents");
            {
                CBetterDataFile other;
                other.SpecifySpec(files_test::SpecOf(folder, "other.liff"));
                other.OpenSafe();
                other.CleanUpSafeSaveOnException();
            }
            // Nothing is called for kAbandoned; the reset below settles that case.
            if (end == End::kComplete)
                file->DiscardReplacedFile();
            else if (end == End::kUndone)
                file->PutBackReplacedFile();
            file.reset();

            const bool old = end != End::kComplete;
            if (old && nameWasFree) {
                // Undoing a save to a free name must leave nothing at all, not even a companion,
                // so the whole folder is checked without Names.
                EXPECT_TRUE(fs::is_empty(folder));
                continue;
            }
            EXPECT_EQ(Read("cells.liff"), old ? "old contents" : "new contents");
            MFileSpec saved = files_test::SpecOf(folder, "cells.liff");
            EXPECT_EQ(saved.GetType(), old ? OSType('TEXT') : OSType('QXti'));
            // The creator follows the replaced file even when the save is complete: type 'QXti'
            // then goes with creator 'ttxt'. Only a file made under a free name gets the program's
            // own signature.
            EXPECT_EQ(saved.GetCreator(), old ? OSType('ttxt') : (nameWasFree ? gSignature : OSType('ttxt')));
            EXPECT_EQ(Names("cells.liff"), std::set<std::string>({ "cells.liff" }));
        }
    }
}

TEST_F(SafeSaveTest, AFirstSaveWritesBesideTheNameAndRenamesTheFileIntoPlaceWhole)
{
    CBetterDataFile file;
    // The name is only specified and not opened, since there is no file yet; OpenSafe has to
    // manage without a real file.
    file.SpecifySpec(files_test::SpecOf(folder, "new.liff"));
    file.OpenSafe();
    file.SetFileTypeOnDisk('QXti');
    WriteText(file, "first contents");
    EXPECT_FALSE(fs::exists(folder + "/new.liff")) << "nothing shows under the name until the file is whole";
    file.Close();
    EXPECT_EQ(Read("new.liff"), "first contents");
    MFileSpec saved = files_test::SpecOf(folder, "new.liff");
    EXPECT_EQ(saved.GetType(), 'QXti');
    EXPECT_EQ(saved.GetCreator(), gSignature);
    EXPECT_EQ(Names("new.liff"), std::set<std::string>({ "new.liff" }));

    // A failed first save leaves nothing behind.
    CBetterDataFile failed;
    failed.SpecifySpec(files_test::SpecOf(folder, "other.liff"));
    failed.OpenSafe();
    WriteText(failed, "half");
    failed.CleanUpSafeSaveOnException();
    EXPECT_EQ(Names("new.liff"), std::set<std::string>({ "new.liff" }));
}

TEST_F(SafeSaveTest, APrivateFileStaysPrivateAndKeepsItsOwner)
{
    Write("private.liff", "old contents");
    const std::string path = folder + "/private.liff";
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // Only the superuser may give a file away. With another owner set, a replacement that simply
    // belonged to the saving process would show; for other users the owner checks below compare
    // the user's own file.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    CBetterDataFile file;
    Open(file, "private.liff");
    file.OpenSafe();
    WriteText(file, "new contents");
    file.Close();
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(Read("private.liff"), "new contents");
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // A new inode proves that another file took the name instead of the old one being overwritten,
    // so the mode and the owner checked above had to be carried over.
    EXPECT_NE(after.st_ino, before.st_ino);
}

TEST_F(SafeSaveTest, ARealFileDeletedDuringTheSaveIsMadeAgainWithTheNewContents)
{
    // Run with the atomic exchange and without it, as each way has to cope with a real file that
    // is gone.
    for (bool atomic : { true, false }) {
        toolbox::FileItems::SetAtomicExchange(atomic);
        Write("cells.liff", "old contents");
        CBetterDataFile file;
        Open(file, "cells.liff");
        file.OpenSafe();
        WriteText(file, "new contents");
        // Removed after the writing and before Close, so the file disappears between the two
        // halves of the save.
        fs::remove(folder + "/cells.liff");
        file.Close();
        EXPECT_EQ(Read("cells.liff"), "new contents");
        EXPECT_EQ(Names("cells.liff"), std::set<std::string>({ "cells.liff" })) << atomic;
    }
}

// A save in a child process: 0 when it succeeded, else its error's number (negated, as an exit status).
int SaveInChild(const std::function<void()>& prepare, const std::function<void()>& save)
{
    // The preparation runs in the child and outside the try, so limits and a change of user never
    // reach the test program. An exit status has only 8 bits, hence the mask: -34 comes back as
    // 34, and -5000 as 5000 & 0xFF = 136.
    return quorvex_test::InChild([&] {
        prepare();
        try {
            save();
        } catch (const CException& e) {
            return int(-e.error) & 0xFF;
        }
        return 0;
    });
}

TEST_F(SafeSaveTest, AFullDiskLeavesTheOldFileWholeAndNoNewOne)
{
    std::string old(3000, 'o');
    Write("cells.liff", old);
    for (const char* name : { "cells.liff", "new.liff" }) {
        // A limit on file size stands in for the full disk: 65536 bytes cannot go into a file held
        // to 8192, while the old file of 3000 stays below the limit.
        int outcome = SaveInChild([] { quorvex_test::LimitFileSize(8192); },
            [&] {
                CBetterDataFile file;
                file.SpecifySpec(files_test::SpecOf(folder, name));
                try {
                    file.OpenSafe();
                    WriteText(file, std::string(65536, 'n'));
                    file.Close();
                } catch (const CException&) {
                    file.CleanUpSafeSaveOnException();
                    // The same exception is thrown on after the clean-up, so that SaveInChild can
                    // still turn its number into the exit status.
                    throw;
                }
            });
        EXPECT_EQ(outcome, -dskFulErr & 0xFF) << name;
        EXPECT_EQ(Read("cells.liff"), old);
        EXPECT_EQ(Names("cells.liff"), std::set<std::string>({ "cells.liff" }));
    }
}

// A folder the user may not write into: the save fails with a permission error, whether it replaces a file there
// or makes a new one, and the old file stays. The superuser may write anywhere: the child saves as nobody.
TEST_F(SafeSaveTest, AFolderTheUserCannotWriteRefusesTheSaveWithAPermissionError)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to save as another user";
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // X's.
    char pattern[] = "/tmp/quorvex-locked-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string locked = pattern;
    // Set up before the next assertions, so the folder goes away also when one of them ends the
    // test early.
    ScopeGuard remove([&] { fs::remove_all(locked); });
    std::ofstream(locked + "/cells.liff") << "old contents";
    // Anyone may write to the file itself, so a refusal can come only from the folder, where no
    // temporary can be made.
    ASSERT_EQ(chmod((locked + "/cells.liff").c_str(), 0666), 0);
    // Locked only after the old file is in it. Mode 0555 lets everyone list and read the folder
    // but not add, rename or remove names.
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    for (const char* name : { "cells.liff", "new.liff" }) {
        int outcome = SaveInChild(
            [] {
                // 99 differs from the 136 that the permission error gives, so a child that could
                // not change its user is not taken for a refused save.
                if (!quorvex_test::BecomeNobody())
                    _exit(99);
            },
            [&] {
                CBetterDataFile file;
                file.SpecifySpec(files_test::SpecOf(locked, name));
                file.OpenSafe();
                WriteText(file, "new contents");
                file.Close();
            });
        ASSERT_NE(outcome, 99) << "cannot become nobody";
        EXPECT_EQ(outcome, -afpAccessDenied & 0xFF) << name;
    }
    std::ifstream in(locked + "/cells.liff");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
    EXPECT_EQ(fs::directory_iterator(locked)->path().filename(), "cells.liff");
    // Together with the line above: the first entry is the old file, and it is the only one.
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

// Each version is its number repeated to a length of its own, so a file of mixed or cut contents shows.
std::string Version(unsigned i)
{
    std::string unit = std::to_string(i) + ";";
    std::string text;
    // Version(8) repeats "8;" 200 + 1 * 300 = 500 times, 1000 bytes; Version(1000) repeats five
    // characters 2000 times, 10000 bytes. Neighbouring numbers thus differ in length as well as in
    // text.
    for (unsigned n = 0; n < 200 + (i % 7) * 300; ++n)
        text += unit;
    return text;
}

// Takes the number before the first semicolon, builds that version again and compares the whole
// text, so a cut file or one with a foreign tail fails. Text without a semicolon, an empty file
// included, is not a version.
bool IsWholeVersion(const std::string& text)
{
    size_t end = text.find(';');
    if (end == std::string::npos)
        return false;
    return text == Version(unsigned(std::stoul(text.substr(0, end))));
}

TEST_F(SafeSaveTest, AKillInTheMiddleOfASaveLeavesTheOldOrTheNewFileWhole)
{
    for (bool atomic : { true, false }) {
        toolbox::FileItems::SetAtomicExchange(atomic);
        Write("cells.liff", Version(1000));
        quorvex_test::KillWhileSaving(
            100,
            [&](unsigned i) {
                CBetterDataFile file;
                Open(file, "cells.liff");
                file.OpenSafe();
                WriteText(file, Version(i));
                file.Close();
            },
            [&] {
                // Any whole version will do, because a kill may come before or after the exchange;
                // only a mixture or a cut file is a failure.
                std::string text = Read("cells.liff");
                EXPECT_TRUE(IsWholeVersion(text)) << text.substr(0, 40) << " (" << text.size() << " bytes)";
            });
    }
}

// Saving under new names (a first save, Save As): a name either does not exist or holds its whole file; the next
// save removes what the killed ones left beside them.
TEST_F(SafeSaveTest, AKillDuringAFirstSaveLeavesNoFileOrTheWholeOne)
{
    quorvex_test::KillWhileSaving(
        100,
        [&](unsigned i) {
            CBetterDataFile file;
            // The number is part of the name, so each i saves under a name of its own and no
            // earlier file is replaced.
            file.SpecifySpec(files_test::SpecOf(folder, "fresh-" + std::to_string(i) + ".liff"));
            file.OpenSafe();
            WriteText(file, Version(i));
            file.Close();
        },
        [&] {
            quorvex_test::CheckAndClearNewFiles(folder, "fresh-", [](const std::string& path) {
                std::ifstream in(path, std::ios::binary);
                std::string text(std::istreambuf_iterator<char>(in), {});
                EXPECT_TRUE(IsWholeVersion(text)) << path << ": " << text.size() << " bytes";
            });
        });
    // One more save, uninterrupted, has to clear the temporaries that killed saves left; only its
    // own file and companion may remain.
    CBetterDataFile file;
    file.SpecifySpec(files_test::SpecOf(folder, "cells.liff"));
    file.OpenSafe();
    WriteText(file, Version(1));
    file.Close();
    EXPECT_EQ(Names("cells.liff"), std::set<std::string>({ "cells.liff" }));
}

// A file of another program's (a settings file, a text dump) takes its name with its creator and type: a kill leaves
// no file, or the whole one, typed.
TEST_F(SafeSaveTest, AKillDuringAFirstSaveWithACreatorLeavesNoFileOrTheWholeOneTyped)
{
    quorvex_test::KillWhileSaving(
        100,
        [&](unsigned i) {
            CBetterDataFile file;
            file.SpecifySpec(files_test::SpecOf(folder, "typed-" + std::to_string(i) + ".txt"));
            file.OpenSafe();
            WriteText(file, Version(i));
            // Set before Close, while the file still has its temporary name. Set afterwards, a
            // kill in between would leave a whole file under the real name without its creator and
            // type.
            file.SetCreatorTypeOnDisk('QXcr', 'TEXT');
            file.Close();
        },
        [&] {
            // Each file is looked at before any companion is cleared away.
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                // Temporaries and companions begin with a dot, so this keeps only files that have
                // taken their real name.
                if (name.rfind("typed-", 0) != 0)
                    continue;
                unsigned long creator = 0, type = 0;
                files_test::SpecOf(folder, name).GetCreatorType(creator, type);
                EXPECT_EQ(creator, 'QXcr') << name;
                EXPECT_EQ(type, 'TEXT') << name;
            }
            // The check given here does nothing: creator and type were examined above, and this
            // call only clears the files for the next round.
            quorvex_test::CheckAndClearNewFiles(folder, "typed-", [](const std::string&) {});
        });
}

// Twenty programs saving one file at once: each save removes its temporary and the temporary's companion, so
// that only the file and its companion are left, whole and of one save.
TEST_F(SafeSaveTest, ConcurrentSavesToOneNameLeaveNoTemporaryOrCompanionOfOne)
{
    Write("cells.liff", Version(1000));
    std::vector<pid_t> children;
    for (unsigned i = 0; i < 20; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int answer = 0;
            try {
                for (unsigned round = 0; round < 5; ++round) {
                    CBetterDataFile file;
                    Open(file, "cells.liff");
                    file.OpenSafe();
                    file.SetFileTypeOnDisk('Liff');
                    // Each save has a number of its own, for child 3 the numbers 30 to 34, so a
                    // file mixed from two saves cannot pass as a whole version.
                    WriteText(file, Version(i * 10 + round));
                    file.Close();
                }
            } catch (const CException& failure) {
                answer = int(-failure.error) & 0xFF;
            } catch (...) {
                answer = 255;
            }
            // Leaves without returning to the test framework, which would otherwise run the rest
            // of the tests in the child as well.
            _exit(answer);
        }
        children.push_back(child);
    }
    // Every child is waited for before the folder is examined, since a save still running would
    // rightly have a temporary there.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status means something only if the child ended by itself, so WIFEXITED is asked
        // first and a child ended by a signal fails too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a save failed: exit " << WEXITSTATUS(status)
            << " (the error's number negated, 255 for another exception)";
    }
    EXPECT_TRUE(IsWholeVersion(Read("cells.liff")));
    EXPECT_EQ(files_test::SpecOf(folder, "cells.liff").GetType(), OSType('Liff'));
    // Collected without Names, because here the file's companion is expected as well: exactly two
    // names may be left after a hundred saves.
    std::set<std::string> all;
    for (const auto& entry : fs::directory_iterator(folder))
        all.insert(entry.path().filename().string());
    EXPECT_EQ(all, std::set<std::string>({ "._cells.liff", "cells.liff" }));
}

} // namespace
