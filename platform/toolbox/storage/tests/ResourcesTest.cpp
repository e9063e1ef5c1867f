/*
 * Runs the Resource Manager calls on real files and checks what they find, what reaches the disk
 * and which error they leave in ResError. The fixture gives each test a folder named after it and
 * tracks the files it opens, since opening one makes it the current file, where lookups start
 * before going down the chain. To see what was saved, tests open the file again read-only or read
 * its raw bytes, so that handles still in memory cannot answer for the disk. ResError tells of the
 * latest call, so a check has to follow directly on the call it is about.
 */
#include "HexFixture.h"
#include "SmallVolume.h"

#include "support/KillWhileSaving.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/CoreEndian.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/MoreFilesExtras.h"
#include "toolbox/storage/ResourceMap.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The string list "ab", "c".
const std::string kNamesList("\x00\x02\x02\x61\x62\x01\x63", 7);

// Widens each byte to one UTF-16 unit, which is right for ASCII alone.
std::u16string Utf16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

const UniChar* Chars(const std::u16string& text)
{
    return reinterpret_cast<const UniChar*>(text.data());
}

// Copies by the handle's size, so zero bytes inside the contents survive. The handle must be
// loaded, as a purged one has no data to copy.
std::string Bytes(Handle h)
{
    return std::string(*h, size_t(GetHandleSize(h)));
}

Handle HandleWith(const std::string& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// A Pascal string literal: P("abc").
std::basic_string<unsigned char> P(const std::string& text)
{
    // The length byte comes first and holds at most 255, so a longer text does not fit. An empty
    // text gives a single zero byte, which AddResource stores as no name at all.
    std::basic_string<unsigned char> pascal(1, static_cast<unsigned char>(text.size()));
    pascal.append(text.begin(), text.end());
    return pascal;
}

// Gives an empty vector for a file that cannot be opened as well as for an empty one.
std::vector<UInt8> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<UInt8>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Holds the test's folder, the name of the data fork for the FS calls, and the reference numbers
// still to be closed. Open and Close keep that list; a test that opens a new path by another call
// adds the number itself.
class ResourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        mFolder = quorvex_test::TestHome().MakeFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(mFolder.c_str()), &mFolderRef, nullptr), noErr);
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        mDataFork.assign(reinterpret_cast<const char16_t*>(dataFork.unicode), dataFork.length);
        mBase = CurResFile();
    }

    void TearDown() override
    {
        // Picks up what a test left open when an ASSERT ended it early. It calls CloseResFile
        // directly, as Close would erase from mOpened during the loop over it.
        for (ResFileRefNum refNum : mOpened)
            CloseResFile(refNum);
        // Loading is a process-wide switch: a test that stopped between its two SetResLoad calls
        // would leave it off for the next one.
        SetResLoad(true);
        EXPECT_EQ(CurResFile(), mBase) << "a test left a resource file open";
    }

    std::string PathOf(const std::string& name) const { return mFolder + "/" + name; }

    FSRef RefOf(const std::string& name) const
    {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(PathOf(name).c_str()), &ref, nullptr), noErr);
        return ref;
    }

    // A new data-fork resource file, as bundles and preference files keep them.
    FSRef CreateDataForkFile(const std::string& name)
    {
        std::u16string unicode = Utf16(name);
        FSRef ref;
        EXPECT_EQ(FSCreateResourceFile(&mFolderRef, unicode.size(), Chars(unicode), kFSCatInfoNone, nullptr,
                      mDataFork.size(), Chars(mDataFork), &ref, nullptr),
            noErr);
        return ref;
    }

    // Opens the data fork as a resource file, which also makes it the current file. On failure the
    // result is kResFileNotOpened and nothing goes on the list, so callers check the number.
    ResFileRefNum Open(const FSRef& ref, SInt8 permission)
    {
        ResFileRefNum refNum = kResFileNotOpened;
        OSErr err = FSOpenResourceFile(&ref, mDataFork.size(), Chars(mDataFork), permission, &refNum);
        EXPECT_EQ(err, ResError());
        // Numbers go in at the front, so TearDown closes the newest file first.
        if (err == noErr)
            mOpened.insert(mOpened.begin(), refNum);
        return refNum;
    }

    void Close(ResFileRefNum refNum)
    {
        std::erase(mOpened, refNum);
        CloseResFile(refNum);
        EXPECT_EQ(ResError(), noErr);
    }

    // A data-fork resource file holding (type, id, name, bytes) resources, closed again.
    void MakeFile(
        const std::string& name, const std::vector<std::tuple<ResType, ResID, std::string, std::string>>& resources)
    {
        // The file just opened is the current one, and AddResource adds to that. The handles then
        // belong to the file, so nothing here disposes of them.
        ResFileRefNum refNum = Open(CreateDataForkFile(name), fsRdWrPerm);
        ASSERT_GT(refNum, 0);
        for (const auto& [type, id, resourceName, bytes] : resources) {
            AddResource(HandleWith(bytes), type, id, P(resourceName).c_str());
            ASSERT_EQ(ResError(), noErr);
        }
        Close(refNum);
    }

    std::string mFolder;
    FSRef mFolderRef;
    std::u16string mDataFork;
    ResFileRefNum mBase = 0;
    std::vector<ResFileRefNum> mOpened;
};

