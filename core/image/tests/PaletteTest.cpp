/*
 * Checks how CPalEditHandler finds palette files, lists them in a menu after its fixed items, and
 * loads colour tables from them. The fixture opens the compiled resources, removes the
 * application's data folder and builds a fresh menu; a test then writes its files before it makes
 * a handler, because the file list is read when the first handler appears. That list and its use
 * count are globals shared by the living handlers, so the handlers must be gone before TearDown,
 * which checks that both are back to empty. Each listed file has a seed, which ties a loaded table
 * back to its menu item.
 */
#include "ImageTestSupport.h"
#include "image/CPalEditHandler.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/ForkTable.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Menus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using image_test::ErrorOf;

// Read from the environment at each call, so the path follows the data home in force when the test
// runs.
std::string AppFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return std::string(data ? data : "") + "/Quorvex";
}

// A file with its Finder type, holding bytes.
std::string MakeFile(const std::string& folder, const std::string& name, OSType type, const std::string& bytes)
{
    fs::create_directories(folder);
    std::string path = folder + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the file is looked up and given its Finder type.
    std::ofstream(path, std::ios::binary) << bytes;
    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    FSCatalogInfo info {};
    FileInfo finder { type, 'KDVA', 0, {}, 0 };
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    EXPECT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
    return path;
}

// The file has to exist at the time of the call; the test of a missing file takes its spec first
// and deletes the file afterwards.
FSSpec SpecOf(const std::string& path)
{
    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    FSSpec spec {};
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    return spec;
}

// length bytes where byte k is (k * 7 + 1) mod 256.
std::string Pattern(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t k = 0; k < length; ++k)
        bytes[k] = char((k * 7 + 1) & 0xFF);
    return bytes;
}

std::string ItemText(MenuRef menu, short item)
{
    Str255 text;
    GetMenuItemText(menu, item, text);
    // A Str255 holds its length in byte 0 and its characters from byte 1.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// A palette menu with its fixed items: grey, colour, custom and the separator before the files.
MenuRef FixedMenu()
{
    static const UInt8 title[] = { 7, 'P', 'a', 'l', 'e', 't', 't', 'e' };
    // The first byte is the string's length, 23. AppendMenu starts a new item at each semicolon,
    // so this makes five items, the last two being separators.
    static const UInt8 items[] = { 23, 'G', 'r', 'e', 'y', ';', 'C', 'o', 'l', 'o', 'u', 'r', ';', 'C', 'u', 's', 't',
        'o', 'm', ';', '(', '-', ';', '-' };
    MenuRef menu = NewMenu(200, title);
    AppendMenu(menu, items);
    return menu;
}

std::string Sources()
{
    std::stringstream text;
    for (const char* file : { "../../resources/Application.r", "../../resources/ColourTables.r" }) {
        std::ifstream in(quorvex_test::TestDataPath(file));
        // The line break keeps the last line of one source from running into the first line of the
        // next.
        text << in.rdbuf() << '\n';
    }
    return text.str();
}

// Gives each test its own resource file, an empty data folder and a menu of five fixed items, and
// checks afterwards that the shared file list was released.
class PaletteTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string folder = quorvex_test::TestHome().MakeFolder("palette-" + std::to_string(++sCount));
        resources = OpenCompiledResources(folder, "ColourTables", Sources());
        ASSERT_NE(resources, kResFileNotOpened);
        // Leaves neither palette folder behind, so a test sees just the files it makes itself.
        fs::remove_all(AppFolder());
        palettes = AppFolder() + "/Palettes";
        tables = AppFolder() + "/Colour Tables";
        menu = FixedMenu();
        ASSERT_EQ(CountMenuItems(menu), 5);
    }

    void TearDown() override
    {
        DisposeMenu(menu);
        // TearDown runs even when an assertion in SetUp failed, so the resource file may never
        // have been opened.
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        // Handlers are locals of the test bodies and are destroyed before this point; the last one
        // has to free the list and bring the count to zero.
        EXPECT_EQ(gPEFileArray, nullptr);
        EXPECT_EQ(gPEUseCount, 0);
    }

    ResFileRefNum resources = kResFileNotOpened;
    std::string palettes;
    std::string tables;
    MenuRef menu = nullptr;
    // Static because the framework builds a new fixture object for each test, and the folder names
    // must differ between them.
    static inline int sCount = 0;
};

