#include "ImageTestSupport.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "image/CColourTable.h"
#include "support/CompiledResources.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Navigation.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Found by argument lookup, so they live beside RGBColor, private to this file.
static bool operator==(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

static std::ostream& operator<<(std::ostream& out, const RGBColor& c)
{
    return out << '(' << c.red << ", " << c.green << ", " << c.blue << ')';
}

namespace {

using image_test::ErrorOf;

RGBColor ColourAt(const CColourTable& table, long index)
{
    RGBColor colour;
    table.GetColour(index, &colour);
    return colour;
}

// A 256-entry table from the system grey table, so every test starts from known colours.
CColourTable GreyTable()
{
    return CColourTable(short(40));
}

// Counts the 'CTch' broadcasts of the table it watches.
class ChangeCounter : public CCollaborator {
public:
    explicit ChangeCounter(CColourTable& table) { DependUpon(&table); }
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason == 'CTch')
            ++changes;
    }
    int changes = 0;
};

TEST(WaveToRGB, GivesTheWorkedColours)
{
    struct Case {
        short nanometres;
        RGBColor colour;
    };
    const Case cases[] = {
        { 380, { 19661, 0, 19661 } },
        { 440, { 0, 0, 65535 } },
        { 490, { 0, 65535, 65535 } },
        { 500, { 0, 65535, 32768 } },
        { 520, { 9362, 65535, 0 } },
        { 580, { 65535, 65535, 0 } },
        { 620, { 65535, 25206, 0 } },
        { 700, { 65535, 0, 0 } },
        { 750, { 36863, 0, 0 } },
        { 780, { 19661, 0, 0 } },
    };
    for (const Case& c : cases) {
        RGBColor colour = { 1, 2, 3 };
        EXPECT_EQ(WaveToRGB(c.nanometres, &colour), 0) << c.nanometres;
        EXPECT_EQ(colour, c.colour) << c.nanometres;
    }
}

TEST(WaveToRGB, LeavesTheColourOutsideTheVisibleRange)
{
    for (short nanometres : { short(379), short(781), short(0), short(-400), short(32767) }) {
        RGBColor colour = { 1, 2, 3 };
        EXPECT_EQ(WaveToRGB(nanometres, &colour), 109) << nanometres;
        EXPECT_EQ(colour, (RGBColor { 1, 2, 3 })) << nanometres;
    }
}

TEST(ColourTable, EmptyTableFailsEveryAccessWithOutOfMemory)
{
    CColourTable table;
    RGBColor colour = { 0, 0, 0 };
    EXPECT_EQ(table.GetCTSize(), 0);
    EXPECT_EQ(ErrorOf([&] { table.GetColour(0, &colour); }), -108);
    EXPECT_EQ(ErrorOf([&] { table.SetColour(0, &colour); }), -108);
    EXPECT_EQ(ErrorOf([&] { table.Offset(0, 1); }), -108);
    EXPECT_EQ(ErrorOf([&] { table.Blend(0, 3); }), -108);
    EXPECT_EQ(ErrorOf([&] { table.CTabChanged(); }), -108);
    EXPECT_EQ(ErrorOf([&] { table.GetMacCTCopy(); }), -108);
    EXPECT_EQ(ErrorOf([&] { CColourTable copy(table); }), -108);
    EXPECT_EQ(ErrorOf([&] { table.CopyMacCT(nullptr); }), -108);
    CColourTable grey = GreyTable();
    EXPECT_EQ(ErrorOf([&] { table.SameSeed(grey.GetMacCT()); }), -108);
    EXPECT_EQ(ErrorOf([&] { grey.IsIdentical(nullptr); }), -108);
}

TEST(ColourTable, IndexesOutsideTheTableFailWithBadParameter)
{
    CColourTable table = GreyTable();
    RGBColor colour = { 0, 0, 0 };
    EXPECT_EQ(ErrorOf([&] { table.GetColour(256, &colour); }), -50);
    EXPECT_EQ(ErrorOf([&] { table.GetColour(-1, &colour); }), -50);
    EXPECT_EQ(ErrorOf([&] { table.SetColour(256, &colour); }), -50);
    EXPECT_EQ(ErrorOf([&] { table.Invert(-1); }), -50);
    EXPECT_EQ(ErrorOf([&] { table.Blend(0, 256); }), -50);
    EXPECT_EQ(ErrorOf([&] { table.Reverse(-5, 3); }), -50);
    EXPECT_EQ(ErrorOf([&] { table.Wavelength(0, 256, 500); }), -50);
    EXPECT_EQ(ColourAt(table, 255), (RGBColor { 0, 0, 0 }));
}

