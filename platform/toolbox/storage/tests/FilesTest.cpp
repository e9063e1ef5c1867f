/*
 * Exercises the File Manager calls on real files and folders, checking both the returned error
 * codes and what lies on disk. Most tests make a folder, turn paths into FSRefs with RefOf or
 * CreateFile, act through the calls, and then look again through ReadFork, FinderInfoOf or plain
 * streams. Resource forks and Finder information live in a "._" companion beside the file, so many
 * tests check that the two stay together. Two tests fork a child that exchanges files while the
 * parent watches the folder, and another changes an environment variable and puts it back.
 */
#include "toolbox/storage/Files.h"
#include "FolderNames.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/FileItems.h"
#include "toolbox/storage/FileReplacement.h"
#include "toolbox/storage/Folders.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include "support/TemporaryHome.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A failure is recorded but does not stop the test, because a function that returns a value cannot
// use ASSERT; the reference that comes back is then of no use.
FSRef RefOf(const std::string& path)
{
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    return ref;
}

std::string PathOf(const FSRef& ref)
{
    UInt8 path[4096];
    EXPECT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    return reinterpret_cast<const char*>(path);
}

// No catalogue information is passed, so the file starts without a type and without a companion.
FSRef CreateFile(const std::string& folder, const std::u16string& name)
{
    FSRef parent = RefOf(folder);
    FSRef file;
    EXPECT_EQ(FSCreateFileUnicode(&parent, name.size(), reinterpret_cast<const UniChar*>(name.data()), kFSCatInfoNone,
                  nullptr, &file, nullptr),
        noErr);
    return file;
}

// The caller owns the returned number and has to close it: an open fork keeps its file from being
// deleted and a writer keeps out other writers.
FSIORefNum OpenFork(const FSRef& ref, bool resource, SInt8 permission)
{
    HFSUniStr255 forkName;
    resource ? FSGetResourceForkName(&forkName) : FSGetDataForkName(&forkName);
    FSIORefNum refNum = 0;
    EXPECT_EQ(FSOpenFork(&ref, forkName.length, forkName.unicode, permission, &refNum), noErr);
    return refNum;
}

void WriteFork(const FSRef& ref, bool resource, const std::string& bytes)
{
    FSIORefNum refNum = OpenFork(ref, resource, fsRdWrPerm);
    ByteCount written = 0;
    EXPECT_EQ(FSWriteFork(refNum, fsFromStart, 0, bytes.size(), bytes.data(), &written), noErr);
    // Writing alone would keep the tail of longer old contents; setting the size to the bytes
    // written makes them the whole fork.
    EXPECT_EQ(FSSetForkSize(refNum, fsFromStart, SInt64(bytes.size())), noErr);
    EXPECT_EQ(FSCloseFork(refNum), noErr);
}

std::string ReadFork(const FSRef& ref, bool resource)
{
    FSIORefNum refNum = OpenFork(ref, resource, fsRdPerm);
    SInt64 size = 0;
    EXPECT_EQ(FSGetForkSize(refNum, &size), noErr);
    // Asks for exactly the fork's size, so the read ends with noErr; asking for one byte more
    // would give eofErr. An empty fork gives an empty string.
    std::string bytes(size_t(size), '\0');
    ByteCount actual = 0;
    EXPECT_EQ(FSReadFork(refNum, fsFromStart, 0, bytes.size(), bytes.data(), &actual), noErr);
    EXPECT_EQ(FSCloseFork(refNum), noErr);
    return bytes;
}

// Takes the type before the creator, the reverse of FSChangeCreatorType, so the two are swapped in
// the call.
void SetTypeCreator(const FSRef& ref, OSType type, OSType creator)
{
    ASSERT_EQ(FSChangeCreatorType(&ref, creator, type), noErr);
}

FileInfo FinderInfoOf(const FSRef& ref)
{
    FSCatalogInfo info;
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    FileInfo finder;
    // Copied out rather than read through a cast pointer, so the result does not depend on the
    // local catalogue record.
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return finder;
}

// A length-prefixed string.
struct Pascal {
    // The text may have at most 255 bytes: that is the most the length byte can tell, and with it
    // they fill the array of 256.
    explicit Pascal(const std::string& text)
    {
        bytes[0] = UInt8(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    // The pointer is into this object. A temporary passed straight to a call lasts until the call
    // returns, but the pointer must not be kept.
    operator const unsigned char*() const { return bytes; }
    unsigned char bytes[256];
};

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Files, DataForkReadsToEndWithEofErr)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("data-fork");
    FSRef file = CreateFile(folder, u"data.bin");
    EXPECT_EQ(ReadText(folder + "/data.bin"), "");

    FSIORefNum refNum = OpenFork(file, false, fsRdWrPerm);
    ByteCount actual = 0;
    ASSERT_EQ(FSWriteFork(refNum, fsFromStart, 0, 10, "0123456789", &actual), noErr);
    EXPECT_EQ(actual, 10u);
    SInt64 position = 0;
    EXPECT_EQ(FSGetForkPosition(refNum, &position), noErr);
    EXPECT_EQ(position, 10);