TEST_F(ResourcesTest, WritesTheGoldenFileAndReadsItBack)
{
    FSRef ref = CreateDataForkFile("golden.rsrc");
    ResFileRefNum refNum = Open(ref, fsRdWrPerm);
    ASSERT_GT(refNum, 1);
    EXPECT_EQ(CurResFile(), refNum);
    Handle names = HandleWith(kNamesList);
    AddResource(names, 'STR#', 128, P("Names").c_str());
    EXPECT_EQ(ResError(), noErr);
    // SetResAttrs replaces the whole set of attributes, so the new flag is or-ed into those the
    // handle already has.
    SetResAttrs(names, ResAttributes(GetResAttrs(names) | resPurgeable));
    Handle text = HandleWith("hi");
    AddResource(text, 'TEXT', 200, P("t").c_str());
    SetResAttrs(text, ResAttributes(GetResAttrs(text) | resLocked));
    AddResource(HandleWith(std::string("\x00\x00", 2)), 'STR#', 129, P("").c_str());
    EXPECT_EQ(HomeResFile(text), refNum);
    Close(refNum);

    // No UpdateResFile came before: closing alone wrote the same bytes that ResourceMap gives for
    // these resources. The empty name of 'STR#' 129 comes out as no name.
    EXPECT_EQ(FileBytes(PathOf("golden.rsrc")), quorvex_test::ReadHexFixture("fixtures/ResourceFile.hex"));

    refNum = Open(ref, fsRdPerm);
    ASSERT_GT(refNum, 1);
    EXPECT_EQ(Count1Types(), 2);
    EXPECT_EQ(Count1Resources('STR#'), 2);
    Handle h = Get1Resource('TEXT', 200);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Bytes(h), "hi");
    EXPECT_TRUE(HGetState(h) & kHandleIsResourceMask);
    EXPECT_TRUE(HGetState(h) & kHandleLockedMask);
    EXPECT_EQ(GetResAttrs(h), resLocked);
    EXPECT_EQ(Get1Resource('TEXT', 200), h) << "the same resource gives the same handle";
    ResID id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(h, &id, &type, name);
    EXPECT_EQ(id, 200);
    EXPECT_EQ(type, ResType('TEXT'));
    EXPECT_EQ(std::basic_string<unsigned char>(name, name[0] + 1), P("t"));
    // Null pointers leave out the ID and type. An unnamed resource gives a length byte of 0.
    GetResInfo(Get1Resource('STR#', 129), nullptr, nullptr, name);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(Get1NamedResource('STR#', P("Names").c_str()), Get1IndResource('STR#', 1));
    EXPECT_EQ(GetResAttrs(Get1IndResource('STR#', 1)), resPurgeable);
    EXPECT_EQ(GetResourceSizeOnDisk(Get1IndResource('STR#', 1)), 7);
    ResType first = 0, second = 0;
    Get1IndType(&first, 1);
    Get1IndType(&second, 2);
    EXPECT_EQ(first, ResType('STR#'));
    EXPECT_EQ(second, ResType('TEXT'));
    Close(refNum);
}