TEST(ColourTable, ResourceConstructorGivesSystemTableOrFails)
{
    CColourTable grey = GreyTable();
    EXPECT_EQ(grey.GetCTSize(), 256);
    EXPECT_EQ(ColourAt(grey, 0), (RGBColor { 65535, 65535, 65535 }));
    EXPECT_EQ(ColourAt(grey, 255), (RGBColor { 0, 0, 0 }));
    EXPECT_EQ(ErrorOf([] { CColourTable missing(short(12345)); }), -192);
    EXPECT_EQ(ErrorOf([&] { grey.LoadFromResource(12345); }), -192);
    EXPECT_EQ(grey.GetCTSize(), 0);
}

TEST(ColourTable, CopiesAreIndependentAndBorrowedTablesAreNotDisposed)
{
    CColourTable original = GreyTable();
    CColourTable copy(original);
    EXPECT_NE(copy.GetMacCT(), original.GetMacCT());
    EXPECT_TRUE(copy.IsIdentical(original.GetMacCT()));
    EXPECT_TRUE(copy.SameSeed(original.GetMacCT()));
    copy.Invert(0);
    EXPECT_FALSE(copy.IsIdentical(original.GetMacCT()));
    EXPECT_FALSE(copy.SameSeed(original.GetMacCT()));
    EXPECT_EQ(ColourAt(original, 0), (RGBColor { 65535, 65535, 65535 }));

    copy = original;
    EXPECT_TRUE(copy.IsIdentical(original.GetMacCT()));
    copy = copy.GetMacCT();
    EXPECT_EQ(copy.GetCTSize(), 256);

    CTabHandle borrowed = original.GetMacCTCopy();
    {
        CColourTable lender;
        lender.SetMacCT(borrowed);
        EXPECT_EQ(lender.GetMacCT(), borrowed);
        lender.DisposeTable();
        EXPECT_EQ(lender.GetCTSize(), 0);
    }
    EXPECT_EQ((**borrowed).ctSize, 255);
    DisposeCTable(borrowed);
}

TEST(ColourTable, EditsGiveTheWorkedColoursAndBroadcastEachChange)
{
    CColourTable table = GreyTable();
    ChangeCounter counter(table);
    const RGBColor start[] = { { 65000, 0, 100 }, { 100, 300, 255 }, { 0, 0, 0 }, { 10, 10, 10 } };
    for (long i = 0; i < 4; ++i)
        table.SetColour(i, &start[i]);
    EXPECT_EQ(counter.changes, 0);

    table.Offset(0, 300);
    EXPECT_EQ(ColourAt(table, 0), (RGBColor { 65535, 65535, 65535 }));
    table.Offset(1, -1);
    EXPECT_EQ(ColourAt(table, 1), (RGBColor { 0, 45, 0 }));
    table.Offset(1, -2000000000);
    EXPECT_EQ(ColourAt(table, 1), (RGBColor { 0, 0, 0 }));

    // The step (10 - 65535) / 3 truncates to -21841, so the end falls short of its former colour.
    table.Blend(0, 3);
    EXPECT_EQ(ColourAt(table, 1), (RGBColor { 43694, 43694, 43694 }));
    EXPECT_EQ(ColourAt(table, 3), (RGBColor { 12, 12, 12 }));
    table.SetColour(0, &start[2]);
    table.SetColour(3, &start[3]);
    table.Blend(0, 3);
    EXPECT_EQ(ColourAt(table, 1), (RGBColor { 3, 3, 3 }));
    EXPECT_EQ(ColourAt(table, 2), (RGBColor { 6, 6, 6 }));
    EXPECT_EQ(ColourAt(table, 3), (RGBColor { 9, 9, 9 }));

    table.Invert(3);
    EXPECT_EQ(ColourAt(table, 3), (RGBColor { 65526, 65526, 65526 }));
    EXPECT_EQ(counter.changes, 6);
}