    char buffer[16] = {};
    // Reads bytes 4 to 7 and leaves the mark at 8, so the next read asks for 16 bytes, gets the
    // last two and reports eofErr.
    EXPECT_EQ(FSReadFork(refNum, fsFromStart, 4, 4, buffer, &actual), noErr);
    EXPECT_EQ(std::string(buffer, 4), "4567");
    EXPECT_EQ(FSReadFork(refNum, fsAtMark, 0, 16, buffer, &actual), eofErr);
    EXPECT_EQ(actual, 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    // At the very end a read gives eofErr with a count of zero, not success with nothing read.
    EXPECT_EQ(FSReadFork(refNum, fsAtMark, 0, 1, buffer, &actual), eofErr);
    EXPECT_EQ(actual, 0u);
    // Three before the end of ten is position 7, so this reads "78" and leaves the mark at 9; two
    // back from there is 7 again for the next read.
    EXPECT_EQ(FSReadFork(refNum, fsFromLEOF, -3, 2, buffer, &actual), noErr);
    EXPECT_EQ(std::string(buffer, 2), "78");
    EXPECT_EQ(FSReadFork(refNum, fsFromMark, -2, 1, buffer, &actual), noErr);
    EXPECT_EQ(buffer[0], '7');

    // Positions: before the start is posErr; past the end stops at the end with eofErr.
    EXPECT_EQ(FSSetForkPosition(refNum, fsFromStart, -1), posErr);
    EXPECT_EQ(FSSetForkPosition(refNum, fsFromStart, 20), eofErr);
    EXPECT_EQ(FSGetForkPosition(refNum, &position), noErr);
    EXPECT_EQ(position, 10);

    // Shrinking moves the mark back to the new end.
    EXPECT_EQ(FSSetForkSize(refNum, fsFromStart, 3), noErr);
    EXPECT_EQ(FSGetForkPosition(refNum, &position), noErr);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(FSCloseFork(refNum), noErr);
    EXPECT_EQ(ReadText(folder + "/data.bin"), "012");
    // The number is dead after the first close, and using it again is an error rather than a
    // second success.
    EXPECT_EQ(FSCloseFork(refNum), rfNumErr);
}

TEST(Files, ClassicCallsOnAnOpenFork)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("classic");
    WriteText(folder + "/text", "abcdef");
    FSRef file = RefOf(folder + "/text");
    FSIORefNum refNum = OpenFork(file, false, fsRdWrPerm);
    char buffer[8];
    // The count goes both ways: the caller asks for 8 and is told that 6 came, along with eofErr.
    SInt32 count = 8;
    EXPECT_EQ(FSRead(refNum, &count, buffer), eofErr);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(SetFPos(refNum, fsFromStart, 1), noErr);
    count = 2;
    // Two bytes at position 1 make "aXYdef" and put the mark at 3; the end is then set to 4, which
    // leaves "aXYd".
    EXPECT_EQ(FSWrite(refNum, &count, "XY"), noErr);
    SInt32 mark = 0;
    SInt32 eof = 0;
    EXPECT_EQ(GetFPos(refNum, &mark), noErr);
    EXPECT_EQ(mark, 3);
    EXPECT_EQ(SetEOF(refNum, 4), noErr);
    EXPECT_EQ(GetEOF(refNum, &eof), noErr);
    EXPECT_EQ(eof, 4);
    ParamBlockRec block = {};
    block.ioParam.ioRefNum = refNum;
    EXPECT_EQ(PBFlushFileSync(&block), noErr);
    EXPECT_EQ(FSClose(refNum), noErr);
    EXPECT_EQ(ReadText(folder + "/text"), "aXYd");
}

TEST(Files, PositionsPastFourGigabytes)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("large");
    FSRef file = CreateFile(folder, u"sparse");
    FSIORefNum refNum = OpenFork(file, false, fsRdWrPerm);
    // This is 4,294,967,313. Cut to 32 bits it would be 17, so a narrowed offset would write near
    // the start and the read from the end would not find "tail".
    const SInt64 far = (SInt64(1) << 32) + 17;
    // Setting the size first makes room without writing four gigabytes; on a file system with
    // sparse files the gap takes next to no space.
    ASSERT_EQ(FSSetForkSize(refNum, fsFromStart, far + 4), noErr);
    ByteCount actual = 0;
    EXPECT_EQ(FSWriteFork(refNum, fsFromStart, far, 4, "tail", &actual), noErr);
    SInt64 size = 0;
    EXPECT_EQ(FSGetForkSize(refNum, &size), noErr);
    EXPECT_EQ(size, far + 4);
    char buffer[4];
    EXPECT_EQ(FSReadFork(refNum, fsFromLEOF, -4, 4, buffer, &actual), noErr);
    EXPECT_EQ(std::string(buffer, 4), "tail");
    SInt64 position = 0;
    EXPECT_EQ(FSGetForkPosition(refNum, &position), noErr);
    EXPECT_EQ(position, far + 4);
    EXPECT_EQ(FSCloseFork(refNum), noErr);
    FSCatalogInfo info;
    // Asked again by reference after the close, because the catalogue is a different way to the
    // size than the open fork and has to be as wide.
    EXPECT_EQ(FSGetCatalogInfo(&file, kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.dataLogicalSize, UInt64(far + 4));
}

TEST(Files, OpenPermissions)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("permissions");
    FSRef file = CreateFile(folder, u"shared");
    HFSUniStr255 data;
    FSGetDataForkName(&data);
    // Holds the fork for writing through the checks that follow: a second writer is turned away
    // with opWrErr, while readers may still open it.
    FSIORefNum writer = OpenFork(file, false, fsRdWrPerm);
    FSIORefNum second = 0;
    EXPECT_EQ(FSOpenFork(&file, data.length, data.unicode, fsWrPerm, &second), opWrErr);
    FSIORefNum reader = OpenFork(file, false, fsRdPerm);
    ByteCount actual = 0;
    EXPECT_EQ(FSWriteFork(reader, fsFromStart, 0, 1, "x", &actual), wrPermErr);
    // Asks for whatever access can be had. With the writer still open that is reading, so the open
    // succeeds and the write is what fails.
    FSIORefNum current = OpenFork(file, false, fsCurPerm); // settles for reading
    EXPECT_EQ(FSWriteFork(current, fsFromStart, 0, 1, "x", &actual), wrPermErr);

    // An open file cannot be deleted.
    EXPECT_EQ(FSDeleteObject(&file), fBsyErr);
    // All three have to be closed, readers too, before the delete below can succeed.
    for (FSIORefNum refNum : { writer, reader, current })
        EXPECT_EQ(FSCloseFork(refNum), noErr);
    EXPECT_EQ(FSDeleteObject(&file), noErr);

    FSRef folderRef = RefOf(folder);
    FSIORefNum refNum = 0;
    EXPECT_EQ(FSOpenFork(&folderRef, data.length, data.unicode, fsRdPerm, &refNum), notAFileErr);
    const UniChar bogus[] = { 'x' };
    // The file exists and can be opened, so the error below is about the fork's name and nothing
    // else.
    FSRef other = CreateFile(folder, u"other");
    EXPECT_EQ(FSOpenFork(&other, 1, bogus, fsRdPerm, &refNum), errFSForkNotFound);
    FSRef garbage;
    // Fills the reference with bytes that no call made. It has to be recognised as invalid, which
    // is a different answer from the fnfErr of a well-formed reference to a deleted file.
    std::memset(&garbage, 0x5A, sizeof garbage);
    EXPECT_EQ(FSOpenFork(&garbage, data.length, data.unicode, fsRdPerm, &refNum), errFSBadFSRef);
    // A reference whose item has gone.
    EXPECT_EQ(FSOpenFork(&file, data.length, data.unicode, fsRdPerm, &refNum), fnfErr);
}

