#include "ScratchResourceFile.h"
#include "foundation/CException.h"
#include "foundation/CFolderScanner.h"
#include "foundation/CSimpleFolderScanner.h"
#include "foundation/DesktopIcons.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string NameOf(const FSSpec& spec)
{
    return std::string(reinterpret_cast<const char*>(spec.name) + 1, spec.name[0]);
}

FSSpec SpecOf(const std::string& path)
{
    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    return MFileSpec(ref).GetResolvedFSSpec(false);
}

// The error that a call fails with, 0 when it does not fail.
using quorvex_test::FailureOf;

// The names of a scanner's list, in order; the list and its records are
// deleted.
std::vector<std::string> TakeNames(CPtrArray<FSSpec>* list)
{
    std::vector<std::string> names;
    for (long index = 1; index <= list->GetNumItems(); ++index)
        names.push_back(NameOf(*list->NthItem(index)));
    list->DisposeItems();
    delete list;
    return names;
}

// Records every folder it reports and how deep the walk was then; can stop the
// walk at a chosen file.
class RecordingScanner : public CSimpleFolderScanner {
public:
    using CSimpleFolderScanner::CSimpleFolderScanner;

    void Process1Folder(FSSpec* folder) override { folders.push_back({ NameOf(*folder), GetCurrentDepth() }); }
    void Process1File(FSSpec* file, unsigned long fileType) override
    {
        if (++filesSeen == failAtFile)
            Failure(failWith, 0);
        CSimpleFolderScanner::Process1File(file, fileType);
    }

    std::vector<std::pair<std::string, short>> folders;
    int filesSeen = 0;
    int failAtFile = 0;
    long failWith = 0;
};

class FolderScanTest : public testing::Test {
protected:
    void SetUp() override
    {
        top = quorvex_test::TestHome().MakeFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        gLastError = 0;
    }

    void MakeFile(const std::string& relative, OSType type) const
    {
        std::string path = top + "/" + relative;
        std::ofstream(path) << "x";
        FSRef ref;
        toolbox::FSRefOfPath(path, &ref);
        MFileSpec(ref).ChangeCreatorType('KDVA', type);
    }

    void MakeFolder(const std::string& relative) const { fs::create_directories(top + "/" + relative); }

    FSSpec TopSpec() const { return SpecOf(top); }

    std::string top;
};

TEST_F(FolderScanTest, CollectsTheFilesOfTheAcceptedTypes)
{
    MakeFolder("sub");
    MakeFile("a.rawb", 'RAWB');
    MakeFile("b.clut", 'CLUT');
    MakeFile("c.txt", 'TEXT');
    MakeFile("sub/d.rawb", 'RAWB');
    MakeFile("sub/e.pict", 'PICT');
    MakeFile("z.clut", 'CLUT');

    struct {
        std::vector<OSType> added;
        std::vector<OSType> removed;
        std::vector<std::string> expected;
    } cases[] = {
        { {}, {}, { "a.rawb", "b.clut", "c.txt", "d.rawb", "e.pict", "z.clut" } },
        { { 'RAWB', 'CLUT' }, {}, { "a.rawb", "b.clut", "d.rawb", "z.clut" } },
        // A type added twice stays accepted until it is removed twice.
        { { 'RAWB', 'RAWB' }, { 'RAWB' }, { "a.rawb", "d.rawb" } },
        // Removing the only type accepts every file again.
        { { 'CLUT' }, { 'CLUT' }, { "a.rawb", "b.clut", "c.txt", "d.rawb", "e.pict", "z.clut" } },
        { { 'CLUT' }, { 'RAWB' }, { "b.clut", "z.clut" } },
    };
    for (const auto& c : cases) {
        FSSpec spec = TopSpec();
        CSimpleFolderScanner scanner(&spec);
        for (OSType type : c.added)
            scanner.AddType(type);
        for (OSType type : c.removed)
            scanner.RemoveType(type);
        EXPECT_EQ(TakeNames(scanner.ScanFolder(nullptr)), c.expected) << c.added.size() << " " << c.removed.size();
    }
}