TEST(ColourTable, BlendDownwardsAndBackwardsRange)
{
    CColourTable table = GreyTable();
    ChangeCounter counter(table);
    table.Blend(0, 255);
    // From white to black by steps of -257 (65535 / 255 exactly).
    EXPECT_EQ(ColourAt(table, 1), (RGBColor { 65278, 65278, 65278 }));
    EXPECT_EQ(ColourAt(table, 255), (RGBColor { 0, 0, 0 }));
    RGBColor before = ColourAt(table, 5);
    table.Blend(10, 5);
    EXPECT_EQ(ColourAt(table, 5), before);
    EXPECT_EQ(counter.changes, 2);
}

TEST(ColourTable, ReverseMovesOnlyTheColours)
{
    CColourTable table = GreyTable();
    RGBColor ten = ColourAt(table, 10), eleven = ColourAt(table, 11), twelve = ColourAt(table, 12);
    table.Reverse(10, 12);
    EXPECT_EQ(ColourAt(table, 10), twelve);
    EXPECT_EQ(ColourAt(table, 11), eleven);
    EXPECT_EQ(ColourAt(table, 12), ten);
    EXPECT_EQ((**table.GetMacCT()).ctTable[10].value, 10);
    table.Reverse(0, 255);
    EXPECT_EQ(ColourAt(table, 0), (RGBColor { 0, 0, 0 }));
    EXPECT_EQ(ColourAt(table, 255), (RGBColor { 65535, 65535, 65535 }));
}

TEST(ColourTable, WavelengthRampsFromTheColourToBlack)
{
    CColourTable table = GreyTable();
    table.Wavelength(0, 255, 500.9);
    EXPECT_EQ(ColourAt(table, 0), (RGBColor { 0, 65535, 32768 }));
    EXPECT_EQ(ColourAt(table, 1), (RGBColor { 0, 65278, 32640 }));
    EXPECT_EQ(ColourAt(table, 255).red, 0);
    EXPECT_LE(ColourAt(table, 255).green, 254);
}

TEST(ColourTable, WavelengthWithoutColourIsRefusedAndChangesNothing)
{
    CColourTable table = GreyTable();
    CTabHandle before = table.GetMacCTCopy();
    ChangeCounter counter(table);
    for (double nanometres : { 379.9, 781.0, -1e300, 1e300, std::nan("") })
        EXPECT_EQ(ErrorOf([&] { table.Wavelength(0, 255, nanometres); }), -50) << nanometres;
    EXPECT_TRUE(table.IsIdentical(before));
    EXPECT_TRUE(table.SameSeed(before));
    EXPECT_EQ(counter.changes, 0);
    DisposeCTable(before);
}

// Colour-table files made in a fresh folder of the test home.
class ColourTableFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = quorvex_test::TestHome().MakeFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        gLastError = 0;
    }

    std::string PathOf(const std::string& name) const { return folder + "/" + name; }

    MFileSpec Spec(const std::string& name) const
    {
        FSRef ref;
        toolbox::FSRefOfPath(folder, &ref);
        return MFileSpec(MFileSpec(ref), CBetterString(name.c_str()));
    }

    void WriteData(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }

    std::string ReadData(const std::string& name) const
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A file whose resource fork holds one 'clut' resource of entries grey levels (entry i: i * 1000).
    // A 'clut' of that many entries; with stored below it, one that holds fewer than it claims.
    void WriteClutFile(const std::string& name, ResID id, int entries, int stored = -1) const
    {
        WriteData(name, "");
        FSRef ref;
        toolbox::FSRefOfPath(PathOf(name), &ref);
        HFSUniStr255 resourceFork;
        FSGetResourceForkName(&resourceFork);
        ASSERT_EQ(FSCreateResourceFork(&ref, resourceFork.length, resourceFork.unicode, 0), noErr);
        ResFileRefNum saved = CurResFile();
        ResFileRefNum file = FSOpenResFile(&ref, fsRdWrPerm);
        ASSERT_NE(file, kResFileNotOpened);
        std::string bytes = { 0, 0, 0, 0, char(0x80), 0, char((entries - 1) >> 8), char(entries - 1) };
        for (int i = 0; i < (stored < 0 ? entries : stored); ++i) {
            int level = i * 1000;
            std::string entry = { char(i >> 8), char(i) };
            for (int c = 0; c < 3; ++c)
                entry += std::string { char(level >> 8), char(level) };
            bytes += entry;
        }
        Handle h = NewHandle(Size(bytes.size()));
        bytes.copy(*h, bytes.size());
        AddResource(h, 'clut', id, reinterpret_cast<ConstStr255Param>(""));
        ASSERT_EQ(ResError(), noErr);
        CloseResFile(file);
        UseResFile(saved);
    }

    long Load(CColourTable& table, const std::string& name, OSType type) const
    {
        MFileSpec spec = Spec(name);
        return ErrorOf([&] { table.LoadFromFile(spec, type); });
    }

    std::string folder;
};