TEST(Files, ResourceForkLivesInTheCompanion)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("resource-fork");
    FSRef file = CreateFile(folder, u"doc");
    // Reading a fork that was never written gives an empty one and must not make a companion as a
    // side effect.
    EXPECT_EQ(ReadFork(file, true), "");
    EXPECT_FALSE(fs::exists(folder + "/._doc"));

    // The fork is written before the type is set, so setting the type has to rewrite the companion
    // without losing the fork already in it.
    WriteFork(file, true, "resource bytes");
    SetTypeCreator(file, 'TEXT', 'KDVA');
    EXPECT_TRUE(fs::exists(folder + "/._doc"));
    EXPECT_EQ(ReadFork(file, true), "resource bytes");
    EXPECT_EQ(ReadFork(file, false), "");
    FileInfo finder = FinderInfoOf(file);
    EXPECT_EQ(finder.fileType, OSType('TEXT'));
    EXPECT_EQ(finder.fileCreator, OSType('KDVA'));

    // Readers of an open resource fork see what the writer wrote before it is saved.
    FSIORefNum writer = OpenFork(file, true, fsRdWrPerm);
    FSIORefNum reader = OpenFork(file, true, fsRdPerm);
    ByteCount actual = 0;
    // Offset 0 from the end appends: 14 bytes and 4 more make the 18 that the sizes below report
    // while both forks are still open.
    EXPECT_EQ(FSWriteFork(writer, fsFromLEOF, 0, 4, "more", &actual), noErr);
    char buffer[32];
    EXPECT_EQ(FSReadFork(reader, fsFromStart, 0, sizeof buffer, buffer, &actual), eofErr);
    EXPECT_EQ(std::string(buffer, actual), "resource bytesmore");
    // Starts at 1 because the right answer is 0; left at 0, a size that was never filled in would
    // pass.
    UInt64 dataSize = 1;
    UInt64 rsrcSize = 0;
    EXPECT_EQ(FSGetForkSizes(&file, &dataSize, &rsrcSize), noErr);
    EXPECT_EQ(dataSize, 0u);
    EXPECT_EQ(rsrcSize, 18u);
    EXPECT_EQ(FSCloseFork(reader), noErr);
    EXPECT_EQ(FSCloseFork(writer), noErr);
    EXPECT_EQ(ReadFork(file, true), "resource bytesmore");
    EXPECT_EQ(FinderInfoOf(file).fileType, OSType('TEXT'));

    // The companion is hidden from listings.
    FSRef folderRef = RefOf(folder);
    FSCatalogInfo info;
    // The folder holds "doc" and "._doc", yet its count of items is one.
    EXPECT_EQ(FSGetCatalogInfo(&folderRef, kFSCatInfoValence, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.valence, 1u);
}

TEST(Files, TypeCreatorAndResourceForkSurviveACopy)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("copy");
    FSRef file = CreateFile(folder, u"original");
    WriteFork(file, false, "data");
    // The length is given because the bytes start with a zero, at which a plain literal would end.
    // With the 0xFF at the end they also show that the fork is not handled as text.
    WriteFork(file, true, std::string("\0\1rsrc\xFF", 7));
    SetTypeCreator(file, 'PICT', 'KDVA');

    fs::create_directory(folder + "/elsewhere");
    // The file and its companion are copied as two ordinary files, with no File Manager call.
    // Type, creator and fork must come along because the companion holds them all.
    fs::copy(folder + "/original", folder + "/elsewhere/original");
    fs::copy(folder + "/._original", folder + "/elsewhere/._original");
    FSRef copy = RefOf(folder + "/elsewhere/original");
    EXPECT_EQ(ReadFork(copy, false), "data");
    EXPECT_EQ(ReadFork(copy, true), std::string("\0\1rsrc\xFF", 7));
    FileInfo finder = FinderInfoOf(copy);
    EXPECT_EQ(finder.fileType, OSType('PICT'));
    EXPECT_EQ(finder.fileCreator, OSType('KDVA'));
}

TEST(Files, CompanionLayoutIsAppleDoubleVersionTwo)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("layout");
    FSRef file = CreateFile(folder, u"f");
    SetTypeCreator(file, 'TEXT', 'ttxt');
    WriteFork(file, true, "RSRC");
    std::string bytes = ReadText(folder + "/._f");
    // The Finder information first and the resource fork last, as a Mac writes them; between them the origin, an
    // entry of the range left to applications: the file's node (inode) and its name.
    struct stat info;
    ASSERT_EQ(lstat((folder + "/f").c_str(), &info), 0);
    std::string node(8, '\0');
    // Puts the highest byte first whatever the machine's own order: the shift runs from 56 for the
    // first byte down to 0 for the last.
    for (int i = 0; i < 8; ++i)
        node[size_t(i)] = char(UInt64(info.st_ino) >> (56 - 8 * i));
    // The header takes 26 bytes and three entries of 12 bring it to 62, or 0x3E, where the 32
    // bytes of Finder information start. They end at 94 (0x5E); the origin has 8 bytes of node and
    // 1 of name and ends at 103 (0x67), where the 4 bytes of the fork begin. A longer file name
    // moves the fork by as much.
    const std::string expected = std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8) + "Mac OS X        "
        + std::string("\x00\x03", 2) + std::string("\x00\x00\x00\x09\x00\x00\x00\x3E\x00\x00\x00\x20", 12)
        + std::string("\x80\x51\x56\x45\x00\x00\x00\x5E\x00\x00\x00\x09", 12)
        + std::string("\x00\x00\x00\x02\x00\x00\x00\x67\x00\x00\x00\x04", 12) + "TEXTttxt" + std::string(24, '\0')
        + node + "f" + "RSRC";
    EXPECT_EQ(bytes, expected);
}