TEST_F(ResourcesTest, TheChainIsSearchedFromTheCurrentFileDown)
{
    MakeFile("older.rsrc", { { 'TEXT', 1, "", "older 1" }, { 'TEXT', 2, "", "older 2" }, { 'snd ', 1, "", "s" } });
    MakeFile("newer.rsrc", { { 'TEXT', 1, "", "newer 1" }, { 'TEXT', 3, "", "newer 3" } });
    ResFileRefNum older = Open(RefOf("older.rsrc"), fsRdPerm);
    ResFileRefNum newer = Open(RefOf("newer.rsrc"), fsRdPerm);
    ASSERT_GT(older, 1);
    ASSERT_GT(newer, 1);
    ASSERT_NE(older, newer);
    EXPECT_EQ(CurResFile(), newer);

    EXPECT_EQ(Bytes(GetResource('TEXT', 1)), "newer 1") << "the newest file comes first";
    EXPECT_EQ(Bytes(GetResource('TEXT', 2)), "older 2") << "files below the current one are searched";
    EXPECT_EQ(HomeResFile(GetResource('TEXT', 2)), older);
    EXPECT_EQ(Get1Resource('TEXT', 2), nullptr) << "Get1Resource looks in the current file only";
    EXPECT_EQ(ResError(), resNotFound);
    // Both files hold two, and 'TEXT' 1 counts twice although GetResource finds just the newer
    // one. A type present in both files counts once, so CountTypes sees 'TEXT' and 'snd '.
    EXPECT_EQ(CountResources('TEXT'), 4);
    EXPECT_EQ(Count1Resources('TEXT'), 2);
    EXPECT_EQ(CountTypes(), 2);
    EXPECT_EQ(Count1Types(), 1);
    // Indices 1 and 2 are the newer file's resources, so 3 is the first of the older file, and
    // there is no fifth.
    EXPECT_EQ(Bytes(GetIndResource('TEXT', 3)), "older 1");
    EXPECT_EQ(GetIndResource('TEXT', 5), nullptr);
    EXPECT_EQ(UniqueID('TEXT'), 128);
    ResType type = 0;
    GetIndType(&type, 2);
    EXPECT_EQ(type, ResType('snd '));

    UseResFile(older);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Bytes(GetResource('TEXT', 1)), "older 1") << "files above the current one are not searched";
    EXPECT_EQ(GetResource('TEXT', 3), nullptr);
    EXPECT_EQ(CountTypes(), 2);

    UseResFile(12345);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), older);

    // Makes the newer file current again, so that closing it has to move the current file down the
    // chain.
    UseResFile(newer);
    Close(newer);
    EXPECT_EQ(CurResFile(), older) << "closing the current file makes the one below it current";
    Close(older);
    EXPECT_EQ(GetResource('TEXT', 1), nullptr);
}

TEST_F(ResourcesTest, OpeningAFileTwiceForWritingGivesTheSameReference)
{
    FSRef ref = CreateDataForkFile("twice.rsrc");
    ResFileRefNum first = Open(ref, fsRdWrPerm);
    ASSERT_GT(first, 1);
    ResFileRefNum again = kResFileNotOpened;
    // The direct call leaves mOpened alone: the number is the one already listed and needs a
    // single close.
    ASSERT_EQ(FSOpenResourceFile(&ref, mDataFork.size(), Chars(mDataFork), fsRdWrPerm, &again), noErr);
    EXPECT_EQ(again, first);
    ResFileRefNum reader = Open(ref, fsRdPerm);
    EXPECT_GT(reader, 1);
    EXPECT_NE(reader, first) << "a read-only opening is a path of its own";
    Close(reader);
    Close(first);
}

TEST_F(ResourcesTest, ChangedResourcesPersistAndUnchangedEditsDoNot)
{
    MakeFile("change.rsrc", { { 'TEXT', 1, "", "one" }, { 'TEXT', 2, "", "two" } });
    FSRef ref = RefOf("change.rsrc");
    ResFileRefNum refNum = Open(ref, fsRdWrPerm);
    Handle changed = Get1Resource('TEXT', 1);
    ASSERT_NE(changed, nullptr);
    SetHandleSize(changed, 5);
    std::memcpy(*changed, "ONE!!", 5);
    ChangedResource(changed);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_TRUE(GetResAttrs(changed) & resChanged);
    // For a changed resource ReleaseResource reports no error and keeps the handle, while
    // DetachResource below fails with resAttrErr. Either way the edit is still there for
    // UpdateResFile to write.
    ReleaseResource(changed);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_TRUE(toolbox::IsValidHandle(changed)) << "a changed resource is not released before it is written";
    DetachResource(changed);
    EXPECT_EQ(ResError(), resAttrErr);

    Handle edited = Get1Resource('TEXT', 2);
    std::memcpy(*edited, "TWO", 3); // never marked as changed

    UpdateResFile(refNum);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_FALSE(GetResAttrs(changed) & resChanged);

    // A second path reads its own copies from the file. The handle edited above still says "TWO"
    // in memory, but the unmarked edit must not have reached the disk.
    ResFileRefNum reader = Open(ref, fsRdPerm);
    EXPECT_EQ(Bytes(Get1Resource('TEXT', 1)), "ONE!!");
    EXPECT_EQ(Bytes(Get1Resource('TEXT', 2)), "two");
    Close(reader);
    Close(refNum);
}