// With no files the fifth item, the separator, is removed from the menu, yet the base item count
// stays 5. Item 5 is therefore no file and gives -50 (paramErr), and a null menu gives -108
// (memFullErr).
TEST_F(PaletteTest, WithoutPaletteFoldersTheSeparatorGoes)
{
    CPalEditHandler handler;
    EXPECT_EQ(handler.GetFileCount(), 0);
    handler.MakePEMenu(menu);
    EXPECT_EQ(CountMenuItems(menu), 4);
    EXPECT_EQ(handler.GetBaseItemCount(), 5);
    FSSpec spec;
    short seed = 0;
    EXPECT_EQ(ErrorOf([&] { handler.GetPEFile(&spec, 5, &seed); }), -50);
    EXPECT_EQ(handler.FindSeed(kFirstPaletteSeed), 0);
    EXPECT_EQ(ErrorOf([&] { handler.MakePEMenu(nullptr); }), -108);
}

// The palettes come first, including those in a subfolder, then the colour tables, by name within
// a folder and not in the order they were made. Extensions are dropped and the 'TEXT' file is left
// out. The names "(z" and "x;y" must survive whole, although AppendMenu would read "(" and ";" as
// commands.
TEST_F(PaletteTest, BothFoldersAreListedInOrderWithOneSeedPerFile)
{
    MakeFile(palettes, "b.rawb", 'RAWB', Pattern(768));
    MakeFile(palettes, "a fire.8bct", '8BCT', Pattern(768));
    MakeFile(palettes, "notes.txt", 'TEXT', Pattern(768));
    MakeFile(palettes + "/more", "c.lut", 'ICOL', Pattern(970));
    MakeFile(tables, "x;y.rawb", 'RAWB', Pattern(768));
    MakeFile(tables, "(z", 'RAWB', Pattern(768));

    CPalEditHandler handler;
    ASSERT_EQ(handler.GetFileCount(), 5);
    handler.MakePEMenu(menu);
    const std::vector<std::string> names = { "a fire", "b", "c", "(z", "x;y" };
    ASSERT_EQ(CountMenuItems(menu), 5 + names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        const short item = short(6 + k);
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(ItemText(menu, item), names[k]);
        FSSpec spec;
        short seed = 0;
        handler.GetPEFile(&spec, item, &seed);
        EXPECT_EQ(seed, kFirstPaletteSeed + short(k));
        // A table loaded from the item's file leads back to that item.
        CTabHandle loaded = CPalEditHandler::GetPECTableFromFile(&spec, seed);
        ASSERT_NE(loaded, nullptr);
        // FindSeed gives a position counted from 1. For "c" the seed is the first one plus 2, the
        // position is 3, and 3 + 5 is item 8.
        EXPECT_EQ(handler.FindSeed(short((**loaded).ctSeed)) + handler.GetBaseItemCount(), item);
        DisposeCTable(loaded);
    }
    FSSpec spec;
    short seed = 0;
    // 5 is the last fixed item, 11 is one past the last file and 0 is no item.
    for (short outside : { short(5), short(11), short(0) })
        EXPECT_EQ(ErrorOf([&] { handler.GetPEFile(&spec, outside, &seed); }), -50) << outside;
    // 0 means not found, which cannot be mistaken for a position because those start at 1.
    EXPECT_EQ(handler.FindSeed(40), 0);
}

TEST_F(PaletteTest, TheFileListIsSharedUntilTheLastHandlerGoes)
{
    MakeFile(palettes, "one", 'RAWB', Pattern(768));
    {
        CPalEditHandler first;
        // This file is written while the first handler holds the list, so the second handler still
        // counts one file. After both are gone the next handler reads the folders again and finds
        // two.
        MakeFile(palettes, "two", 'RAWB', Pattern(768));
        CPalEditHandler second;
        EXPECT_EQ(gPEUseCount, 2);
        EXPECT_EQ(second.GetFileCount(), 1);
    }
    CPalEditHandler again;
    EXPECT_EQ(again.GetFileCount(), 2);
}