TEST(Files, CorruptCompanionsAreReadAsAbsentAndNeverOverwritten)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("corrupt");
    const std::string header = std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8) + "Mac OS X        ";
    // The offsets are worked out to be wrong in one way at a time. In the overlap case the two
    // entries end the header at 50 (0x32), the Finder information runs from there to 82, and the
    // fork claims to start at 81 (0x51), one byte too early, though both lie within the file. In
    // the last case the information starts at 16, inside a header of 38 bytes.
    const std::vector<std::string> companions = {
        "", "garbage", header.substr(0, 20), // truncated header
        header + std::string("\x00\x05", 2), // more entries than bytes
        header + std::string("\x00\x01\x00\x00\x00\x02\x00\x00\x00\x20\xFF\xFF\xFF\xF0", 14), // length past the end
        header + std::string("\x00\x01\x00\x00\x00\x09\xFF\xFF\xFF\xFF\x00\x00\x00\x20", 14), // offset past the end
        std::string("\x00\x05\x16\x00\x00\x02\x00\x00", 8) + "Mac OS X        " + std::string(2, '\0'), // magic
        header + std::string("\x00\x02\x00\x00\x00\x09\x00\x00\x00\x32\x00\x00\x00\x20", 14)
            + std::string("\x00\x00\x00\x02\x00\x00\x00\x51\x00\x00\x00\x04", 12) + std::string(36, '\0'), // overlap
        header + std::string("\x00\x01\x00\x00\x00\x09\x00\x00\x00\x10\x00\x00\x00\x20", 14)
            + std::string(20, '\0'), // over the header
    };
    for (size_t i = 0; i < companions.size(); ++i) {
        SCOPED_TRACE(i);
        std::string name = "file" + std::to_string(i);
        WriteText(folder + "/" + name, "data");
        WriteText(folder + "/._" + name, companions[i]);
        FSRef file = RefOf(folder + "/" + name);
        // Reading is forgiving: the file counts as untyped with an empty resource fork. Writing is
        // not, and both ways of changing the companion below must give ioErr, since a rewrite
        // would destroy bytes that could not be understood.
        FileInfo finder = FinderInfoOf(file);
        EXPECT_EQ(finder.fileType, 0u);
        EXPECT_EQ(ReadFork(file, true), "");
        HFSUniStr255 rsrc;
        FSGetResourceForkName(&rsrc);
        FSIORefNum refNum = 0;
        EXPECT_EQ(FSOpenFork(&file, rsrc.length, rsrc.unicode, fsRdWrPerm, &refNum), ioErr);
        EXPECT_EQ(FSChangeCreatorType(&file, 'KDVA', 'TEXT'), ioErr);
        // Compares the companion byte for byte, so even a repair of a damaged one would fail here.
        EXPECT_EQ(ReadText(folder + "/._" + name), companions[i]);
    }
}

// 65,535 entries that each claim the whole file would copy it 65,535 times over.
TEST(Files, CompanionsWithOverlappingEntriesAreRefusedWithoutCopyingThem)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("overlapping");
    const size_t count = 0xFFFF;
    // That is 26 bytes of header and 786,420 of entries, 786,446 in all. Copying that much for
    // each entry would come to about 51.5 billion bytes.
    const size_t size = 26 + count * 12;
    std::string companion = std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8) + "Mac OS X        " + "\xFF\xFF";
    for (size_t i = 0; i < count; ++i) {
        // Numbers are stored highest byte first. The first entry is the Finder information (9) and
        // the others comments (4); all start at 0 and claim the full size, so each one fits the
        // file and it is the overlap that must be refused.
        const char entry[12]
            = { 0, 0, 0, char(i == 0 ? 9 : 4), 0, 0, 0, 0, 0, char(size >> 16), char(size >> 8), char(size) };
        companion.append(entry, sizeof entry);
    }
    WriteText(folder + "/file", "data");
    WriteText(folder + "/._file", companion);

    FSRef parent = RefOf(folder);
    FSIterator iterator = nullptr;
    ASSERT_EQ(FSOpenIterator(&parent, kFSIterateFlat, &iterator), noErr);
    FSCatalogInfo info;
    ItemCount found = 0;
    // A listing reads the companions too. The file must still be listed, with no type, instead of
    // stopping the listing with an error.
    EXPECT_EQ(
        FSGetCatalogInfoBulk(iterator, 1, &found, nullptr, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr),
        noErr);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(reinterpret_cast<const FileInfo*>(info.finderInfo)->fileType, 0u);
    FSCloseIterator(iterator);
    EXPECT_EQ(ReadText(folder + "/._file"), companion);
}

