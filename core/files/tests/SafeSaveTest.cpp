#include "FileFilterTestSupport.h"

#include "files/CBetterDataFile.h"
#include "foundation/CException.h"
#include "support/KillWhileSaving.h"
#include "toolbox/base/RandomNumbers.h"
#include "toolbox/storage/FileItems.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SafeSaveTest : public testing::Test {
protected:
    void SetUp() override { folder = files_test::TestFolder(); }
    void TearDown() override { toolbox::FileItems::SetAtomicExchange(true); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every name in the folder but the companion of the file itself.
    std::set<std::string> Names(const std::string& file) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename() != "._" + file)
                names.insert(entry.path().filename().string());
        }
        return names;
    }
    void Open(CBetterDataFile& file, const std::string& name) const
    {
        file.SpecifySpec(files_test::SpecOf(folder, name));
        file.Open(fsRdPerm);
    }
    static void WriteText(CBetterDataFile& file, const std::string& text)
    {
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
    for (std::string text : { "first save", "second, longer save" }) {
        file.OpenSafe();
        ASSERT_TRUE(file.IsSafe());
        std::string temp = TempName(file);
        EXPECT_EQ(temp.substr(0, 10), "Acquisitio");
        EXPECT_GT(temp.size(), 10u);
        EXPECT_EQ(temp.find_first_not_of("0123456789", 10), std::string::npos) << temp;
        EXPECT_TRUE(fs::exists(folder + "/" + temp));
        EXPECT_NE(file.GetTrueFileRef(), 0);
        file.SetFileTypeOnDisk('QXti');
        WriteText(file, text);
        EXPECT_EQ(Read("Acquisition-0412.liff"), "old contents"); // nothing reaches the real file yet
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
    for (std::string old : { std::string("old contents"), std::string() }) {
        Write("cells.liff", old);
        CBetterDataFile file;
        Open(file, "cells.liff");
        file.OpenSafe();
        WriteText(file, "half a new file");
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
    fs::remove(folder + "/" + TempName(file)); // the exchange will fail
    fs::remove(folder + "/._" + TempName(file));
    EXPECT_ANY_THROW(file.Close());
    EXPECT_FALSE(file.IsSafe());
    EXPECT_EQ(Read("cells.liff"), "old contents");
    EXPECT_EQ(Names("cells.liff"), std::set<std::string>({ "cells.liff" }));
}

TEST_F(SafeSaveTest, ATemporaryNameThatIsTakenIsLeftAloneAndAnotherDrawn)
{
    Write("cells.liff", "old contents");
    // The names the next draws give are all taken, up to the one that is free.
    SInt32 seed = GetQDGlobalsRandomSeed();
    std::set<std::string> taken;
    for (int i = 0; i < 3; ++i) {
        CBetterDataFile probe;
        Open(probe, "cells.liff");
        probe.OpenSafe();
        taken.insert(TempName(probe));
        probe.CleanUpSafeSaveOnException();
    }
    SetQDGlobalsRandomSeed(seed);
    for (const std::string& name : taken)
        Write(name, "someone else's");
    CBetterDataFile file;
    Open(file, "cells.liff");
    SetQDGlobalsRandomSeed(seed);
    file.OpenSafe();
    EXPECT_EQ(taken.count(TempName(file)), 0u);
    file.CleanUpSafeSaveOnException();
    for (const std::string& name : taken)
        EXPECT_EQ(Read(name), "someone else's");
    EXPECT_EQ(Read("cells.liff"), "old contents");
}

TEST_F(SafeSaveTest, ARealFileDeletedDuringTheSaveIsMadeAgainWithTheNewContents)
{
    for (bool atomic : { true, false }) {
        toolbox::FileItems::SetAtomicExchange(atomic);
        Write("cells.liff", "old contents");
        CBetterDataFile file;
        Open(file, "cells.liff");
        file.OpenSafe();
        WriteText(file, "new contents");
        fs::remove(folder + "/cells.liff");
        file.Close();
        EXPECT_EQ(Read("cells.liff"), "new contents");
        EXPECT_EQ(Names("cells.liff"), std::set<std::string>({ "cells.liff" })) << atomic;
    }
}

TEST_F(SafeSaveTest, AFullDiskLeavesTheOldFileWhole)
{
    std::string old(3000, 'o');
    Write("cells.liff", old);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit { 8192, 8192 };
        setrlimit(RLIMIT_FSIZE, &limit);
        CBetterDataFile file;
        Open(file, "cells.liff");
        int outcome = 0;
        try {
            file.OpenSafe();
            WriteText(file, std::string(65536, 'n'));
            file.Close();
        } catch (const CException&) {
            file.CleanUpSafeSaveOnException();
            outcome = 3;
        }
        _exit(outcome);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the write past the limit must fail";
    EXPECT_EQ(Read("cells.liff"), old);
    EXPECT_EQ(Names("cells.liff"), std::set<std::string>({ "cells.liff" }));
}

// Each version is its number repeated to a length of its own, so a file of mixed or cut contents shows.
std::string Version(unsigned i)
{
    std::string unit = std::to_string(i) + ";";
    std::string text;
    for (unsigned n = 0; n < 200 + (i % 7) * 300; ++n)
        text += unit;
    return text;
}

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
            25,
            [&](unsigned i) {
                CBetterDataFile file;
                Open(file, "cells.liff");
                file.OpenSafe();
                WriteText(file, Version(i));
                file.Close();
            },
            [&] {
                std::string text = Read("cells.liff");
                EXPECT_TRUE(IsWholeVersion(text)) << text.substr(0, 40) << " (" << text.size() << " bytes)";
            });
    }
}

} // namespace