// The way preference records are replaced: the new handle is added, written and released at once.
TEST_F(ResourcesTest, WriteResourceStoresAnAddedResourceBeforeTheFileCloses)
{
    FSRef ref = CreateDataForkFile("prefs.rsrc");
    ResFileRefNum refNum = Open(ref, fsRdWrPerm);
    Handle record = HandleWith("record");
    AddResource(record, 'wPoz', 128, nullptr);
    // Writes this one resource at once. Until then it counts as changed, and ReleaseResource would
    // keep the handle.
    WriteResource(record);
    EXPECT_EQ(ResError(), noErr);
    ReleaseResource(record);
    EXPECT_FALSE(toolbox::IsValidHandle(record)) << "a written resource is released";

    ResFileRefNum reader = Open(ref, fsRdPerm);
    EXPECT_EQ(Bytes(Get1Resource('wPoz', 128)), "record");
    Close(reader);
    // With the reader closed the writer is current again. Its handle was released, so this loads
    // the record anew through the writer's own map.
    EXPECT_EQ(Bytes(Get1Resource('wPoz', 128)), "record");
    Close(refNum);
}

// A type with a flipper is big-endian in the file and in the processor's order in memory: the flipper turns what is
// read and what is written, and nothing else.
TEST_F(ResourcesTest, FlippersTurnRecordsBetweenTheFileAndMemory)
{
    // Gets one entry for each flipper call, its currentlyNative: true on the way from memory to
    // the file, false for what was just read.
    std::vector<bool> calls;
    // The lambda captures nothing, so it converts to a plain function pointer; the vector reaches
    // it through refcon.
    CoreEndianFlipProc firstWord
        = [](OSType, OSType, SInt16, void* data, ByteCount size, Boolean currentlyNative, void* refcon) -> OSStatus {
        auto* bytes = static_cast<UInt8*>(data);
        if (size >= 2)
            std::swap(bytes[0], bytes[1]);
        static_cast<std::vector<bool>*>(refcon)->push_back(currentlyNative);
        return noErr;
    };
    ASSERT_EQ(CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, 'FLIP', firstWord, &calls), noErr);
    // 'PLAI' starts with the same two bytes but has no flipper, so it shows that other types pass
    // through unturned.
    MakeFile("flipped.rsrc", { { 'FLIP', 128, "", std::string("\x01\x02rest") }, { 'PLAI', 128, "", "\x01\x02" } });
    EXPECT_EQ(calls, std::vector<bool> { true }) << "written once, from memory";
    // The raw file is searched because Get1Resource would turn the word back and hide what was
    // stored.
    std::vector<UInt8> file = FileBytes(PathOf("flipped.rsrc"));
    const std::string stored("\x02\x01rest");
    EXPECT_NE(std::search(file.begin(), file.end(), stored.begin(), stored.end()), file.end());

    ResFileRefNum refNum = Open(RefOf("flipped.rsrc"), fsRdPerm);
    EXPECT_EQ(Bytes(Get1Resource('FLIP', 128)), std::string("\x01\x02rest"));
    EXPECT_EQ(Bytes(Get1Resource('PLAI', 128)), std::string("\x01\x02"));
    EXPECT_EQ(calls, (std::vector<bool> { true, false }));
    Close(refNum);
    // A null procedure takes the flipper out. That has to happen before the test returns, or the
    // installed refcon would point to a vector that is gone.
    ASSERT_EQ(CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, 'FLIP', nullptr, nullptr), noErr);
    EXPECT_NE(CoreEndianGetFlipper(kCoreEndianResourceManagerDomain, 'FLIP', nullptr, nullptr), noErr);
}