TEST(Files, CatalogInfoAndBulkIterationInNameOrder)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("listing");
    // Made out of order, so the sorted result below cannot come from the order of creation. "._a"
    // is a companion and is left out of both the count and the listing.
    for (const char* name : { "b", "a", "c.txt", "._a" })
        WriteText(folder + "/" + name, name);
    fs::create_directory(folder + "/sub");
    FSRef folderRef = RefOf(folder);

    FSCatalogInfo info;
    HFSUniStr255 name;
    FSRef parent;
    ASSERT_EQ(FSGetCatalogInfo(&folderRef, kFSCatInfoGettableInfo, &info, &name, nullptr, &parent), noErr);
    EXPECT_TRUE(info.nodeFlags & kFSNodeIsDirectoryMask);
    EXPECT_EQ(info.valence, 4u);
    EXPECT_EQ(PathOf(parent), fs::path(folder).parent_path().string());
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.unicode), name.length), u"listing");

    long folderID = 0;
    ASSERT_EQ(FSGetNodeID(&folderRef, &folderID, nullptr), noErr);
    FSIterator iterator = nullptr;
    ASSERT_EQ(FSOpenIterator(&folderRef, kFSIterateFlat, &iterator), noErr);
    std::vector<std::string> seen;
    ItemCount count = 0;
    FSRef refs[3];
    FSCatalogInfo infos[3];
    OSErr err = noErr;
    // Four items in batches of at most three need more than one call. Items that came together
    // with an error would be missed here, so the last, partly filled batch has to return noErr,
    // and errFSNoMoreItems may come only once nothing is left.
    while ((err = FSGetCatalogInfoBulk(iterator, 3, &count, nullptr, kFSCatInfoNodeFlags | kFSCatInfoParentDirID, infos,
                refs, nullptr, nullptr))
        == noErr) {
        for (ItemCount i = 0; i < count; ++i) {
            seen.push_back(fs::path(PathOf(refs[i])).filename().string());
            // The parent's ID in a listing has to be the number FSGetNodeID gives for the folder,
            // since callers match the two.
            EXPECT_EQ(long(infos[i].parentDirID), folderID);
        }
    }
    EXPECT_EQ(err, errFSNoMoreItems);
    EXPECT_EQ(seen, (std::vector<std::string> { "a", "b", "c.txt", "sub" }));
    EXPECT_EQ(FSCloseIterator(iterator), noErr);
    // The iterator is gone after the first close, and closing it again is reported rather than
    // ignored.
    EXPECT_EQ(FSCloseIterator(iterator), errFSBadIteratorFlags);
    EXPECT_EQ(FSOpenIterator(&folderRef, kFSIterateSubtree, &iterator), errFSIteratorNotSupported);

    FSRef file = RefOf(folder + "/b");
    EXPECT_EQ(FSOpenIterator(&file, kFSIterateFlat, &iterator), errFSNotAFolder);
    ASSERT_EQ(FSGetCatalogInfo(&file, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_FALSE(info.nodeFlags & kFSNodeIsDirectoryMask);
    // Each file was filled with its own name, so "b" is one byte long.
    EXPECT_EQ(info.dataLogicalSize, 1u);
    // Dates count seconds from 1904: any file made now is past 2001 (3,155,673,600).
    EXPECT_GT((UInt64(info.contentModDate.highSeconds) << 32) | info.contentModDate.lowSeconds, 3155673600u);
}

TEST(Files, NamesAreCheckedAndRefsCompare)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("names");
    FSRef parent = RefOf(folder);
    FSRef made;
    // The last one is refused because it has the form of a companion's name: a file called "._x"
    // would be taken for the companion of "x".
    const std::u16string bad[] = { u"", u".", u"..", u"a/b", u"._x" };
    for (const std::u16string& name : bad) {
        EXPECT_NE(FSCreateFileUnicode(&parent, name.size(), reinterpret_cast<const UniChar*>(name.data()),
                      kFSCatInfoNone, nullptr, &made, nullptr),
            noErr);
    }
    FSRef file = CreateFile(folder, u"Gr\u00FC\u00DFe \u65E5");
    EXPECT_TRUE(fs::exists(folder + "/Gr\u00FC\u00DFe \u65E5"));
    FSRef again;
    const std::u16string name = u"Gr\u00FC\u00DFe \u65E5";
    // Creating never replaces: a name already in use gives dupFNErr, and the file stays for the
    // lookup below to find.
    EXPECT_EQ(FSCreateFileUnicode(
                  &parent, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, nullptr, &again, nullptr),
        dupFNErr);
    EXPECT_EQ(FSMakeFSRefUnicode(
                  &parent, name.size(), reinterpret_cast<const UniChar*>(name.data()), kTextEncodingUnknown, &again),
        noErr);
    // The references were made by two different calls, creating and looking up, and still have to
    // compare as one item.
    EXPECT_EQ(FSCompareFSRefs(&file, &again), noErr);
    EXPECT_EQ(FSCompareFSRefs(&file, &parent), errFSRefsDifferent);
    EXPECT_EQ(
        FSMakeFSRefUnicode(&parent, 7, reinterpret_cast<const UniChar*>(u"missing"), kTextEncodingUnknown, &again),
        fnfErr);

    UInt8 small[8];
    // The path does not fit in eight bytes, and the answer is an error rather than a shortened
    // path.
    EXPECT_EQ(FSRefMakePath(&file, small, sizeof small), pathTooLongErr);
}

TEST(Files, FSSpecsNameItemsInMacRoman)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("specs");
    FSRef folderRef = RefOf(folder);
    long dirID = 0;
    Boolean isFolder = false;
    ASSERT_EQ(FSGetNodeID(&folderRef, &dirID, &isFolder), noErr);
    EXPECT_TRUE(isFolder);

    // A missing file in an existing folder: fnfErr with a usable spec.
    FSSpec spec;
    // The parent is given by its directory ID and the name in Mac Roman bytes. The spec is filled
    // in despite the error, which is what lets FSpCreate use it below to make the file.
    EXPECT_EQ(FSMakeFSSpec(0, SInt32(dirID),
                  Pascal("R\x8A"
                         "sum\x8E"),
                  &spec),
        fnfErr);
    EXPECT_EQ(spec.parID, SInt32(dirID));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]),
        "R\x8A"
        "sum\x8E");
    EXPECT_EQ(FSpCreate(&spec, 'KDVA', 'TEXT', 0), noErr);
    // On disk the name is UTF-8: the Mac Roman bytes 0x8A and 0x8E have become the letters U+00E4
    // and U+00E9.
    EXPECT_TRUE(fs::exists(folder + "/R\u00E4sum\u00E9"));
    EXPECT_EQ(FSpCreate(&spec, 'KDVA', 'TEXT', 0), dupFNErr);
    FInfo finder;
    ASSERT_EQ(FSpGetFInfo(&spec, &finder), noErr);
    EXPECT_EQ(finder.fdType, OSType('TEXT'));
    finder.fdFlags |= kHasCustomIcon;
    EXPECT_EQ(FSpSetFInfo(&spec, &finder), noErr);
    FSRef ref;
    ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
    // Set through a spec and read through a reference: both ways lead to the same stored
    // information.
    EXPECT_EQ(FinderInfoOf(ref).finderFlags, kHasCustomIcon);

    // A folder answers fnfErr to FSpGetFInfo; the root is its own special case.
    FSSpec folderSpec;
    // With no name, the directory ID stands for the folder itself, and the spec gets that folder's
    // own name and parent.
    EXPECT_EQ(FSMakeFSSpec(0, SInt32(dirID), nullptr, &folderSpec), noErr);
    EXPECT_EQ(FSpGetFInfo(&folderSpec, &finder), fnfErr);
    FSSpec root;
    EXPECT_EQ(FSMakeFSSpec(kFSVolumeRefNum, fsRtDirID, nullptr, &root), noErr);
    EXPECT_EQ(root.parID, fsRtParID);
    // An unknown directory and an unknown volume are told apart from a missing file: dirNFErr
    // here, nsvErr on the next line, against fnfErr where the folder exists.
    EXPECT_EQ(FSMakeFSSpec(kFSVolumeRefNum, 0x7FFFFFF0, Pascal("x"), &spec), dirNFErr);
    EXPECT_EQ(FSMakeFSSpec(3, fsRtDirID, Pascal("x"), &spec), nsvErr);

    // Long and non-Mac-Roman names get a short unique form that finds the item again.
    for (const char* name : { "a file name that is much longer than thirty-one characters.tiff", "\u65E5\u672C.txt" }) {
        SCOPED_TRACE(name);
        WriteText(folder + "/" + name, "x");
        FSRef item = RefOf(folder + "/" + name);
        FSSpec shortSpec;
        ASSERT_EQ(FSGetCatalogInfo(&item, kFSCatInfoNone, nullptr, nullptr, &shortSpec, nullptr), noErr);
        EXPECT_LE(shortSpec.name[0], 31);
        EXPECT_NE(
            std::string(reinterpret_cast<char*>(shortSpec.name + 1), shortSpec.name[0]).find('#'), std::string::npos);
        FSRef back;
        ASSERT_EQ(FSpMakeFSRef(&shortSpec, &back), noErr);
        EXPECT_EQ(FSCompareFSRefs(&item, &back), noErr);
    }

    long fileDir = 0;
    // Gives the ID of the folder that the spec names, not the parID stored in the spec, which is
    // its parent's.
    ASSERT_EQ(FSpGetDirectoryID(&folderSpec, &fileDir, &isFolder), noErr);
    EXPECT_EQ(fileDir, dirID);
}

