/*
 * Checks CDataFile and CResFile, which tie an object to a file on disk through an MFileSpec. A
 * test binds the object with SpecifySpec, creates or opens the file, works on it through the mark,
 * whole-fork or resource calls, and compares the result with what the file system shows. The
 * object outlives its file: it follows a rename, can create the file again after deleting it, and
 * can go on writing through an open fork whose name is gone. Open and close state matters
 * throughout, since several calls fail on a closed file while closing twice does not.
 */
#include "foundation/CDataFile.h"
#include "foundation/CException.h"
#include "foundation/CResFile.h"
#include "foundation/Failure.h"
#include "foundation/LException.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/MoreFilesExtras.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = quorvex_test::TestHome().MakeFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The item itself need not exist, but its folder must, since a reference to that folder is
    // what the spec is built on.
    MFileSpec Spec(const std::string& name, const std::string& subfolder = "") const
    {
        FSRef ref;
        toolbox::FSRefOfPath(subfolder.empty() ? folder : folder + "/" + subfolder, &ref);
        return MFileSpec(MFileSpec(ref), CBetterString(name.c_str()));
    }

    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string folder;
};

// Accepts both exception types and returns the code of whichever arrives, so these tests fix the
// code of a failure but not its type. The result 0 means that nothing was thrown.
SInt32 FailureError(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CException& exception) {
        return exception.error;
    } catch (const LException& exception) {
        return exception.GetErrorCode();
    }
    return 0;
}