TEST_F(ResourcesTest, RemoveResourceAndSetResInfoAreWrittenOut)
{
    MakeFile("edit.rsrc", { { 'TEXT', 1, "first", "one" }, { 'TEXT', 2, "", "two" }, { 'PICT', 9, "", "p" } });
    FSRef ref = RefOf("edit.rsrc");
    ResFileRefNum refNum = Open(ref, fsRdWrPerm);
    Handle removed = Get1Resource('PICT', 9);
    RemoveResource(removed);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(HomeResFile(removed), kResFileNotOpened) << "no longer a resource";
    EXPECT_FALSE(HGetState(removed) & kHandleIsResourceMask);
    EXPECT_EQ(Bytes(removed), "p") << "the handle stays with the caller";
    DisposeHandle(removed);
    RemoveResource(HandleWith("not a resource"));
    EXPECT_EQ(ResError(), rmvResFailed);

    Handle renamed = Get1Resource('TEXT', 2);
    // The new ID and name reach the file although ChangedResource is not called for this handle.
    SetResInfo(renamed, 20, P("twenty").c_str());
    EXPECT_EQ(ResError(), noErr);
    Handle kept = Get1Resource('TEXT', 1);
    SetResInfo(kept, 10, P("").c_str()); // an empty name keeps the name
    ChangedResource(kept);
    // The map answers to the new ID at once, so this is the same handle as renamed. While
    // protected it refuses both a new ID and removal; clearing the attributes lifts that.
    Handle locked = Get1Resource('TEXT', 20);
    SetResAttrs(locked, resProtected);
    SetResInfo(locked, 21, nullptr);
    EXPECT_EQ(ResError(), resAttrErr);
    RemoveResource(locked);
    EXPECT_EQ(ResError(), rmvResFailed);
    SetResAttrs(locked, 0);
    Close(refNum);

    refNum = Open(ref, fsRdPerm);
    EXPECT_EQ(Count1Types(), 1);
    EXPECT_EQ(Get1Resource('TEXT', 2), nullptr);
    EXPECT_EQ(Bytes(Get1NamedResource('TEXT', P("twenty").c_str())), "two");
    EXPECT_EQ(Bytes(Get1NamedResource('TEXT', P("first").c_str())), "one");
    EXPECT_EQ(HomeResFile(Get1Resource('TEXT', 10)), refNum);
    EXPECT_EQ(Unique1ID('TEXT'), 128);
    Close(refNum);
}

TEST_F(ResourcesTest, GetIndStringReadsItemsOfAStringList)
{
    // The zero bytes inside the literals would end them early, so the lengths are explicit: 2
    // bytes of count and items of 4, 1 and 6 bytes make 13.
    std::string list("\x00\x03\x03one\x00\x05three", 13);
    std::string shortList("\x00\x02\x03one\x09tw", 9); // the second item claims more bytes than there are
    MakeFile("strings.rsrc",
        { { 'STR#', 128, "", list }, { 'STR#', 129, "", shortList }, { 'STR ', 5, "", std::string("\x04word", 5) } });
    ResFileRefNum refNum = Open(RefOf("strings.rsrc"), fsRdPerm);
    struct Case {
        SInt16 list;
        SInt16 index;
        std::string text;
        OSErr err;
    };
    // An index outside the list, here 4, 0 or -1, gives an empty string and no error. An item that
    // runs past the data, 9 bytes claimed and 2 there, gives resNotFound, as does a missing list.
    const Case cases[] = {
        { 128, 1, "one", noErr },
        { 128, 2, "", noErr },
        { 128, 3, "three", noErr },
        { 128, 4, "", noErr },
        { 128, 0, "", noErr },
        { 128, -1, "", noErr },
        { 129, 1, "one", noErr },
        { 129, 2, "", resNotFound },
        { 130, 1, "", resNotFound },
    };
    for (const Case& c : cases) {
        Str255 text;
        // No case expects this length, so a call that leaves the buffer alone is noticed.
        text[0] = 99;
        GetIndString(text, c.list, c.index);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), c.text) << c.list << "/" << c.index;
        EXPECT_EQ(ResError(), c.err) << c.list << "/" << c.index;
    }
    StringHandle word = GetString(5);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(*word + 1), (*word)[0]), "word");
    EXPECT_EQ(GetString(6), nullptr);
    Close(refNum);
}

