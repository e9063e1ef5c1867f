/*
 * Checks MFileSpec and the older FSSpec helpers against real files, folders and symbolic links in
 * a folder made for the running test. Tests build a spec from a folder reference plus a name, call
 * one operation, then look at the disk through std::filesystem or plain streams, so the code under
 * test does not vouch for itself. Much of the checking follows the form of a spec: it starts as
 * parent and name, becomes a reference once the item is found or created, and falls back when the
 * item is deleted. Failures come as two unrelated exception types, LException and CException, and
 * the helpers KitError and FailureError each catch one of them. The global gLastError is shared by
 * the tests and is cleared before each.
 */
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FileSpecFunctions.h"
#include "foundation/LException.h"
#include "foundation/MFileSpec.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh folder of the test home per test.
class FileSpecTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder takes the name of the running test, so items left by one test are not met by
        // another.
        folder = quorvex_test::TestHome().MakeFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        // KitError compares this global with the code of the exception; a code left by an earlier
        // test could make that comparison pass by accident.
        gLastError = 0;
    }

    // The test folder itself for "", else the item of the last name in the folder
    // the path leads to.
    MFileSpec Spec(const std::string& relative) const
    {
        fs::path path = fs::path(folder) / relative;
        FSRef ref;
        // Joining the folder with "" gives a path that ends in a slash and has an empty file name,
        // so the folder itself cannot be expressed as parent and name and is bound by reference.
        if (relative.empty()) {
            toolbox::FSRefOfPath(folder, &ref);
            return MFileSpec(ref);
        }
        // Just the parent is looked up on disk. For "sub/child" the reference is that of sub and
        // the name is "child", so the item itself need not exist.
        toolbox::FSRefOfPath(path.parent_path(), &ref);
        return MFileSpec(MFileSpec(ref), CBetterString(path.filename().c_str()));
    }

    void Write(const std::string& relative, const std::string& text) const
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the caller goes on. The folder in the path has to exist already, since
        // opening the stream creates none.
        std::ofstream(folder + "/" + relative, std::ios::binary) << text;
    }

    std::string Read(const std::string& relative) const
    {
        std::ifstream in(folder + "/" + relative, std::ios::binary);
        // A file that cannot be opened reads as empty text, the same result as for an empty file.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The status of the link itself is taken, so a dangling link still counts as present. A check
    // that followed links would report it gone before it was deleted.
    bool Exists(const std::string& relative) const { return fs::exists(fs::symlink_status(folder + "/" + relative)); }

    std::string folder;
};

// The kit error code of what the call throws (0 when it throws nothing else or
// nothing).
SInt32 KitError(const std::function<void()>& call)
{
    try {
        call();
    } catch (const LException& exception) {
        // A kit error has to leave the same code in the global as in the exception; checking it
        // here covers each call made through this helper.
        EXPECT_EQ(gLastError, exception.GetErrorCode());
        return exception.GetErrorCode();
    }
    return 0;
}

// Counterpart of KitError for CException, returning its error field, or 0 when nothing is thrown.
// An exception of another type passes through and fails the test, so the choice of helper also
// states which type a call is expected to throw.
SInt32 FailureError(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CException& exception) {
        return exception.error;
    }
    return 0;
}

TEST_F(FileSpecTest, AnItemNamedInAFolderIsCreatedAndThenNamedByReference)
{
    MFileSpec spec = Spec("new.txt");
    EXPECT_EQ(spec.GetForm(), MFileSpec::kParentAndNameForm);
    EXPECT_FALSE(spec.DoesExist());
    EXPECT_FALSE(spec.IsDirectory());
    EXPECT_EQ(spec.GetFileName(), "new.txt");
    EXPECT_EQ(KitError([&] { spec.GetPathName(); }),
        fnfErr); // never the folder's path

    spec.CreateFile();
    EXPECT_EQ(spec.GetForm(), MFileSpec::kReferenceForm);
    EXPECT_TRUE(Exists("new.txt"));
    EXPECT_EQ(spec.GetPathName(), folder + "/new.txt");
    EXPECT_FALSE(spec.IsDirectory());

    // A failed lookup must not stick. The first DoesExist finds nothing, the folder is then made
    // without the spec's knowledge, and the second DoesExist finds it and moves the spec to the
    // reference form as a side effect.
    MFileSpec later = Spec("later");
    EXPECT_FALSE(later.DoesExist());
    fs::create_directory(folder + "/later");
    EXPECT_TRUE(later.DoesExist());
    EXPECT_EQ(later.GetForm(), MFileSpec::kReferenceForm);
    EXPECT_TRUE(later.IsDirectory());
    EXPECT_FALSE(later.IsVolume());

    // The root directory counts as a volume, while the ordinary folder above is a directory
    // without being one.
    FSRef root;
    toolbox::FSRefOfPath("/", &root);
    EXPECT_TRUE(MFileSpec(root).IsVolume());
}