TEST(Files, RenameMoveAndDeleteCarryTheCompanion)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("move");
    FSRef file = CreateFile(folder, u"one");
    SetTypeCreator(file, 'TEXT', 'KDVA');
    WriteFork(file, true, "fork");

    FSRef renamed;
    ASSERT_EQ(
        FSRenameUnicode(&file, 3, reinterpret_cast<const UniChar*>(u"two"), kTextEncodingUnknown, &renamed), noErr);
    EXPECT_FALSE(fs::exists(folder + "/one"));
    EXPECT_FALSE(fs::exists(folder + "/._one"));
    EXPECT_EQ(ReadFork(renamed, true), "fork");
    // A reference stays with the old name and does not follow the item, so after a rename or move
    // the caller has to go on with the new reference.
    EXPECT_EQ(FSGetCatalogInfo(&file, kFSCatInfoNone, nullptr, nullptr, nullptr, nullptr), fnfErr);

    FSRef other = CreateFile(folder, u"other");
    // The target name is taken, and a rename must not replace the file that has it. The null
    // output shows that the new reference may be left out.
    EXPECT_EQ(
        FSRenameUnicode(&other, 3, reinterpret_cast<const UniChar*>(u"two"), kTextEncodingUnknown, nullptr), dupFNErr);

    FSRef folderRef = RefOf(folder);
    FSRef sub;
    UInt32 subID = 0;
    ASSERT_EQ(FSCreateDirectoryUnicode(&folderRef, 3, reinterpret_cast<const UniChar*>(u"sub"), kFSCatInfoNone, nullptr,
                  &sub, nullptr, &subID),
        noErr);
    FSRef moved;
    ASSERT_EQ(FSMoveObject(&renamed, &sub, &moved), noErr);
    EXPECT_EQ(PathOf(moved), folder + "/sub/two");
    EXPECT_TRUE(fs::exists(folder + "/sub/._two"));
    EXPECT_EQ(FinderInfoOf(moved).fileType, OSType('TEXT'));
    // The destination lies inside the folder being moved, which would cut it off from the tree.
    EXPECT_EQ(FSMoveObject(&folderRef, &sub, nullptr), badMovErr);

    // A folder that is not empty is busy; its companions go with it once it is.
    EXPECT_EQ(FSDeleteObject(&sub), fBsyErr);
    ASSERT_EQ(FSDeleteObject(&moved), noErr);
    EXPECT_FALSE(fs::exists(folder + "/sub/._two"));
    // A companion without its file does not count as contents, so the folder still passes as empty
    // and the stray is removed with it.
    WriteText(folder + "/sub/._stray", "left behind");
    EXPECT_EQ(FSDeleteObject(&sub), noErr);
    EXPECT_FALSE(fs::exists(folder + "/sub"));
    EXPECT_EQ(FSDeleteObject(&sub), fnfErr);

    // FSSpec forms.
    FSSpec spec;
    FSGetCatalogInfo(&other, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
    EXPECT_EQ(FSpRename(&spec, Pascal("third")), noErr);
    EXPECT_TRUE(fs::exists(folder + "/third"));
    // The rename did not change the spec, which still says "other". The delete therefore finds
    // nothing, and "third" is left alone.
    EXPECT_EQ(FSpDelete(&spec), fnfErr);
}

TEST(Files, ExchangeSwapsContentsAndCompanions)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("exchange");
    FSRef first = CreateFile(folder, u"first");
    FSRef second = CreateFile(folder, u"second");
    WriteFork(first, false, "first data");
    WriteFork(second, false, "second data");
    SetTypeCreator(first, 'AAAA', 'KDVA');
    // Just one of the two files has a resource fork and a type, so the first exchange has to move
    // a companion one way and leave none behind under the old name.
    WriteFork(first, true, "first rsrc");

    FSRef newFirst;
    FSRef newSecond;
    ASSERT_EQ(FSExchangeObjectsCompat(&first, &second, &newFirst, &newSecond), noErr);
    EXPECT_EQ(PathOf(newFirst), folder + "/first");
    EXPECT_EQ(PathOf(newSecond), folder + "/second");
    // The names stay and the contents change places: the old references are still good and now
    // reach the other file's data, and the new ones have the same paths.
    EXPECT_EQ(ReadFork(first, false), "second data");
    EXPECT_EQ(ReadFork(second, false), "first data");
    EXPECT_EQ(ReadFork(second, true), "first rsrc");
    EXPECT_EQ(ReadFork(first, true), "");
    EXPECT_EQ(FinderInfoOf(second).fileType, OSType('AAAA'));
    EXPECT_FALSE(fs::exists(folder + "/._first"));

    // Gives the first file a companion again, so this exchange has one on either side to swap;
    // writing one over the other would lose a type or the fork.
    SetTypeCreator(first, 'BBBB', 'KDVA');
    ASSERT_EQ(FSExchangeObjects(&first, &second), noErr);
    EXPECT_EQ(FinderInfoOf(first).fileType, OSType('AAAA'));
    EXPECT_EQ(FinderInfoOf(second).fileType, OSType('BBBB'));
    EXPECT_EQ(ReadFork(first, true), "first rsrc");

    FSRef folderRef = RefOf(folder);
    EXPECT_EQ(FSExchangeObjects(&first, &folderRef), notAFileErr);
}