TEST_F(ResourcesTest, PurgedAndUnloadedResourcesLoadAgain)
{
    MakeFile("purge.rsrc", { { 'DATA', 1, "", "payload" } });
    ResFileRefNum refNum = Open(RefOf("purge.rsrc"), fsRdPerm);
    Handle h = Get1Resource('DATA', 1);
    EmptyHandle(h); // as the Memory Manager purges it
    ASSERT_TRUE(toolbox::IsPurged(h));
    // An emptied handle is still a resource, and loading fills it in place, so copies of the
    // handle held elsewhere stay good.
    LoadResource(h);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Bytes(h), "payload");
    EmptyHandle(h);
    EXPECT_EQ(Get1Resource('DATA', 1), h) << "asking again reloads the same handle";
    EXPECT_EQ(Bytes(h), "payload");
    // Without this the next Get1Resource would return the loaded handle, and nothing would show
    // that SetResLoad(false) holds the data back.
    ReleaseResource(h);
    EXPECT_EQ(ResError(), noErr);

    SetResLoad(false);
    Handle unloaded = Get1Resource('DATA', 1);
    SetResLoad(true);
    ASSERT_NE(unloaded, nullptr);
    EXPECT_TRUE(toolbox::IsPurged(unloaded));
    // The size comes from the file, as the handle holds no data yet.
    EXPECT_EQ(GetMaxResourceSize(unloaded), 7);
    LoadResource(unloaded);
    EXPECT_EQ(Bytes(unloaded), "payload");

    // An unchanged resource may be detached. From here on the handle belongs to the test, which
    // disposes of it after the file is closed.
    DetachResource(unloaded);
    EXPECT_EQ(ResError(), noErr);
    Close(refNum);
    EXPECT_EQ(Bytes(unloaded), "payload") << "a detached handle outlives its file";
    DisposeHandle(unloaded);
}