// The split happens at the last period, so "archive.tar.gz" gives "gz" and "archive.tar". A final
// period belongs to neither part: "trailing." gives "" and "trailing". None of these files is
// created, so the answers come from the name alone.
TEST_F(FileSpecTest, ExtensionsAreTheTextAfterTheLastPeriod)
{
    struct Case {
        const char* name;
        const char* extension;
        const char* base;
    } cases[] = { { "image.tif", "tif", "image" }, { "archive.tar.gz", "gz", "archive.tar" },
        { "README", "", "README" }, { "trailing.", "", "trailing" } };
    for (const Case& c : cases) {
        MFileSpec spec = Spec(c.name);
        EXPECT_EQ(spec.GetExtension(), c.extension) << c.name;
        EXPECT_EQ(spec.GetFileNameNoExt(), c.base) << c.name;
    }
}

TEST_F(FileSpecTest, SetExtensionReplacesTheExtensionWithinTheNameLimit)
{
    MFileSpec spec = Spec("image.pict");
    spec.SetExtension("tif");
    EXPECT_EQ(spec.GetFileName(), "image.tif");
    // An empty extension leaves the name as it is; it does not strip the present extension.
    spec.SetExtension("");
    EXPECT_EQ(spec.GetFileName(), "image.tif");

    MFileSpec noExtension = Spec("plain");
    noExtension.SetExtension("txt");
    EXPECT_EQ(noExtension.GetFileName(), "plain.txt");

    // The starting name has 253 + 5 = 258 bytes. With ".tif" the full base would give 257, so the
    // base is cut to 251 and 251 + 4 = 255 bytes remain. The extension is kept whole and the base
    // pays for the limit.
    std::string longBase(253, 'b');
    MFileSpec longName = Spec(longBase + ".pict");
    longName.SetExtension("tif");
    EXPECT_EQ(longName.GetFileName().View(), std::string(251, 'b') + ".tif");
    longName.CreateFile(); // exactly the longest name the file system takes
    EXPECT_TRUE(Exists(std::string(251, 'b') + ".tif"));
    EXPECT_FALSE(longName.IsAlias()) << "found through its shortened legacy name";
    EXPECT_FALSE(longName.IsDirectory());
    // The long-named file above must not be taken for an alias; a real link with a 100-byte name
    // checks that the opposite answer is still possible for long names.
    fs::create_symlink(folder + "/" + std::string(251, 'b') + ".tif", folder + "/" + std::string(100, 'l'));
    EXPECT_TRUE(Spec(std::string(100, 'l')).IsAlias());
}

TEST_F(FileSpecTest, DeleteRemovesWholeTreesAndReportsMissingItemsOnlyWhenAsked)
{
    fs::create_directories(folder + "/tree/inner/deeper");
    Write("tree/a", "a");
    Write("tree/inner/deeper/b", "b");
    MFileSpec tree = Spec("tree");
    // The companion is "._a" beside "a". A folder can be removed from disk only once it is empty,
    // so Delete has to take the companion as well, although folder listings leave it out.
    MFileSpec(Spec("tree/a")).ChangeCreatorType('Crea', 'TEXT'); // a companion file too
    tree.Delete(true);
    EXPECT_FALSE(Exists("tree"));
    EXPECT_EQ(tree.GetForm(),
        MFileSpec::kParentAndNameForm); // still names what is gone
    EXPECT_EQ(tree.GetFileName(), "tree");
    EXPECT_FALSE(tree.DoesExist());

    // The argument decides what a missing item means: with true it is an fnfErr, with false the
    // call returns quietly. A default-made spec, which names nothing, is treated like a missing
    // item.
    EXPECT_EQ(KitError([&] { tree.Delete(true); }), fnfErr);
    EXPECT_EQ(KitError([&] { tree.Delete(false); }), 0);
    EXPECT_EQ(KitError([] { MFileSpec().Delete(true); }), fnfErr);
}