TEST_F(FolderScanTest, ListsComeFromTheCallerOrAreMadeForIt)
{
    MakeFile("a.rawb", 'RAWB');
    FSSpec spec = TopSpec();
    CSimpleFolderScanner scanner(&spec);
    scanner.AddType('ZZZZ');
    CPtrArray<FSSpec>* made = scanner.ScanFolder(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetNumItems(), 0);
    delete made;

    // A given list is added to, and its records stay with it when the scanner
    // goes.
    CPtrArray<FSSpec>* given = new CPtrArray<FSSpec>;
    given->Add(new FSSpec(spec));
    {
        CSimpleFolderScanner other(&spec);
        EXPECT_EQ(other.ScanFolder(given), given);
        EXPECT_EQ(other.GetSpecList(), given);
    }
    EXPECT_EQ(TakeNames(given), (std::vector<std::string> { NameOf(spec), "a.rawb" }));
}

// Folders d2 ... d101 nested in the top folder (level 1), each folder dN
// holding the file aN (listed before dN+1).
TEST_F(FolderScanTest, SearchDepthBoundsTheWalk)
{
    std::string relative;
    MakeFile("a1", 'TEXT');
    for (int level = 2; level <= 101; ++level) {
        relative += "/d" + std::to_string(level);
        MakeFolder(relative);
        MakeFile(relative + "/a" + std::to_string(level), 'TEXT');
    }

    struct {
        short depth;
        size_t files;
        short deepestReport;
    } cases[] = {
        { 100, 100, 100 }, // the default: d101 is reported from level 100 but not entered
        { 1, 1, 1 },
        { 3, 3, 3 },
        { -1, 101, 100 },
    };
    for (const auto& c : cases) {
        FSSpec spec = TopSpec();
        RecordingScanner scanner(&spec);
        EXPECT_EQ(scanner.GetSearchDepth(), 100);
        scanner.SetSearchDepth(c.depth);
        std::vector<std::string> names = TakeNames(scanner.ScanFolder(nullptr));
        ASSERT_EQ(names.size(), c.files) << c.depth;
        EXPECT_EQ(names.back(), "a" + std::to_string(c.files));
        ASSERT_FALSE(scanner.folders.empty());
        EXPECT_EQ(scanner.folders.back().second, c.deepestReport) << c.depth;
        EXPECT_EQ(scanner.folders.back().first, "d" + std::to_string(c.deepestReport + 1)) << c.depth;
        EXPECT_EQ(scanner.GetCurrentDepth(), 0);
    }
}

TEST_F(FolderScanTest, AliasesStandForTheirTargets)
{
    std::string outside = quorvex_test::TestHome().MakeFolder("outside-the-tree");
    std::ofstream(outside + "/x") << "x";
    FSRef ref;
    toolbox::FSRefOfPath(outside + "/x", &ref);
    MFileSpec(ref).ChangeCreatorType('KDVA', 'CLUT');
    fs::create_symlink(outside + "/x", top + "/alias-of-x");
    MakeFile("a.clut", 'CLUT');
    // A folder alias that leads back to the top folder.
    fs::create_directory_symlink(top, top + "/loop");

    // A folder alias to a folder outside the tree, and a second alias of the same folder.
    std::string away = quorvex_test::TestHome().MakeFolder("away");
    std::ofstream(away + "/y.clut") << "y";
    toolbox::FSRefOfPath(away + "/y.clut", &ref);
    MFileSpec(ref).ChangeCreatorType('KDVA', 'CLUT');
    fs::create_directory_symlink(away, top + "/to-away");
    fs::create_directory_symlink(away, top + "/to-away-again");

    FSSpec spec = TopSpec();
    RecordingScanner scanner(&spec);
    scanner.AddType('CLUT');
    scanner.SetSearchDepth(3);
    std::vector<std::string> names = TakeNames(scanner.ScanFolder(nullptr));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "a.clut", "x", "y.clut" }));
    // The folder reported is the alias's target, once; the loop back to the top folder is not walked again.
    ASSERT_EQ(scanner.folders.size(), 1u);
    EXPECT_EQ(scanner.folders[0].first, "away");

    // A second scan by the same scanner meets everything afresh.
    EXPECT_EQ(TakeNames(scanner.ScanFolder(nullptr)).size(), 3u);
}