// Whatever moment an update is killed at, the file reads back with the old resource or the new one, and its type.
TEST_F(ResourcesTest, AKilledUpdateLeavesTheOldFileOrTheNewWholeAndTyped)
{
    // With lengths this far apart, the data and the place of the map differ from one save to the
    // next, so a mix of old and new would not read back as either.
    const std::string contents[] = { std::string(500, 'a'), std::string(2000000, 'b') };
    MakeFile("killed.rsrc", { { 'TEXT', 128, "", contents[0] } });
    FSRef ref = RefOf("killed.rsrc");
    ASSERT_EQ(FSChangeCreatorType(&ref, 'Crea', 'rsrc'), noErr);
    ResFileRefNum writer = kResFileNotOpened;
    quorvex_test::KillWhileSaving(
        100,
        [&](unsigned i) {
            if (i == 0)
                writer = Open(ref, fsRdWrPerm);
            Handle h = Get1Resource('TEXT', 128);
            // The file starts with contents[0], so save 0 writes contents[1], save 1 writes
            // contents[0] and so on: each save changes what is stored.
            const std::string& bytes = contents[(i + 1) % 2];
            SetHandleSize(h, Size(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            ChangedResource(h);
            UpdateResFile(writer);
        },
        [&] {
            ResFileRefNum reader = Open(ref, fsRdPerm);
            ASSERT_GT(reader, 1) << "the file cannot be read: " << ResError();
            Handle h = Get1Resource('TEXT', 128);
            // The null check comes first because Bytes dereferences the handle. Comparing whole
            // strings catches a cut or mixed resource.
            EXPECT_TRUE(h && (Bytes(h) == contents[0] || Bytes(h) == contents[1]));
            Close(reader);
            FSCatalogInfo info;
            // The type was set once, before the first save. A save that put a new file in place of
            // the old one without its Finder info would show here.
            ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
            EXPECT_EQ(reinterpret_cast<const FileInfo*>(info.finderInfo)->fileType, OSType('rsrc'));
        });
}

TEST_F(ResourcesTest, AFullDiskLeavesTheOldFileReadable)
{
    quorvex_test::SmallVolume volume(mFolder, 64);
    if (!volume.Mounted())
        GTEST_SKIP() << "no small volume to fill: " << volume.Error();
    MakeFile("full.rsrc", { { 'TEXT', 128, "", "old" } });
    FSRef ref = RefOf("full.rsrc");
    ResFileRefNum writer = Open(ref, fsRdWrPerm);
    // Adding works in memory alone; the space runs out when UpdateResFile writes the file.
    Handle big = HandleWith(std::string(200000, 'n'));
    AddResource(big, 'BIG ', 1, P("").c_str());
    UpdateResFile(writer);
    EXPECT_EQ(ResError(), dskFulErr);

    ResFileRefNum reader = Open(ref, fsRdPerm);
    ASSERT_GT(reader, 1) << "the file cannot be read: " << ResError();
    EXPECT_EQ(Bytes(Get1Resource('TEXT', 128)), "old");
    Close(reader);
    // Closing the writer saves what is pending, and Close expects no error, so the resource that
    // does not fit has to go first. RemoveResource hands its handle back, hence the DisposeHandle.
    UseResFile(writer);
    RemoveResource(big);
    DisposeHandle(big);
    Close(writer);
}

// Later code saves with UpdateResFile alone: it writes a resource fork through to the disk, as on the Mac.
TEST_F(ResourcesTest, UpdateResFileWritesAResourceForkThrough)
{
    WriteFile(PathOf("document"), { 'd' });
    FSRef ref = RefOf("document");
    HFSUniStr255 fork;
    FSGetResourceForkName(&fork);
    ASSERT_EQ(FSCreateResourceFork(&ref, fork.length, fork.unicode, 0), noErr);
    ResFileRefNum refNum = FSOpenResFile(&ref, fsRdWrPerm);
    ASSERT_GT(refNum, 1);
    // FSOpenResFile opens the resource fork, where Open takes the data fork, so the number is
    // listed here for TearDown.
    mOpened.push_back(refNum);
    AddResource(HandleWith("settings"), 'PREC', 129, P("").c_str());
    UpdateResFile(refNum);
    EXPECT_EQ(ResError(), noErr);

    // Reads the companion file while refNum is still open, so it must be UpdateResFile, not
    // closing, that stored the resource.
    toolbox::AppleDouble companion;
    ASSERT_EQ(toolbox::AppleDouble::Load(PathOf("document"), &companion), toolbox::AppleDouble::State::Valid);
    toolbox::ResourceMap map;
    ASSERT_EQ(map.Read(companion.ResourceFork()), noErr);
    EXPECT_NE(map.Find('PREC', 129), nullptr);
    Close(refNum);
}

TEST_F(ResourcesTest, ResourceForksOfOrdinaryFiles)
{
    FSSpec spec;
    std::string name = "document";
    Str255 pascalName;
    pascalName[0] = UInt8(name.size());
    std::memcpy(pascalName + 1, name.data(), name.size());
    FSRef folderRef = mFolderRef;
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&folderRef, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
    // The error still leaves a usable spec, because the folder exists and just the file is
    // missing; FSpCreateResFile below creates the file from it. The folder's node ID serves as the
    // parent directory ID.
    ASSERT_EQ(FSMakeFSSpec(kFSVolumeRefNum, SInt32(info.nodeID), pascalName, &spec), fnfErr);

    EXPECT_EQ(FSpOpenResFile(&spec, fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), fnfErr);

    FSpCreateResFile(&spec, 'KDVA', 'Liff', -2);
    ASSERT_EQ(ResError(), noErr);
    FInfo finderInfo;
    ASSERT_EQ(FSpGetFInfo(&spec, &finderInfo), noErr);
    EXPECT_EQ(finderInfo.fdCreator, OSType('KDVA'));
    EXPECT_EQ(finderInfo.fdType, OSType('Liff'));
    FSpCreateResFile(&spec, 'KDVA', 'Liff', -2);
    EXPECT_EQ(ResError(), dupFNErr) << "a fork that has a map is left alone";

    ResFileRefNum refNum = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(refNum, 1);
    mOpened.push_back(refNum);
    AddResource(HandleWith("settings"), 'PREC', 129, P("Print Settings").c_str());
    Close(refNum);
    EXPECT_TRUE(FileBytes(PathOf("document")).empty()) << "the data fork is untouched";

    refNum = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(refNum, 1);
    mOpened.push_back(refNum);
    EXPECT_EQ(Bytes(Get1Resource('PREC', 129)), "settings");
    Close(refNum);

    // A file with data and no resource fork gets a map and keeps its data.
    WriteFile(PathOf("plain"), { 'd', 'a', 't', 'a' });
    FSRef plain = RefOf("plain");
    // This file exists but has no map to read, so the error is eofErr instead of the fnfErr above.
    EXPECT_EQ(FSOpenResFile(&plain, fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), eofErr);
    pascalName[0] = 5;
    std::memcpy(pascalName + 1, "plain", 5);
    ASSERT_EQ(FSMakeFSSpec(kFSVolumeRefNum, SInt32(info.nodeID), pascalName, &spec), noErr);
    FSpCreateResFile(&spec, 'KDVA', 'TEXT', -2);
    EXPECT_EQ(ResError(), noErr);
    refNum = FSOpenResFile(&plain, fsRdPerm);
    ASSERT_GT(refNum, 1);
    mOpened.push_back(refNum);
    // The fork now opens because FSpCreateResFile gave it a map, one without types.
    EXPECT_EQ(Count1Types(), 0);
    Close(refNum);
    EXPECT_EQ(FileBytes(PathOf("plain")), (std::vector<UInt8> { 'd', 'a', 't', 'a' }));
}

TEST_F(ResourcesTest, BadFilesAndBadCallsGiveErrors)
{
    std::vector<UInt8> golden = quorvex_test::ReadHexFixture("fixtures/ResourceFile.hex");
    WriteFile(PathOf("cut.rsrc"), std::vector<UInt8>(golden.begin(), golden.end() - 1));
    WriteFile(PathOf("empty.rsrc"), {});
    ResFileRefNum before = CurResFile();
    ResFileRefNum refNum = kResFileNotOpened;
    FSRef cut = RefOf("cut.rsrc");
    EXPECT_EQ(FSOpenResourceFile(&cut, mDataFork.size(), Chars(mDataFork), fsRdPerm, &refNum), mapReadErr);
    EXPECT_EQ(refNum, kResFileNotOpened);
    FSRef empty = RefOf("empty.rsrc");
    // A file of no bytes gives eofErr, which sets it apart from the mapReadErr of a damaged one.
    EXPECT_EQ(FSOpenResourceFile(&empty, mDataFork.size(), Chars(mDataFork), fsRdPerm, &refNum), eofErr);
    EXPECT_EQ(CurResFile(), before) << "a file that did not open leaves the chain alone";
    EXPECT_EQ(FileBytes(PathOf("cut.rsrc")).size(), golden.size() - 1) << "and is not touched";

    FSRef made = CreateDataForkFile("made.rsrc");
    std::u16string name = Utf16("made.rsrc");
    EXPECT_EQ(FSCreateResourceFile(&mFolderRef, name.size(), Chars(name), kFSCatInfoNone, nullptr, mDataFork.size(),
                  Chars(mDataFork), nullptr, nullptr),
        dupFNErr);
    EXPECT_EQ(FSCreateResourceFork(&made, mDataFork.size(), Chars(mDataFork), 0), errFSForkExists);

    ResFileRefNum reader = Open(made, fsRdPerm);
    Handle data = HandleWith("x");
    // A refused AddResource does not take the handle over, so data is still a plain handle and can
    // go to the writer below.
    AddResource(data, 'TEXT', 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed) << "a file opened read-only takes no resources";
    Close(reader);

    ResFileRefNum writer = Open(made, fsRdWrPerm);
    AddResource(nullptr, 'TEXT', 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    AddResource(data, 'TEXT', 1, nullptr);
    EXPECT_EQ(ResError(), noErr);
    AddResource(data, 'TEXT', 2, nullptr);
    EXPECT_EQ(ResError(), addResFailed) << "a handle is one resource at most";
    EXPECT_EQ(Unique1ID('TEXT'), 128);

    // This handle was never added to a file. GetResAttrs returns 0 for it, the same as for a
    // resource without attributes, so ResError is what tells the two apart.
    Handle stranger = HandleWith("y");
    ReleaseResource(stranger);
    EXPECT_EQ(ResError(), resNotFound);
    DetachResource(stranger);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(GetResAttrs(stranger), 0);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(HomeResFile(stranger), kResFileNotOpened);
    EXPECT_EQ(Get1IndResource('TEXT', 2), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    DisposeHandle(stranger);
    UpdateResFile(999);
    EXPECT_EQ(ResError(), resFNotFound);
    CloseResFile(999);
    EXPECT_EQ(ResError(), resFNotFound);
    Close(writer);
}

} // namespace