// length bytes where byte k is (k * 7 + 1) mod 256, so every position is told apart.
std::string Pattern(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t k = 0; k < length; ++k)
        bytes[k] = char((k * 7 + 1) & 0xFF);
    return bytes;
}

UInt16 Expanded(const std::string& bytes, size_t at)
{
    return UInt16(UInt8(bytes[at]) * 257);
}

TEST_F(ColourTableFileTest, DataFilesLoadAsPlanesOrTriplets)
{
    struct Case {
        OSType type;
        size_t length;
        size_t start;
        bool interleaved;
    };
    const Case cases[] = {
        { 'RAWB', 768, 0, false },
        { 'RAWB', 970, 0, false },
        { 'ICOL', 768, 0, false },
        { 'ICOL', 970, 0, false },
        { '8BCT', 768, 0, true },
        { '8BCT', 970, 0, true },
        { '_HDF', 970, 202, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.type), 4) + " " + std::to_string(c.length));
        std::string bytes = Pattern(c.length);
        WriteData("table", bytes);
        CColourTable table;
        ChangeCounter counter(table);
        ASSERT_EQ(Load(table, "table", c.type), 0);
        EXPECT_EQ(counter.changes, 1);
        CTabHandle loaded = table.GetMacCT();
        EXPECT_EQ((**loaded).ctSize, 255);
        EXPECT_EQ(UInt16((**loaded).ctFlags), 0x8000);
        for (long i : { 0L, 1L, 77L, 255L }) {
            size_t red = c.start + (c.interleaved ? 3 * i : i);
            size_t step = c.interleaved ? 1 : 256;
            EXPECT_EQ(ColourAt(table, i),
                (RGBColor { Expanded(bytes, red), Expanded(bytes, red + step), Expanded(bytes, red + 2 * step) }))
                << i;
            EXPECT_EQ((**loaded).ctTable[i].value, i);
        }
    }
}