// The tree holds a link to a folder, a link to a file and a link to nothing, and a fourth link is
// deleted directly. Following the folder link while clearing the tree would empty elsewhere, which
// the last two checks would show.
TEST_F(FileSpecTest, DeleteRemovesLinksButNeverWhatTheyPointTo)
{
    fs::create_directories(folder + "/elsewhere/inner");
    Write("elsewhere/inner/kept", "kept");
    Write("elsewhere/file", "file");
    fs::create_directories(folder + "/tree");
    fs::create_directory_symlink(folder + "/elsewhere", folder + "/tree/folder-link");
    fs::create_symlink(folder + "/elsewhere/file", folder + "/tree/file-link");
    fs::create_symlink(folder + "/nowhere", folder + "/tree/dangling");
    fs::create_directory_symlink(folder + "/elsewhere", folder + "/top-link");

    MFileSpec tree = Spec("tree");
    tree.Delete(true);
    EXPECT_FALSE(Exists("tree"));
    MFileSpec link = Spec("top-link");
    link.Delete(true);
    EXPECT_FALSE(Exists("top-link"));
    // While a link exists, GetFileName answers with its target's name; after the deletion the spec
    // has to name the link itself.
    EXPECT_EQ(link.GetFileName(), "top-link");
    EXPECT_FALSE(link.DoesExist());

    EXPECT_EQ(Read("elsewhere/inner/kept"), "kept");
    EXPECT_EQ(Read("elsewhere/file"), "file");
}

TEST_F(FileSpecTest, CreateFileEmptiesAFileButNeverRemovesAFolder)
{
    Write("data", "old contents");
    MFileSpec file = Spec("data");
    // Over an existing file CreateFile succeeds and leaves it empty, while over a folder it fails
    // with dupFNErr and touches nothing inside.
    file.CreateFile();
    EXPECT_EQ(Read("data"), "");

    fs::create_directories(folder + "/keep");
    Write("keep/precious", "yes");
    MFileSpec overFolder = Spec("keep");
    EXPECT_EQ(FailureError([&] { overFolder.CreateFile(); }), dupFNErr);
    EXPECT_EQ(Read("keep/precious"), "yes");

    // A name of 256 bytes is one over the limit of 255. An item whose parent folder is missing is
    // reported as fnfErr.
    EXPECT_EQ(FailureError([&] { Spec(std::string(256, 'n')).CreateFile(); }), errFSNameTooLong);
    EXPECT_EQ(FailureError([&] { Spec("missing-folder/x").CreateFile(); }), fnfErr);
}

TEST_F(FileSpecTest, CreateFolderFailsOverAnyExistingItem)
{
    MFileSpec spec = Spec("made");
    spec.CreateFolder();
    EXPECT_TRUE(fs::is_directory(folder + "/made"));
    EXPECT_TRUE(spec.IsDirectory());
    // Unlike CreateFile over a file, CreateFolder refuses an existing item of its own kind. Its
    // error is an LException, where CreateFile throws a CException.
    EXPECT_EQ(KitError([&] { Spec("made").CreateFolder(); }), dupFNErr);
}

TEST_F(FileSpecTest, RenameMovesTheNameAndNeverReplacesAnotherItem)
{
    Write("old", "moved data");
    Write("taken", "other data");
    MFileSpec spec = Spec("old");
    // Rename changes the item on disk and the spec together: the same object answers to the new
    // name afterwards and is in the reference form.
    spec.Rename("new");
    EXPECT_EQ(spec.GetFileName(), "new");
    EXPECT_EQ(spec.GetForm(), MFileSpec::kReferenceForm);
    EXPECT_FALSE(Exists("old"));
    EXPECT_EQ(Read("new"), "moved data");

    // The target name is in use, so nothing may change: both files keep their contents and the
    // spec keeps the name "new".
    EXPECT_EQ(KitError([&] { spec.Rename("taken"); }), dupFNErr);
    EXPECT_EQ(Read("new"), "moved data");
    EXPECT_EQ(Read("taken"), "other data");
    EXPECT_EQ(spec.GetFileName(), "new");

    spec.Rename("new"); // its own name: nothing happens
    EXPECT_EQ(Read("new"), "moved data");

    // Three names are refused for different reasons: 256 bytes is one too long, "a/b" contains the
    // path separator, and "" is no name. The file must stay in place after each attempt.
    struct Case {
        std::string name;
        OSErr error;
    } bad[] = { { std::string(256, 'x'), errFSNameTooLong }, { "a/b", bdNamErr }, { "", errFSMissingName } };
    for (const Case& c : bad) {
        EXPECT_EQ(KitError([&] { spec.Rename(c.name.c_str()); }), c.error) << c.name.size();
        EXPECT_EQ(Read("new"), "moved data");
    }

    fs::create_directories(folder + "/folder/inside");
    MFileSpec folderSpec = Spec("folder");
    folderSpec.Rename("renamed");
    EXPECT_TRUE(fs::is_directory(folder + "/renamed/inside"));
    // A folder renamed onto an existing file is refused too, so the rule does not depend on the
    // kinds of the two items.
    EXPECT_EQ(KitError([&] { folderSpec.Rename("taken"); }), dupFNErr);

    EXPECT_EQ(KitError([&] { Spec("nothing").Rename("something"); }), fnfErr);
    EXPECT_TRUE(fs::exists(folder)); // the folder of a missing item is not renamed in its place
}