// Two files of different contents in a folder of their own, and a child process that exchanges them a number of
// times as where the file system has no atomic exchange, exiting with 1 at the first exchange that fails.
struct ExchangingPair {
    explicit ExchangingPair(const std::string& name)
        : folder(quorvex_test::TestHome().MakeFolder(name))
    {
        WriteText(first, one);
        WriteText(second, two);
    }

    pid_t StartExchanges(int count) const
    {
        pid_t child = fork();
        // Covers a failed fork as well, which returns -1; callers check for it before they wait.
        if (child != 0)
            return child;
        // Set in the child alone: after the fork the two processes have separate memory, so the
        // test program keeps its own setting.
        toolbox::FileItems::SetAtomicExchange(false);
        for (int n = 0; n < count; ++n) {
            if (toolbox::FileItems::Exchange(first, second) != noErr)
                _exit(1);
        }
        // Ends the child without exit handlers and without flushing output buffers inherited from
        // the parent, which would otherwise be printed twice.
        _exit(0);
    }

    // Has to stay the first member: members are set up in the order they are declared, and the
    // paths below are built from it.
    const std::string folder;
    const std::string first = folder + "/first";
    const std::string second = folder + "/second";
    // The two differ in both length and character, so a shortened file or a mix of both equals
    // neither.
    const std::string one = std::string(4000, '1');
    const std::string two = std::string(6000, '2');
};

// Where the file system cannot exchange two files in one step, an exchange is made of links and renames; a
// program that reads either name while it runs (or that finds the folder after a save was killed halfway)
// must find a whole file there, old or new, at every moment.
TEST(Files, WithoutAnAtomicExchangeBothNamesHoldAWholeFileThroughout)
{
    ExchangingPair pair("exchange-by-renames");
    pid_t child = pair.StartExchanges(3000);
    ASSERT_GE(child, 0);
    int missing = 0;
    int cut = 0;
    int status = 0;
    // WNOHANG makes the call return 0 at once while the child runs, so the loop keeps reading
    // beside the exchanges and ends when the child's status has been collected.
    while (waitpid(child, &status, WNOHANG) == 0) {
        for (const std::string& name : { pair.first, pair.second }) {
            // Once open, the stream stays with the file it found even if the name passes to the
            // other one meanwhile. A text that matches neither is thus a damaged file, not a
            // switch halfway through the read.
            std::ifstream in(name, std::ios::binary);
            if (!in) {
                ++missing;
                continue;
            }
            std::string text((std::istreambuf_iterator<char>(in)), {});
            if (text != pair.one && text != pair.two)
                ++cut;
        }
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(cut, 0);
    // Besides the contents, no second name used by an exchange may be left when the last one is
    // done.
    EXPECT_EQ(FolderNames(pair.folder), std::vector<std::string>({ "first", "second" }));
}

// Its second names are named as the safe replacements name their temporaries, and every replacement clears the
// leftovers of its folder first: a replacement running beside an exchange must wait for it rather than delete a
// second name halfway through (the only name of one file's data at that moment).
TEST(Files, WithoutAnAtomicExchangeReplacementsBesideItLeaveItsFilesAlone)
{
    ExchangingPair pair("exchange-beside-replacements");
    pid_t child = pair.StartExchanges(2000);
    ASSERT_GE(child, 0);
    int failedReplacements = 0;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0)
        failedReplacements += toolbox::FileReplacement::Replace(pair.folder + "/other", "other", 5) != noErr;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an exchange failed";
    EXPECT_EQ(failedReplacements, 0);
    // An even number of exchanges leaves each file's data under its own name.
    EXPECT_TRUE(ReadText(pair.first) == pair.one) << "the first file's data is not where the exchanges leave it";
    EXPECT_TRUE(ReadText(pair.second) == pair.two) << "the second file's data is not where the exchanges leave it";
    EXPECT_EQ(FolderNames(pair.folder), std::vector<std::string>({ "first", "other", "second" }));
}

TEST(Files, FindFolderFollowsXdg)
{
    std::string config = quorvex_test::TestHome().MakeFolder("xdg-config");
    // Copied into a string at once, because the pointer from getenv may no longer be valid after
    // setenv.
    std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    // Points at a folder that does not exist yet, so the first lookup, which may not create it,
    // fails and the second has to make it.
    setenv("XDG_CONFIG_HOME", (config + "/made").c_str(), 1);
    FSRef found;
    EXPECT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &found), fnfErr);
    ASSERT_EQ(FSFindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &found), noErr);
    EXPECT_EQ(PathOf(found), config + "/made");
    FSVolumeRefNum volume = 0;
    SInt32 dirID = 0;
    EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &volume, &dirID), noErr);
    FSSpec spec;
    // The missing file is the good answer: fnfErr means that the volume and directory number found
    // above lead to an existing folder, where a bad number would give dirNFErr.
    EXPECT_EQ(FSMakeFSSpec(volume, dirID, Pascal("Quorvex Prefs"), &spec), fnfErr);
    // A variable that was not set comes back empty, which the XDG specification treats the same
    // way.
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);

    ASSERT_EQ(FSFindFolder(kOnAppropriateDisk, kApplicationSupportFolderType, kCreateFolder, &found), noErr);
    EXPECT_EQ(PathOf(found), fs::path(std::getenv("XDG_DATA_HOME")).lexically_normal().string());
    ASSERT_EQ(FSFindFolder(kOnAppropriateDisk, kTemporaryFolderType, kCreateFolder, &found), noErr);
    // Being allowed to create does not help with an unknown kind of folder, as there is no path to
    // create.
    EXPECT_EQ(FSFindFolder(kOnAppropriateDisk, 'zzzz', kCreateFolder, &found), fnfErr);
}