TEST_F(ColourTableFileTest, BadDataFilesFailAndLeaveTheObjectEmpty)
{
    struct Case {
        OSType type;
        size_t length;
        long error;
    };
    const Case cases[] = {
        { 'RAWB', 769, -108 },
        { 'RAWB', 767, -108 },
        { 'RAWB', 0, -108 },
        { '8BCT', 100000, -108 },
        { '_HDF', 768, eofErr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        WriteData("table", Pattern(c.length));
        CColourTable table = GreyTable();
        ChangeCounter counter(table);
        EXPECT_EQ(Load(table, "table", c.type), c.error);
        EXPECT_EQ(table.GetCTSize(), 0);
        EXPECT_EQ(counter.changes, 0);
    }
    CColourTable table = GreyTable();
    EXPECT_NE(Load(table, "missing", 'RAWB'), 0);
    EXPECT_EQ(table.GetCTSize(), 0);
}

TEST_F(ColourTableFileTest, ResourceFilesLoadTheirOwnClut)
{
    struct Case {
        OSType type;
        ResID id;
    };
    for (const Case& c : { Case { 'CLUT', 200 }, Case { 'drwC', 999 }, Case { 'PX05', 999 } }) {
        WriteClutFile("table", c.id, 16);
        ResFileRefNum before = CurResFile();
        CColourTable table;
        ASSERT_EQ(Load(table, "table", c.type), 0);
        EXPECT_EQ(CurResFile(), before);
        EXPECT_EQ(table.GetCTSize(), 16);
        EXPECT_EQ(ColourAt(table, 15), (RGBColor { 15000, 15000, 15000 }));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
    }
}

TEST_F(ColourTableFileTest, ResourceFilesWithoutTheClutFail)
{
    WriteClutFile("wrong number", 999, 4);
    CColourTable table = GreyTable();
    EXPECT_EQ(Load(table, "wrong number", 'CLUT'), -192);
    EXPECT_EQ(table.GetCTSize(), 0);

    WriteData("no fork", Pattern(768));
    EXPECT_EQ(Load(table, "no fork", 'PX05'), -108);
    EXPECT_EQ(table.GetCTSize(), 0);

    WriteClutFile("malformed", 200, 16, 4);
    EXPECT_EQ(Load(table, "malformed", 'CLUT'), badExtResource);
    EXPECT_EQ(table.GetCTSize(), 0);
}

TEST_F(ColourTableFileTest, SaveWritesHighBytesAsPlanesAndReadsBack)
{
    WriteData("source", Pattern(768));
    CColourTable table;
    ASSERT_EQ(Load(table, "source", '8BCT'), 0);
    RGBColor odd = { 0x12FF, 0x3400, 0xFE01 };
    table.SetColour(5, &odd);
    WriteData("saved", "an older file of that name, longer than nothing at all");

    MFileSpec saved = Spec("saved");
    table.SaveToFile(saved, 'KDVA');
    std::string bytes = ReadData("saved");
    ASSERT_EQ(bytes.size(), 768u);
    EXPECT_EQ(UInt8(bytes[5]), 0x12);
    EXPECT_EQ(UInt8(bytes[256 + 5]), 0x34);
    EXPECT_EQ(UInt8(bytes[512 + 5]), 0xFE);
    MFileSpec check = Spec("saved");
    EXPECT_EQ(check.GetType(), 'RAWB');
    EXPECT_EQ(check.GetCreator(), 'KDVA');

    CColourTable reread;
    ASSERT_EQ(Load(reread, "saved", 'RAWB'), 0);
    for (long i : { 0L, 4L, 200L, 255L })
        EXPECT_EQ(ColourAt(reread, i), ColourAt(table, i)) << i;
    EXPECT_EQ(ColourAt(reread, 5), (RGBColor { 0x1212, 0x3434, 0xFEFE }));
}

TEST_F(ColourTableFileTest, AFailedSaveKeepsTheOldFile)
{
    WriteData("source", Pattern(768));
    CColourTable table;
    ASSERT_EQ(Load(table, "source", '8BCT'), 0);
    WriteData("saved", "an older file");
    Spec("saved").ChangeCreatorType('KDVA', 'RAWB');
    {
        quorvex_test::FileSizeLimit limit(500);
        MFileSpec saved = Spec("saved");
        EXPECT_NE(ErrorOf([&] { table.SaveToFile(saved, 'KDVA'); }), 0);
    }
    EXPECT_EQ(ReadData("saved"), "an older file");
    EXPECT_EQ(Spec("saved").GetType(), 'RAWB');
}

TEST_F(ColourTableFileTest, SavingAnythingButA256EntryTableWritesNothing)
{
    WriteClutFile("small", 200, 16);
    CColourTable small;
    ASSERT_EQ(Load(small, "small", 'CLUT'), 0);
    MFileSpec target = Spec("target");
    EXPECT_EQ(ErrorOf([&] { small.SaveToFile(target, 'KDVA'); }), -50);
    CColourTable empty;
    EXPECT_EQ(ErrorOf([&] { empty.SaveToFile(target, 'KDVA'); }), -50);
    EXPECT_FALSE(std::filesystem::exists(PathOf("target")));
}

// The dialogs of the colour table, answered by posted keys; their texts come from the compiled resources.
class ColourTableDialogTest : public ColourTableFileTest {
protected:
    void SetUp() override
    {
        ColourTableFileTest::SetUp();
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        ASSERT_EQ(NavLoad(), noErr);
        toolbox::SetNavDefaultLocation(folder);
        resources = OpenCompiledResources(folder, "ColourTables", ResourceSources());
        ASSERT_NE(resources, kResFileNotOpened);
        savedSignature = gSignature;
        gSignature = 'KDVA';
    }

    void TearDown() override
    {
        gSignature = savedSignature;
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    static std::string ResourceSources()
    {
        std::string sources;
        for (const char* file : { "../../resources/Application.r", "../../resources/ColourTables.r" }) {
            std::ifstream in(quorvex_test::TestDataPath(file));
            sources.append(std::istreambuf_iterator<char>(in), {});
        }
        return sources;
    }

    // Posts what the user types, then an Escape that ends any dialog still open.
    static void Answer(const std::string& typed)
    {
        toolbox::ResetEvents();
        toolbox::PostText(typed);
        toolbox::PostKey(kVKEscape);
    }

    ResFileRefNum resources = kResFileNotOpened;
    OSType savedSignature = 0;
};

TEST_F(ColourTableDialogTest, EditIndexTakesThePickedColourOnlyWhenAccepted)
{
    CColourTable table = GreyTable();
    const RGBColor before = ColourAt(table, 7);
    ChangeCounter counter(table);

    Answer("\t\t");
    table.EditIndex(7);
    EXPECT_EQ(ColourAt(table, 7), before);
    EXPECT_EQ(counter.changes, 0);

    Answer("100\t200\t300\r");
    table.EditIndex(7);
    EXPECT_EQ(ColourAt(table, 7), (RGBColor { 100, 200, 300 }));
    EXPECT_EQ(ColourAt(table, 8), ColourAt(GreyTable(), 8));
    EXPECT_EQ(counter.changes, 1);

    Answer("");
    EXPECT_EQ(ErrorOf([&] { table.EditIndex(256); }), -50);
    CColourTable empty;
    EXPECT_EQ(ErrorOf([&] { empty.EditIndex(0); }), -108);
}

TEST_F(ColourTableDialogTest, SaveAsksForANameAndWritesARawFile)
{
    CColourTable table = GreyTable();
    Answer("grey\r");
    table.SaveToFile();
    ASSERT_EQ(ReadData("grey").size(), 768u);
    MFileSpec saved = Spec("grey");
    EXPECT_EQ(saved.GetType(), 'RAWB');
    EXPECT_EQ(saved.GetCreator(), 'KDVA');

    // Accepting the proposed name saves under the default name of the resources.
    Answer("\r");
    table.SaveToFile();
    EXPECT_EQ(ReadData("Untitled Colour Table").size(), 768u);

    Answer("cancelled");
    table.SaveToFile();
    EXPECT_FALSE(std::filesystem::exists(PathOf("cancelled")));

    // A table that cannot be saved fails before anything is asked.
    WriteClutFile("small", 200, 16);
    CColourTable small;
    ASSERT_EQ(Load(small, "small", 'CLUT'), 0);
    Answer("small copy\r");
    EXPECT_EQ(ErrorOf([&] { small.SaveToFile(); }), -50);
    EXPECT_FALSE(std::filesystem::exists(PathOf("small copy")));
}

TEST_F(ColourTableDialogTest, LoadAsksForAColourTableFile)
{
    std::string bytes = Pattern(768);
    WriteData("planes", bytes);
    Spec("planes").ChangeCreatorType('KDVA', 'RAWB');
    WriteData("text", bytes);
    Spec("text").ChangeCreatorType('KDVA', 'TEXT');

    CColourTable table = GreyTable();
    ChangeCounter counter(table);
    Answer("planes\r");
    table.LoadFromFile();
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(ColourAt(table, 1), (RGBColor { Expanded(bytes, 1), Expanded(bytes, 257), Expanded(bytes, 513) }));

    // Cancelling keeps the table, also after a file of another type was typed in and refused.
    for (const std::string& typed : { std::string("plan"), PathOf("text") + "\r" }) {
        CColourTable grey = GreyTable();
        ChangeCounter greyCounter(grey);
        Answer(typed);
        EXPECT_EQ(ErrorOf([&] { grey.LoadFromFile(); }), 0) << typed;
        EXPECT_EQ(grey.GetCTSize(), 256) << typed;
        EXPECT_EQ(greyCounter.changes, 0) << typed;
    }
}

} // namespace