TEST_F(FileSpecTest, FolderContentsListEveryItemButTheCompanions)
{
    EXPECT_TRUE(Spec("").GetFolderContents().empty()) << "an empty folder";
    Write("b", "");
    Write("a", "");
    fs::create_directory(folder + "/c");
    Spec("a").ChangeCreatorType('Crea', 'TEXT');
    // Without the companion on disk the listing below would pass even if it filtered nothing.
    ASSERT_TRUE(Exists("._a"));

    std::vector<MFileSpec> contents = Spec("").GetFolderContents();
    std::vector<std::string> names;
    for (MFileSpec& item : contents) {
        EXPECT_EQ(item.GetForm(), MFileSpec::kReferenceForm);
        names.emplace_back(item.GetFileName().View());
    }
    // The file system promises no order of directory entries, so the names are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "a", "b", "c" }));
    // Asking for the contents of a file or of a missing item gives an empty list and throws
    // nothing.
    EXPECT_TRUE(Spec("a").GetFolderContents().empty()) << "a file";
    EXPECT_TRUE(Spec("missing").GetFolderContents().empty());
}

TEST_F(FileSpecTest, SpecificationsOfOneItemCompareEqual)
{
    Write("file", "x");
    MFileSpec byName = Spec("file");
    // The spec is turned into an FSSpec and back; for an existing item the result is in the
    // reference form and equals a spec built from the name.
    FSSpec legacy = byName.GetResolvedFSSpec(true);
    MFileSpec byFSSpec(legacy);
    EXPECT_EQ(byFSSpec.GetForm(), MFileSpec::kReferenceForm);
    EXPECT_TRUE(byFSSpec == Spec("file"));
    EXPECT_TRUE(byName.GetParent() == Spec(""));
    // Both missing items share the same parent folder, so a comparison that looked at the folder
    // alone would call them equal. The name has to take part.
    EXPECT_FALSE(Spec("one") == Spec("two")) << "missing items in one folder";
    EXPECT_TRUE(Spec("one") == Spec("one"));
    EXPECT_FALSE(Spec("file") == Spec("one"));
    // Either order will do, but two different items must be ordered one way or the other, or an
    // ordered container would treat them as one key.
    EXPECT_TRUE(Spec("one") < Spec("two") || Spec("two") < Spec("one"));

    // A missing item's FSSpec names its folder and the name, and makes the same
    // file spec again.
    FSSpec missing = Spec("not-yet").GetResolvedFSSpec(true);
    MFileSpec fromMissing(missing);
    EXPECT_EQ(fromMissing.GetForm(), MFileSpec::kParentAndNameForm);
    EXPECT_TRUE(fromMissing == Spec("not-yet"));

    MFileSpec copy(byName);
    // Assigning a spec to itself must keep its data; an assignment that released the old contents
    // before copying would lose them.
    copy = copy;
    EXPECT_TRUE(copy == byName);
}

TEST_F(FileSpecTest, GetParentOfNothingFails)
{
    // A spec that names nothing has no parent, and the failure also sets gLastError. A missing
    // item does have one, because its parent folder is stored in the spec.
    EXPECT_EQ(FailureError([] { MFileSpec().GetParent(); }), fnfErr);
    EXPECT_EQ(gLastError, fnfErr);
    EXPECT_TRUE(Spec("missing").GetParent() == Spec(""));
}