TEST(Files, AliasFilesAreSymbolicLinks)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("aliases");
    WriteText(folder + "/target", "t");
    fs::create_directory(folder + "/dir");
    fs::create_symlink("target", folder + "/link");
    // Makes two steps, from "chain" to "link" to "target", so that following one link and
    // following them all give different results.
    fs::create_symlink(folder + "/link", folder + "/chain");
    fs::create_symlink("dir", folder + "/dirlink");
    fs::create_symlink("missing", folder + "/broken");

    FSRef link = RefOf(folder + "/chain");
    Boolean isAlias = false;
    Boolean isFolder = true;
    EXPECT_EQ(FSIsAliasFile(&link, &isAlias, &isFolder), noErr);
    EXPECT_TRUE(isAlias);
    EXPECT_FALSE(isFolder);
    // No companion was written for the link, so this flag comes from its being a symbolic link.
    EXPECT_EQ(FinderInfoOf(link).finderFlags & kIsAlias, kIsAlias);

    Boolean wasAliased = false;
    // Resolving overwrites the reference passed in, so a copy is used here and the original still
    // names "chain" for the full resolution below.
    FSRef once = link;
    EXPECT_EQ(FSResolveAliasFile(&once, false, &isFolder, &wasAliased), noErr);
    EXPECT_EQ(PathOf(once), folder + "/link");
    EXPECT_EQ(FSResolveAliasFileWithMountFlags(&link, true, &isFolder, &wasAliased, kResolveAliasFileNoUI), noErr);
    EXPECT_TRUE(wasAliased);
    EXPECT_EQ(PathOf(link), folder + "/target");

    FSRef dirLink = RefOf(folder + "/dirlink");
    EXPECT_EQ(FSResolveAliasFile(&dirLink, true, &isFolder, &wasAliased), noErr);
    EXPECT_TRUE(isFolder);
    // Making the reference succeeds because it names the link itself, not what the link points to;
    // the missing target shows when it is resolved.
    FSRef broken = RefOf(folder + "/broken");
    EXPECT_EQ(FSResolveAliasFile(&broken, true, &isFolder, &wasAliased), fnfErr);

    // Alias records hold the target's path and survive being copied as bytes.
    FSRef target = RefOf(folder + "/target");
    AliasHandle alias = nullptr;
    ASSERT_EQ(FSNewAlias(nullptr, &target, &alias), noErr);
    Handle copy = reinterpret_cast<Handle>(alias);
    // Puts a new handle with the same bytes in place of the one passed in, so from here the copy
    // and the alias are separate blocks and both have to be disposed of.
    ASSERT_EQ(HandToHand(&copy), noErr);
    EXPECT_EQ(GetAliasSize(reinterpret_cast<AliasHandle>(copy)), GetHandleSize(copy));
    Str63 text;
    EXPECT_EQ(GetAliasInfo(alias, asiAliasName, text), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "target");
    EXPECT_EQ(GetAliasInfo(alias, asiParentName, text), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "aliases");
    FSRef resolved;
    Boolean changed = true;
    EXPECT_EQ(FSResolveAlias(nullptr, reinterpret_cast<AliasHandle>(copy), &resolved, &changed), noErr);
    EXPECT_EQ(FSCompareFSRefs(&resolved, &target), noErr);
    // The record is still well formed, but the path in it leads nowhere, so the answer is fnfErr
    // and not the paramErr of a damaged record.
    fs::remove(folder + "/target");
    EXPECT_EQ(FSResolveAliasWithMountFlags(nullptr, alias, &resolved, &changed, kResolveAliasFileNoUI), fnfErr);

    // Garbage is refused.
    std::memset(*copy, 0xFF, size_t(GetHandleSize(copy)));
    EXPECT_EQ(FSResolveAlias(nullptr, reinterpret_cast<AliasHandle>(copy), &resolved, &changed), paramErr);
    DisposeHandle(copy);
    DisposeHandle(reinterpret_cast<Handle>(alias));
}

TEST(FilesTest, CatalogInfoOfAFolderByIdGivesItsParent)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("catinfo");
    fs::create_directory(folder + "/inner");
    long innerID = 0;
    long outerID = 0;
    FSRef inner = RefOf(folder + "/inner");
    FSRef outer = RefOf(folder);
    ASSERT_EQ(FSGetNodeID(&inner, &innerID, nullptr), noErr);
    ASSERT_EQ(FSGetNodeID(&outer, &outerID, nullptr), noErr);

    Str255 name;
    CInfoPBRec block {};
    block.dirInfo.ioNamePtr = name;
    block.dirInfo.ioVRefNum = kFSVolumeRefNum;
    // An index of -1 asks about the folder whose ID is given, and the name is then a result
    // written to the buffer, not an input.
    block.dirInfo.ioFDirIndex = -1;
    block.dirInfo.ioDrDirID = SInt32(innerID);
    ASSERT_EQ(PBGetCatInfoSync(&block), noErr);
    EXPECT_EQ(block.dirInfo.ioDrParID, outerID);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "inner");

    // The root has no real parent, so the reserved number fsRtParID is given, as FSSpecs do for
    // it.
    block.dirInfo.ioDrDirID = fsRtDirID;
    ASSERT_EQ(PBGetCatInfoSync(&block), noErr);
    EXPECT_EQ(block.dirInfo.ioDrParID, fsRtParID);

    fs::remove(folder + "/inner");
    // The ID was kept from before the folder was removed; it now has to be reported as an unknown
    // directory, both as the return value and in the block's result field.
    block.dirInfo.ioDrDirID = SInt32(innerID);
    EXPECT_EQ(PBGetCatInfoSync(&block), dirNFErr);
    EXPECT_EQ(block.dirInfo.ioResult, dirNFErr);
    // A positive index asks for an item by its place in the folder. It is refused as a bad
    // parameter, even though the folder's ID is a dead one as well.
    block.dirInfo.ioFDirIndex = 1;
    EXPECT_EQ(PBGetCatInfoSync(&block), paramErr);
    EXPECT_EQ(PBGetCatInfoSync(nullptr), paramErr);
}

TEST(FilesTest, TheVolumeAnswersAsHFSPlusWithItsSize)
{
    FSVolumeInfo info {};
    FSVolumeRefNum actual = 0;
    ASSERT_EQ(FSGetVolumeInfo(kFSVolumeRefNum, 0, &actual, kFSVolInfoSizes | kFSVolInfoFSInfo, &info, nullptr, nullptr),
        noErr);
    EXPECT_EQ(actual, kFSVolumeRefNum);
    EXPECT_EQ(info.signature, 0x482B);
    EXPECT_EQ(info.filesystemID, 0);
    EXPECT_GT(info.totalBytes, 0u);
    // Free space may equal the total but never exceed it; the exact numbers depend on the machine,
    // so the sizes are just checked against each other.
    EXPECT_LE(info.freeBytes, info.totalBytes);
    // A volume number that does not exist gives nsvErr.
    EXPECT_EQ(FSGetVolumeInfo(-5, 0, nullptr, kFSVolInfoSizes, &info, nullptr, nullptr), nsvErr);
}

} // namespace