// The caller owns the new handle: it either disposes of it or hands it over, as the resource test
// does with AddResource.
Handle HandleOf(const std::string& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

TEST_F(FileTest, DataForksAreReadAndWrittenAt64BitPositions)
{
    CDataFile file;
    file.SpecifySpec(Spec("big"));
    EXPECT_FALSE(file.ExistsOnDisk());
    file.CreateNew('QRVX', 'BINA');
    EXPECT_EQ(file.GetFileSpec().GetForm(), MFileSpec::kReferenceForm);
    EXPECT_GT(file.Open(fsRdWrPerm), 0);
    EXPECT_TRUE(file.IsOpen());

    constexpr long long kFar = (1LL << 32) + 10; // past what 32 bits can address
    // The mark cannot be set beyond the end of the file, so the length has to be extended first;
    // the same call succeeds after SetLength.
    EXPECT_EQ(FailureError([&] { file.SetMark(kFar, fsFromStart); }), eofErr);
    file.SetLength(kFar);
    file.SetMark(kFar, fsFromStart);
    char bytes[] = "tail";
    file.WriteSome(bytes, 4);
    // Writing moves the mark and extends the file: four bytes at kFar leave both at kFar + 4.
    EXPECT_EQ(file.GetMark(), kFar + 4);
    EXPECT_EQ(file.GetLength(), kFar + 4);

    // Four back from the end is kFar, where "tail" starts. Reading it brings the mark to kFar + 4,
    // and eight back from there gives kFar - 4, inside the stretch that SetLength added and that
    // reads as zeros.
    file.SetMark(-4, fsFromLEOF);
    char back[4] = {};
    file.ReadSome(back, 4);
    EXPECT_EQ(std::string(back, 4), "tail");
    file.SetMark(-8, fsFromMark);
    EXPECT_EQ(file.GetMark(), kFar - 4);
    file.ReadSome(back, 4);
    EXPECT_EQ(std::string(back, 4), std::string(4, '\0'));

    file.SetLength(3);
    EXPECT_EQ(file.GetLength(), 3);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(fs::file_size(folder + "/big"), 3u);
    EXPECT_EQ(MFileSpec(file.GetFileSpec()).GetType(), 'BINA');
}

TEST_F(FileTest, ReadingAndWritingGuardsAndErrors)
{
    Write("small", "abc");
    CDataFile file;
    file.SpecifySpec(Spec("small"));
    file.Open(fsRdPerm);

    file.ReadSome(nullptr, 0); // nothing to do, not even with a null buffer
    file.ReadSome(nullptr, -5);
    file.WriteSome(nullptr, 0);
    // A null buffer is a failure only when there is something to transfer; the count is judged
    // first, so zero and negative counts return before the buffer matters.
    EXPECT_EQ(FailureError([&] { file.ReadSome(nullptr, 1); }), kAssertionFailure);
    EXPECT_EQ(FailureError([&] { file.WriteSome(nullptr, 1); }), kAssertionFailure);

    char buffer[8];
    // The file has three bytes, so a request for four cannot be met in full and fails with eofErr.
    EXPECT_EQ(FailureError([&] { file.ReadSome(buffer, 4); }), eofErr);
    EXPECT_EQ(gLastError, eofErr);
    // The mark goes back to the start so that the write below fails for lack of permission,
    // whatever position the failed read left behind.
    file.SetMark(0, fsFromStart);
    EXPECT_EQ(FailureError([&] { file.WriteSome(buffer, 1); }),
        wrPermErr); // opened for reading only
    // A position before the start gives posErr, a different code from the eofErr for one past the
    // end.
    EXPECT_EQ(FailureError([&] { file.SetMark(-1, fsFromStart); }), posErr);
    file.Close();
    EXPECT_EQ(Read("small"), "abc");

    file.Close(); // closed: nothing happens
    file.DoClose(true);
    // Closing a closed file is harmless, but asking for its length needs an open fork and fails
    // with rfNumErr.
    EXPECT_EQ(FailureError([&] { file.GetLength(); }), rfNumErr);

    CDataFile writer;
    writer.SpecifySpec(Spec("small"));
    writer.Open(fsRdWrPerm);
    CDataFile secondWriter;
    secondWriter.SpecifySpec(Spec("small"));
    // A file takes one writer at a time: while the first object holds it open for writing, the
    // second gets opWrErr and must not count as open.
    EXPECT_EQ(FailureError([&] { secondWriter.Open(fsRdWrPerm); }), opWrErr);
    EXPECT_FALSE(secondWriter.IsOpen());

    CDataFile missing;
    missing.SpecifySpec(Spec("missing"));
    EXPECT_EQ(FailureError([&] { missing.Open(fsRdPerm); }), fnfErr);
    EXPECT_FALSE(missing.IsOpen());
}

TEST_F(FileTest, ReadAllAndWriteAllMoveTheWholeFork)
{
    Write("whole", "0123456789");
    CDataFile file;
    file.SpecifySpec(Spec("whole"));
    file.Open(fsRdWrPerm);
    // ReadAll returns a new handle that the caller has to dispose of.
    Handle all = file.ReadAll();
    EXPECT_EQ(std::string(*all, size_t(GetHandleSize(all))), "0123456789");
    DisposeHandle(all);

    Handle shorter = HandleOf("xyz");
    // WriteAll replaces the fork and does not just overwrite its start: after three bytes over ten
    // the length is 3, with no "3456789" left behind. The handle still belongs to the caller.
    file.WriteAll(shorter);
    DisposeHandle(shorter);
    EXPECT_EQ(file.GetLength(), 3);
    // A null handle is refused before the file is changed, so the length stays 3. An empty handle,
    // used next, is valid and cuts the file to nothing.
    EXPECT_EQ(FailureError([&] { file.WriteAll(nullptr); }), paramErr);
    EXPECT_EQ(file.GetLength(), 3);

    Handle empty = NewHandle(0);
    file.WriteAll(empty);
    DisposeHandle(empty);
    Handle none = file.ReadAll();
    // An empty fork gives a handle of size 0, not null, so a caller can tell an empty file from a
    // failure.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GetHandleSize(none), 0);
    DisposeHandle(none);
}

TEST_F(FileTest, ThrowOutDeletesAndRenamingKeepsTheObjectBound)
{
    CDataFile file;
    file.SpecifySpec(Spec("first"));
    file.CreateNew();
    // The object's spec is renamed along with the file; otherwise Open below would look for
    // "first", which is gone.
    file.ChangeName("second");
    EXPECT_EQ(file.GetName(), "second");
    EXPECT_TRUE(fs::exists(folder + "/second"));
    EXPECT_FALSE(fs::exists(folder + "/first"));

    file.Open(fsRdWrPerm);
    file.ThrowOut(); // closes first
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(fs::exists(folder + "/second"));
    EXPECT_EQ(FailureError([&] { file.ThrowOut(); }), fnfErr);
    file.CreateNew(); // the object remains and makes the file again
    EXPECT_TRUE(fs::exists(folder + "/second"));
}

// Deleting by name takes away the directory entries, the file's and its "._open" companion's,
// while the open fork stays usable until it is closed. The object therefore still writes and
// closes without an error.
TEST_F(FileTest, DeletingAnOpenFileRemovesItsNameAndCompanion)
{
    CDataFile file;
    file.SpecifySpec(Spec("open"));
    file.CreateNew('QRVX', 'TEXT');
    ASSERT_TRUE(fs::exists(folder + "/._open"));
    file.Open(fsRdWrPerm);
    MFileSpec spec = file.GetFileSpec();
    spec.Delete(true);
    EXPECT_FALSE(fs::exists(folder + "/open"));
    EXPECT_FALSE(fs::exists(folder + "/._open"));
    char bytes[] = "still open";
    EXPECT_NO_THROW(file.WriteSome(bytes, 10));
    EXPECT_NO_THROW(file.Close());
}

// The same rule one level up: an open file, with its companion, must not keep the folder that
// holds it from being removed.
TEST_F(FileTest, DeletingAFolderThatHoldsAnOpenFileRemovesTheWholeFolder)
{
    fs::create_directory(folder + "/holder");
    CDataFile file;
    file.SpecifySpec(Spec("open", "holder"));
    file.CreateNew('QRVX', 'TEXT');
    file.Open(fsRdWrPerm);
    Spec("holder").Delete(true);
    EXPECT_FALSE(fs::exists(folder + "/holder"));
    char bytes[] = "still open";
    EXPECT_NO_THROW(file.WriteSome(bytes, 10));
    EXPECT_NO_THROW(file.Close());
}

TEST_F(FileTest, AnOpenFileInAReadOnlyFolderStaysAndReportsAnAccessError)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    fs::create_directory(folder + "/locked");
    CDataFile file;
    file.SpecifySpec(Spec("open", "locked"));
    file.CreateNew('QRVX', 'TEXT');
    file.Open(fsRdWrPerm);
    // The permission is taken away after the file is created and opened, because creating it and
    // its companion needs write access to the folder. The deletion then fails with an access error
    // and leaves the file in place.
    fs::permissions(folder + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
    MFileSpec spec = file.GetFileSpec();
    EXPECT_EQ(FailureError([&] { spec.Delete(true); }), afpAccessDenied);
    fs::permissions(folder + "/locked", fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(folder + "/locked/open"));
    file.Close();
}

// The order is what protects the document: the new contents are written completely to the
// temporary file and closed, then the two files trade contents, and the old version is thrown out
// last. Until the exchange "document" is untouched.
TEST_F(FileTest, SafeSaveExchangesAFreshCopyWithTheRealFile)
{
    Write("document", "old version");
    CDataFile temporary;
    temporary.SpecifySpec(Spec("document.tmp"));
    temporary.CreateNew();
    temporary.Open(fsRdWrPerm);
    Handle data = HandleOf("new version");
    temporary.WriteAll(data);
    DisposeHandle(data);
    temporary.Close();

    FSRef temporaryRef = MFileSpec(temporary.GetFileSpec()).GetResolvedFSRef(true);
    FSRef realRef = Spec("document").GetResolvedFSRef(true);
    ASSERT_EQ(FSExchangeObjectsCompat(&temporaryRef, &realRef, nullptr, nullptr), noErr);
    EXPECT_EQ(Read("document.tmp"), "old version");
    // The temporary object still goes by the name "document.tmp", which holds the old version
    // since the exchange, so throwing it out leaves the new contents under the real name.
    temporary.ThrowOut();
    EXPECT_EQ(Read("document"), "new version");
    EXPECT_FALSE(fs::exists(folder + "/document.tmp"));
}

TEST_F(FileTest, AliasFilesBindTheObjectToTheirTarget)
{
    Write("target", "through the alias");
    fs::create_symlink(folder + "/target", folder + "/alias");
    CDataFile file;
    // Binding to a link binds to what it points to, so the name, the opening and the reading all
    // concern "target".
    file.SpecifySpec(Spec("alias"));
    EXPECT_EQ(file.GetName(), "target");
    file.Open(fsRdPerm);
    Handle all = file.ReadAll();
    EXPECT_EQ(std::string(*all, size_t(GetHandleSize(all))), "through the alias");
    DisposeHandle(all);
}

TEST_F(FileTest, ResourceForksAreAddedToExistingFilesAndOpened)
{
    Write("both", "data fork");
    CResFile file;
    file.SpecifySpec(Spec("both"));
    EXPECT_FALSE(file.HasResFork());
    EXPECT_EQ(FailureError([&] { file.Open(fsRdPerm); }),
        eofErr); // no resource map yet
    EXPECT_FALSE(file.IsOpen());

    // On an existing file CreateNew adds the resource fork and leaves the data fork alone. Once
    // the fork exists, a second call fails with dupFNErr and does not empty it.
    file.CreateNew('QRVX', 'rsrc');
    EXPECT_TRUE(file.HasResFork());
    EXPECT_EQ(Read("both"), "data fork");
    EXPECT_EQ(FailureError([&] { file.CreateNew('QRVX', 'rsrc'); }), dupFNErr);

    // The current resource file is global state, so it is saved here and set again after each use.
    ResFileRefNum before = CurResFile();
    file.Open(fsRdWrPerm);
    ASSERT_TRUE(file.IsOpen());
    // AddResource puts the resource into the current file, so this has to come first or the
    // payload would land elsewhere.
    file.MakeCurrent();
    // The handle belongs to the resource file once it is added, so the test does not dispose of
    // it.
    AddResource(HandleOf("payload"), 'TEST', 128, reinterpret_cast<ConstStr255Param>("\0"));
    ASSERT_EQ(ResError(), noErr);
    file.Update();
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    UseResFile(before);

    // A second object opens the file anew, which shows that the payload was written to disk and is
    // not just left in the first object's memory.
    CResFile again;
    again.SpecifySpec(Spec("both"));
    again.Open(fsRdPerm);
    again.MakeCurrent();
    // Get1Resource looks in the current file alone, so a resource with the same type and id in
    // another open file cannot satisfy the check.
    Handle resource = Get1Resource('TEST', 128);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(std::string(*resource, size_t(GetHandleSize(resource))), "payload");
    UseResFile(before);

    CResFile fresh;
    fresh.SpecifySpec(Spec("new-resources"));
    // Here no file exists yet, so CreateNew has to make both the file and its resource fork, and
    // set the creator too.
    fresh.CreateNew('QRVX', 'rsrc');
    EXPECT_TRUE(fresh.HasResFork());
    EXPECT_EQ(MFileSpec(fresh.GetFileSpec()).GetCreator(), 'QRVX');

    CResFile missing;
    missing.SpecifySpec(Spec("missing"));
    EXPECT_EQ(FailureError([&] { missing.Open(fsRdPerm); }), fnfErr);
}

} // namespace