TEST_F(FileSpecTest, CreatorAndTypeAreSetAndReadButNotOnFolders)
{
    Write("doc", "");
    MFileSpec spec = Spec("doc");
    spec.ChangeCreatorType('QRVX', 'TIFF');
    EXPECT_EQ(spec.GetCreator(), 'QRVX');
    EXPECT_EQ(spec.GetType(), 'TIFF');
    // Asking a folder for its creator counts as a misuse and gives an assertion failure, whereas
    // setting the codes of a missing item is an ordinary kit error.
    EXPECT_EQ(FailureError([&] { Spec("").GetCreator(); }), kAssertionFailure);
    EXPECT_EQ(KitError([&] { Spec("missing").ChangeCreatorType('a', 'b'); }), fnfErr);

    struct stat info;
    ASSERT_EQ(stat((folder + "/doc").c_str(), &info), 0);
    constexpr SInt64 kSecondsFrom1904To1970 = 2082844800;
    // The file time is moved to the 1904 epoch, cut to 32 bits and multiplied by 1000000 to give
    // microseconds. A file time of 0 gives 2082844800 * 1000000; the cast makes a file time of
    // 2212122496 wrap round to 0.
    EXPECT_EQ(spec.GetLastModified(), SInt64(UInt32(info.st_mtime + kSecondsFrom1904To1970)) * 1000000);
}

TEST_F(FileSpecTest, FinderAliasFilesAndAliasRecordsResolveToTheirTargets)
{
    Write("target", "data");
    fs::create_directory(folder + "/target-folder");
    fs::create_symlink(folder + "/target", folder + "/alias");
    fs::create_symlink(folder + "/target-folder", folder + "/folder-alias");

    // The spec is made from the link's name but answers with the path and name of the target.
    MFileSpec alias = Spec("alias");
    EXPECT_TRUE(alias.IsAlias());
    EXPECT_EQ(alias.GetPathName(), folder + "/target");
    EXPECT_EQ(alias.GetFileName(), "target");

    MFileSpec folderAlias = Spec("folder-alias");
    EXPECT_TRUE(folderAlias.IsDirectory()) << "the target's kind, not the alias file's";

    // This member is static, so a value left by an earlier test would still be in force here.
    MFileSpec::sResolveAliasLock = 0;
    MFileSpec withRecord = Spec("target");
    // The parent's name is available once the alias information has been made; the spec without
    // it, two lines on, answers "Unknown".
    withRecord.MakeAliasInformation();
    EXPECT_EQ(withRecord.GetParentName(), CBetterString(fs::path(folder).filename().c_str()));
    EXPECT_EQ(Spec("target").GetParentName(), "Unknown");

    // An alias record is resolved on first use; once its target is gone its name
    // still comes from the record.
    FSRef targetRef = withRecord.GetResolvedFSRef(true);
    AliasHandle record = nullptr;
    ASSERT_EQ(FSNewAlias(nullptr, &targetRef, &record), noErr);
    MFileSpec fromRecord(record);
    EXPECT_EQ(fromRecord.GetForm(), MFileSpec::kAliasForm);
    EXPECT_TRUE(fromRecord == MFileSpec(record));
    // The target is renamed away, not deleted. The record must not follow it to "moved", and once
    // the old name is back DoesExist finds it again and moves the spec from the alias form to the
    // reference form.
    fs::rename(folder + "/target", folder + "/moved");
    EXPECT_FALSE(fromRecord.DoesExist());
    EXPECT_EQ(fromRecord.GetFileName(), "target");
    fs::rename(folder + "/moved", folder + "/target");
    EXPECT_TRUE(fromRecord.DoesExist());
    EXPECT_EQ(fromRecord.GetForm(), MFileSpec::kReferenceForm);
    // The test owns the record made by FSNewAlias and disposes of it after the last use of the
    // spec built from it.
    DisposeHandle(reinterpret_cast<Handle>(record));

    EXPECT_EQ(FailureError([] { MFileSpec(AliasHandle(nullptr)); }), kAssertionFailure);
}