// Two aliases in a sub-folder, both leading back to the top: followed blindly, the walk doubles at every level.
TEST_F(FolderScanTest, AliasesLeadingBackUpDoNotMultiplyTheWalk)
{
    MakeFile("only", 'TEXT');
    MakeFolder("sub");
    fs::create_directory_symlink(top, top + "/sub/up");
    fs::create_directory_symlink(top, top + "/sub/up-again");

    FSSpec spec = TopSpec();
    RecordingScanner scanner(&spec);
    scanner.SetSearchDepth(12);
    EXPECT_EQ(TakeNames(scanner.ScanFolder(nullptr)), (std::vector<std::string> { "only" }));
    EXPECT_EQ(scanner.folders.size(), 1u);

    RecordingScanner unbounded(&spec);
    EXPECT_EQ(TakeNames(unbounded.ScanFolder(nullptr)), (std::vector<std::string> { "only" }));
}

TEST_F(FolderScanTest, CancellingEndsTheScanQuietlyAndOtherFailuresPassOn)
{
    MakeFolder("sub");
    MakeFile("a", 'TEXT');
    MakeFile("sub/b", 'TEXT');
    MakeFile("sub/c", 'TEXT');
    FSSpec spec = TopSpec();

    RecordingScanner cancelled(&spec);
    cancelled.failAtFile = 3;
    cancelled.failWith = userCanceledErr;
    EXPECT_EQ(TakeNames(cancelled.ScanFolder(nullptr)), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(cancelled.GetCurrentDepth(), 0);

    RecordingScanner failing(&spec);
    failing.failAtFile = 2;
    failing.failWith = fnfErr;
    CPtrArray<FSSpec> list;
    EXPECT_EQ(FailureOf([&] { failing.ScanFolder(&list); }), fnfErr);
    EXPECT_EQ(failing.GetCurrentDepth(), 0);
    EXPECT_EQ(list.GetNumItems(), 1);
    list.DisposeItems();
    // A list the scanner made for a failing scan does not outlive it.
    failing.filesSeen = 0;
    EXPECT_EQ(FailureOf([&] { failing.ScanFolder(nullptr); }), fnfErr);
    EXPECT_EQ(failing.GetSpecList(), nullptr);
}

TEST_F(FolderScanTest, OnlyFoldersCanBeScanned)
{
    MakeFile("file", 'TEXT');
    FSSpec file = SpecOf(top + "/file");
    EXPECT_EQ(FailureOf([&] { CFolderScanner scanner(&file); }), paramErr);
    EXPECT_EQ(FailureOf([&] { CSimpleFolderScanner scanner(nullptr); }), paramErr);

    MakeFolder("gone");
    FSSpec gone = SpecOf(top + "/gone");
    CSimpleFolderScanner scanner(&gone);
    fs::remove(top + "/gone");
    EXPECT_EQ(FailureOf([&] { scanner.ScanFolder(nullptr); }), paramErr);
}

// Icons: no volume has a desktop database, so they come from resources.
std::string Filled(size_t size, char c)
{
    return std::string(size, c);
}

std::string SlutEntry(OSType fileType, SInt32 id)
{
    std::string bytes;
    for (UInt32 value : { UInt32(fileType), UInt32(id) })
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char(value >> shift);
    return bytes;
}

std::string Contents(Handle h)
{
    return std::string(*h, size_t(GetHandleSize(h)));
}

TEST_F(FolderScanTest, VolumesKeepNoDesktopDatabase)
{
    short dtRefNum = 99;
    EXPECT_EQ(GetDTRefNumFromVRefNum(kFSVolumeRefNum, &dtRefNum), wrongVolTypErr);
    EXPECT_EQ(GetDTRefNumFromVRefNum(7, &dtRefNum), nsvErr);
    EXPECT_EQ(GetVolIconResID(kFSVolumeRefNum), -3995);
    DTPBRec request {};
    EXPECT_EQ(PBDTGetIconFromAnyVolume(&request, kFSVolumeRefNum), afpItemNotFound);
    EXPECT_EQ(PBDTGetIconFromAnyVolume(&request, -1), afpItemNotFound);
}

TEST_F(FolderScanTest, IconsComeFromTheTableOrTheGenericDocumentIcon)
{
    ScratchResourceFile icons("icons",
        { { 'slut', -16549, SlutEntry('RAWB', 200) + SlutEntry('PICT', 300) + SlutEntry('RAWB', 201) + "odd" },
            { 'ICN#', 200, Filled(256, 'r') }, { 'ICN#', -4000, Filled(256, 'g') }, { 'ics#', 200, Filled(10, 's') },
            { 'ics#', -4000, Filled(64, 'G') } });

    struct {
        OSType iconType;
        OSType fileType;
        std::string expected; // empty: no icon
    } cases[] = {
        { 'ICN#', 'RAWB', Filled(256, 'r') }, { 'ICN#', 'CLUT', Filled(256, 'g') }, // no entry
        { 'ICN#', 'PICT', Filled(256, 'g') }, // an entry whose icon is missing
        { 'ics#', 'RAWB', Filled(10, 's') + std::string(54, '\0') }, // a short icon leaves the rest clear
        { 'icl8', 'RAWB', "" }, // neither the named nor the generic icon exists
        { 'ICON', 'RAWB', "" }, // not an icon type of the desktop
    };
    for (const auto& c : cases) {
        Handle icon = DTDBIconGetter(c.iconType, c.fileType, 'KDVA', kFSVolumeRefNum);
        if (c.expected.empty()) {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(Contents(icon), c.expected);
        EXPECT_EQ(HGetState(icon) & (kHandleLockedMask | kHandlePurgeableMask), kHandlePurgeableMask);
        DisposeHandle(icon);
    }

    MakeFile("pixels", 'RAWB');
    FSSpec file = SpecOf(top + "/pixels");
    IconSuiteRef suite = DTDBFSIconSuiteGetter(&file);
    ASSERT_NE(suite, nullptr);
    Handle member = nullptr;
    ASSERT_EQ(GetIconFromSuite(&member, suite, 'ICN#'), noErr);
    EXPECT_EQ(Contents(member), Filled(256, 'r'));
    EXPECT_NE(GetIconFromSuite(&member, suite, 'icl8'), noErr);
    DisposeIconSuite(suite, true);
    FSSpec missing = SpecOf(top + "/pixels");
    fs::remove(top + "/pixels");
    EXPECT_EQ(DTDBFSIconSuiteGetter(&missing), nullptr);

    // The generic suite takes the resources of that id from the chain.
    suite = DTDBGenericIconSuiteGetter(-4000);
    ASSERT_NE(suite, nullptr);
    ASSERT_EQ(GetIconFromSuite(&member, suite, 'ics#'), noErr);
    EXPECT_EQ(Contents(member), Filled(64, 'G'));
    EXPECT_NE(GetIconFromSuite(&member, suite, 'icl8'), noErr);
    DisposeIconSuite(suite, true);
}

TEST_F(FolderScanTest, CustomIconsComeFromTheFilesOwnResources)
{
    MakeFile("plain", 'TEXT');
    FSSpec plain = SpecOf(top + "/plain");
    ResFileRefNum before = CurResFile();
    EXPECT_EQ(DTDBCustomIconSuiteGetter(&plain), nullptr);

    FSSpec decorated {};
    std::string name = "decorated";
    FSMakeFSSpec(
        plain.vRefNum, plain.parID, (ConstStr255Param)(std::string(1, char(name.size())) + name).c_str(), &decorated);
    FSpCreateResFile(&decorated, 'KDVA', 'TEXT', 0);
    ASSERT_EQ(ResError(), noErr);
    ResFileRefNum writing = FSpOpenResFile(&decorated, fsRdWrPerm);
    ASSERT_NE(writing, kResFileNotOpened);
    Handle custom = NewHandle(256);
    std::memset(*custom, 'c', 256);
    AddResource(custom, 'ICN#', -16455, (ConstStr255Param) "");
    CloseResFile(writing);
    UseResFile(before);

    IconSuiteRef suite = DTDBCustomIconSuiteGetter(&decorated);
    ASSERT_NE(suite, nullptr);
    Handle member = nullptr;
    ASSERT_EQ(GetIconFromSuite(&member, suite, 'ICN#'), noErr);
    EXPECT_EQ(Contents(member), Filled(256, 'c'));
    EXPECT_NE(GetIconFromSuite(&member, suite, 'ics#'), noErr);
    DisposeIconSuite(suite, true);
    // The file is closed again and the chain is as it was.
    EXPECT_EQ(CurResFile(), before);
    EXPECT_EQ(GetResource('ICN#', -16455), nullptr);
}

} // namespace