// Colour bytes lie either as three planes of 256 bytes or as red, green, blue triples, and some
// start at an offset. A file with an unsuitable length or type gives a null table, not a failure.
TEST_F(PaletteTest, DataFilesLoadWithTheirSeedOrGiveNone)
{
    struct Case {
        OSType type;
        size_t length;
        size_t start; // of the colour bytes; past the end of the file they read as 0
        bool interleaved;
        bool loads;
    };
    const Case cases[] = {
        { 'RAWB', 768, 0, false, true },
        { 'ICOL', 970, 0, false, true },
        { '8BCT', 970, 0, true, true },
        { '_HDF', 970, 202, true, true },
        { '_HDF', 768, 202, true, true },
        { 'RAWB', 500, 0, false, false },
        { '8BCT', 769, 0, true, false },
        { 'TEXT', 768, 0, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.type), 4) + " " + std::to_string(c.length));
        const std::string bytes = Pattern(c.length);
        const std::string path = MakeFile(palettes, "table", c.type, bytes);
        FSSpec spec = SpecOf(path);
        CTabHandle table = CPalEditHandler::GetPECTableFromFile(&spec, 24007);
        // Both flags start true, so a false data flag shows that the loader closed the file,
        // whether or not it returned a table.
        bool dataOpen = true, resourceOpen = true;
        toolbox::ForkTable::Shared().OpenForksOf(path, &dataOpen, &resourceOpen);
        EXPECT_FALSE(dataOpen);
        ASSERT_EQ(table != nullptr, c.loads);
        if (!table)
            continue;
        EXPECT_EQ((**table).ctSeed, 24007);
        EXPECT_EQ((**table).ctSize, 255);
        // ctFlags is a signed short, so without the cast 0x8000 would compare as -32768.
        EXPECT_EQ(UInt16((**table).ctFlags), 0x8000);
        for (long i : { 0L, 100L, 255L }) {
            // For entry 100, planes put red, green and blue at 100, 356 and 612; triples starting
            // at 202 put them at 502, 503 and 504.
            size_t red = c.start + (c.interleaved ? 3 * i : i);
            size_t step = c.interleaved ? 1 : 256;
            // Multiplying by 257 repeats the byte in both halves, so 0xFF becomes 0xFFFF. In the
            // 768-byte file with start 202, entry 255 begins at 967, past the end, and is expected
            // to be black.
            auto byte = [&](size_t at) { return at < bytes.size() ? UInt16(UInt8(bytes[at]) * 257) : UInt16(0); };
            const RGBColor& got = (**table).ctTable[i].rgb;
            EXPECT_EQ(got.red, byte(red)) << i;
            EXPECT_EQ(got.green, byte(red + step)) << i;
            EXPECT_EQ(got.blue, byte(red + 2 * step)) << i;
            EXPECT_EQ((**table).ctTable[i].value, i);
        }
        DisposeCTable(table);
    }
    // Unlike unsuitable contents, a file that is gone raises a failure.
    const std::string gone = MakeFile(palettes, "gone", 'RAWB', Pattern(768));
    FSSpec missing = SpecOf(gone);
    fs::remove(gone);
    EXPECT_EQ(ErrorOf([&] { CPalEditHandler::GetPECTableFromFile(&missing, 24001); }), fnfErr);
}

TEST_F(PaletteTest, ResourceFilesGiveTheirOwnClutOrNone)
{
    const std::string path = MakeFile(palettes, "drawn", 'drwC', "");
    FSSpec spec = SpecOf(path);
    // The file has no resource fork yet, which gives a null table and no failure.
    EXPECT_EQ(CPalEditHandler::GetPECTableFromFile(&spec, 24001), nullptr);

    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    HFSUniStr255 fork;
    FSGetResourceForkName(&fork);
    ASSERT_EQ(FSCreateResourceFork(&ref, fork.length, fork.unicode, 0), noErr);
    // Opening a resource file makes it the current one. The earlier one is put back before
    // loading, so the check below can show that the loader restores it too.
    ResFileRefNum before = CurResFile();
    ResFileRefNum file = FSOpenResFile(&ref, fsRdWrPerm);
    ASSERT_NE(file, kResFileNotOpened);
    // Two entries: black and a mid grey.
    const UInt8 clut[] = { 0, 0, 0, 0, 0x80, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x80, 0, 0x80, 0, 0x80, 0 };
    Handle h = NewHandle(sizeof clut);
    std::memcpy(*h, clut, sizeof clut);
    // The handle now belongs to the resource file, which writes it and releases it on closing, so
    // it is not disposed here.
    AddResource(h, 'clut', 999, reinterpret_cast<ConstStr255Param>(""));
    CloseResFile(file);
    UseResFile(before);

    CTabHandle table = CPalEditHandler::GetPECTableFromFile(&spec, 24001);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CurResFile(), before);
    // ctSize is the number of entries less one, so two entries give 1.
    EXPECT_EQ((**table).ctSize, 1);
    EXPECT_EQ((**table).ctTable[1].rgb.green, 0x8000);
    DisposeCTable(table);
}

// SetCustomCTable takes over the handle it is given, so the test never disposes grey.
// GetCustomCTable returns a new handle of the same size, which the caller must dispose.
TEST_F(PaletteTest, TheCustomTableIsOwnedAndHandedOutAsCopies)
{
    CPalEditHandler handler;
    EXPECT_EQ(handler.GetCustomCTable(), nullptr);
    CTabHandle grey = GetCTable(40);
    ASSERT_NE(grey, nullptr);
    handler.SetCustomCTable(grey);
    CTabHandle copy = handler.GetCustomCTable();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, grey);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(copy)), GetHandleSize(reinterpret_cast<Handle>(grey)));
    DisposeCTable(copy);
    // Replaces a table already held; the handler owns the new one as well.
    handler.SetCustomCTable(GetCTable(8));
}

} // namespace