TEST_F(FileSpecTest, PathsUpTo4095BytesButLegacyPathsBelow255)
{
    std::string deep = folder;
    // Each round adds a slash and 50 letters, 51 bytes, until the path has at least 1000. The
    // single names stay far below the limit for a name, so the length of the whole path is what is
    // tested.
    while (deep.size() < 1000)
        deep += "/" + std::string(50, 'd');
    fs::create_directories(deep);
    FSRef deepRef;
    toolbox::FSRefOfPath(deep, &deepRef);
    EXPECT_EQ(MFileSpec(deepRef).GetPathName(), deep);

    // A Str255 keeps its length in byte 0 and its text from byte 1 on, so it cannot hold the deep
    // path. GetFullPathname has three outcomes here: true with the path filled in, false for a
    // missing item, and a thrown pathTooLongErr when the text does not fit.
    Str255 path;
    FSSpec shallow = Spec("").GetResolvedFSSpec(true);
    EXPECT_TRUE(GetFullPathname(&shallow, path));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path + 1), path[0]), folder);

    FSSpec deepSpec = MFileSpec(deepRef).GetResolvedFSSpec(true);
    EXPECT_EQ(FailureError([&] { GetFullPathname(&deepSpec, path); }), pathTooLongErr);

    FSSpec missing = Spec("missing").GetResolvedFSSpec(true);
    EXPECT_FALSE(GetFullPathname(&missing, path));
}

TEST_F(FileSpecTest, LegacyChildParentAndSameFile)
{
    fs::create_directory(folder + "/sub");
    Write("sub/child", "");
    FSSpec sub = Spec("sub").GetResolvedFSSpec(true);
    FSSpec child;
    EXPECT_EQ(FSpGetChild(&sub, "child", &child), noErr);
    FSSpec expected = Spec("sub/child").GetResolvedFSSpec(true);
    EXPECT_TRUE(SameFile(&child, &expected));
    // A missing child is reported by the return value, yet the FSSpec is still filled in with its
    // name, so it can be used to create the item. Using a file as the parent is thrown as paramErr
    // instead.
    EXPECT_EQ(FSpGetChild(&sub, "missing", &child), fnfErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(child.name + 1), child.name[0]), "missing");
    EXPECT_EQ(FailureError([&] { FSpGetChild(&expected, "x", &child); }), paramErr);

    FSSpec parent;
    EXPECT_EQ(FSpGetParent(&sub, &parent), noErr);
    FSSpec home = Spec("").GetResolvedFSSpec(true);
    EXPECT_TRUE(SameFile(&parent, &home));
    // The same split holds for the parent: a folder gives its parent through the return value,
    // while a file or a missing item makes the call throw, with paramErr and fnfErr.
    EXPECT_EQ(FailureError([&] { FSpGetParent(&expected, &parent); }), paramErr);
    FSSpec gone = Spec("gone").GetResolvedFSSpec(true);
    EXPECT_EQ(FailureError([&] { FSpGetParent(&gone, &parent); }), fnfErr);

    FSSpec upper = expected;
    // Byte 0 of the name is its length, so this changes the first letter from 'c' to 'C'. SameFile
    // ignores case in the name but not a different parent folder id.
    upper.name[1] = 'C';
    EXPECT_TRUE(SameFile(&upper, &expected));
    upper.parID += 1;
    EXPECT_FALSE(SameFile(&upper, &expected));
}

TEST_F(FileSpecTest, ReadOnlyFoldersReportAccessErrors)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    fs::create_directory(folder + "/locked");
    Write("locked/file", "kept");
    // Without write permission the entries can still be looked up, but none can be added, removed
    // or renamed. This is why the three calls below fail with an access error and not with fnfErr.
    fs::permissions(folder + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(FailureError([&] { Spec("locked/new").CreateFile(); }), afpAccessDenied);
    EXPECT_EQ(KitError([&] { Spec("locked/file").Delete(true); }), afpAccessDenied);
    EXPECT_EQ(KitError([&] { Spec("locked/file").Rename("other"); }), afpAccessDenied);
    // As long as write permission is missing nothing can be removed from the folder, so a later
    // cleanup would fail on it.
    fs::permissions(folder + "/locked", fs::perms::owner_all);
    EXPECT_EQ(Read("locked/file"), "kept");
}

TEST_F(FileSpecTest, KitErrorsAreNoFailuresButRecordTheirCode)
{
    // An arbitrary marker: a kit error sets gLastError but must leave gLastMessage alone, so 77
    // has to survive. The value is global and is cleared at the end for the tests that follow.
    gLastMessage = 77;
    try {
        Spec("missing").Delete(true);
        FAIL() << "no exception";
    } catch (const CException&) {
        FAIL() << "a kit error is no CException";
    } catch (...) {
        EXPECT_EQ(gLastError, fnfErr);
        EXPECT_EQ(gLastMessage, 77);
    }
    gLastMessage = 0;
}

} // namespace
