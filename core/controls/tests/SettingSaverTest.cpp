// Settings sets: the directory record (its byte layout, the check of what is read), names found whole or by
// prefix, ids reused from the gaps, deleting and copying sets, and what a damaged directory leaves.

#include "controls/CSettingSaver.h"

#include "../../app/tests/AppTestResources.h"

#include "foundation/CStringTable.h"
#include "support/KillWhileSaving.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

enum : OSType { kModule = 'SSts' };

struct PName {
    explicit PName(const std::string& text)
    {
        // The length byte comes first, so a name can have at most 255 characters.
        bytes[0] = UInt8(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    // Points into the object itself. A temporary PName in an argument list lives until the whole
    // call is over, which is long enough for the callee to copy the name.
    operator ConstStr255Param() const { return bytes; }
    Str255 bytes;
};

std::string Text(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

Handle HandleOf(const std::vector<UInt8>& bytes)
{
    // The caller owns the handle. A WriteData that answers true takes it over; one that answers
    // false leaves it with the caller.
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::vector<UInt8> BytesOf(Handle h)
{
    auto start = reinterpret_cast<const UInt8*>(*h);
    std::vector<UInt8> bytes(start, start + GetHandleSize(h));
    // Disposes of the handle after copying its bytes, so a handle can be passed here once and not
    // used afterwards.
    DisposeHandle(h);
    return bytes;
}

// A directory record of (name, id) entries, as the file holds it.
std::vector<UInt8> Directory(const std::vector<std::pair<std::string, short>>& entries, int count = -1)
{
    // Two bytes of count, then 34 bytes for each entry: a length byte, 31 bytes of name and two
    // bytes of id, numbers with the high byte first. Two entries make 2 + 2 * 34 = 70 bytes. The
    // zero fill matters, since tests compare whole records and so expect the unused name bytes to
    // be zero as well.
    std::vector<UInt8> bytes(2 + 34 * entries.size(), 0);
    // A count passed in is written as it is, even when it disagrees with the entries; that is how
    // the record claiming five entries and holding one is made.
    size_t n = count < 0 ? entries.size() : size_t(count);
    bytes[0] = UInt8(n >> 8);
    bytes[1] = UInt8(n);
    for (size_t i = 0; i < entries.size(); ++i) {
        UInt8* at = bytes.data() + 2 + 34 * i;
        at[0] = UInt8(entries[i].first.size());
        // Cut at 31 so that a long name cannot run into the id at offset 32.
        std::memcpy(at + 1, entries[i].first.data(), std::min<size_t>(entries[i].first.size(), 31));
        at[32] = UInt8(entries[i].second >> 8);
        at[33] = UInt8(entries[i].second);
    }
    return bytes;
}

class SettingSaverTest : public CleanPrefsTest {
protected:
    static void SetUpTestSuite() { OpenResources("setting-saver", FrameworkResourceSource("Preferences.r")); }
    static void Store(const std::vector<UInt8>& bytes, short id = CSettingSaver::kDirectoryID)
    {
        ASSERT_EQ(UpdateOrAddPrefResource(kModule, id, HandleOf(bytes), kUserPrefLevel), 0);
    }
    static std::vector<UInt8> Stored(short id = CSettingSaver::kDirectoryID)
    {
        Handle h = GetPrefResource(kModule, id, kUserPrefLevel);
        // A missing record gives an empty vector, which differs from an empty directory: that one
        // still has its two count bytes.
        return h ? BytesOf(h) : std::vector<UInt8> {};
    }
};

TEST_F(SettingSaverTest, NewSetsTakeTheLowestFreeIdAndTheDirectoryIsWrittenBigEndian)
{
    Store(Directory({ { "Dense", 129 }, { "Sparse", 131 } }));
    {
        // Lives in a block of its own, so that its destructor has run before the directory is read
        // again below.
        CSettingSaver saver(kModule);
        EXPECT_TRUE(saver.IsValid());
        ASSERT_EQ(saver.CountEntries(), 2);
        // A new set goes to the end of the list whatever its id: position 2 gets 130 although
        // position 1 holds 131.
        EXPECT_EQ(saver.AddNameOfPos(PName("Middle")), 2);
        EXPECT_EQ(saver[2].id, 130) << "the gap between 129 and 131";
        EXPECT_EQ(saver.AddNameOfPos(PName("Last")), 3);
        EXPECT_EQ(saver[3].id, 132);
        EXPECT_EQ(Stored(), Directory({ { "Dense", 129 }, { "Sparse", 131 } })) << "adding does not write";
    }
    EXPECT_EQ(Stored(), Directory({ { "Dense", 129 }, { "Sparse", 131 }, { "Middle", 130 }, { "Last", 132 } }))
        << "the destructor writes";
}

TEST_F(SettingSaverTest, NamesAreFoundWholeOrByPrefixWithCaseMattering)
{
    Store(Directory({ { "Filters", 129 }, { "Filter", 130 }, { "filter bank", 131 } }));
    CSettingSaver saver(kModule);
    EXPECT_EQ(saver.Find(PName("Filter")), 1);
    EXPECT_EQ(saver.Find(PName("FILTER")), -1);
    // The first match in directory order wins, so "Filters" at 0 is found before the exact
    // "Filter" at 1. An empty prefix matches the first entry for the same reason.
    EXPECT_EQ(saver.FindPartial(PName("Filter")), 0);
    EXPECT_EQ(saver.FindPartial(PName("filter")), 2);
    EXPECT_EQ(saver.FindPartial(PName("Filters and more")), -1) << "a longer prefix than the name";
    EXPECT_EQ(saver.FindPartial(PName("")), 0);
    CStringTable names;
    saver.ReadOutNames(&names);
    // The string table counts from 1 and the saver from 0, so item 3 is position 2.
    ASSERT_EQ(names.GetNumItems(), 3);
    EXPECT_EQ(std::string(names.NthItem(3)->View()), "filter bank");
}

TEST_F(SettingSaverTest, DeletingTheOnlySetLeavesItsRecordAndTheNextSetReusesTheId)
{
    CSettingSaver saver(kModule);
    EXPECT_EQ(saver.CountEntries(), 0) << "no directory: an empty one";
    long first = saver.AddNameOfPos(PName("One"));
    ASSERT_TRUE(saver.WriteData(first, HandleOf({ 1, 2, 3 })));
    saver.CommitDir();
    saver.DeletePos(5);
    saver.DeletePos(-1);
    EXPECT_EQ(saver.CountEntries(), 1) << "positions out of range do nothing";
    saver.DeletePos(first);
    saver.CommitDir();
    // Two zero bytes: the directory is written with a count of 0 and not removed.
    EXPECT_EQ(Stored(), Directory({}));
    EXPECT_EQ(Stored(129), (std::vector<UInt8> { 1, 2, 3 })) << "the set's record stays";
    long again = saver.AddNameOfPos(PName("Two"));
    EXPECT_EQ(saver[again].id, 129);
    Handle data = nullptr;
    ASSERT_TRUE(saver.ReadData(again, &data)) << "the old record answers for the new set until it is saved";
    EXPECT_EQ(BytesOf(data), (std::vector<UInt8> { 1, 2, 3 }));
    ASSERT_TRUE(saver.WriteData(again, HandleOf({ 9 })));
    EXPECT_EQ(Stored(129), std::vector<UInt8> { 9 });
}

TEST_F(SettingSaverTest, DataIsReadCopiedAndRefusedForBadPositions)
{
    CSettingSaver saver(kModule);
    long a = saver.AddNameOfPos(PName("A"));
    long b = saver.AddNameOfPos(PName("B"));
    Handle data = nullptr;
    EXPECT_FALSE(saver.ReadData(a, &data)) << "no record yet";
    EXPECT_EQ(data, nullptr);
    ASSERT_TRUE(saver.WriteData(a, HandleOf({ 7, 7 })));
    ASSERT_TRUE(saver.CopyData(a, b));
    EXPECT_EQ(Stored(saver[b].id), (std::vector<UInt8> { 7, 7 }));
    EXPECT_FALSE(saver.CopyData(a, 9));
    Handle kept = HandleOf({ 1 });
    EXPECT_FALSE(saver.WriteData(9, kept));
    DisposeHandle(kept); // still the caller's
    EXPECT_FALSE(saver.ReadData(-1, &data));
    Str255 name;
    // Two sets exist, at 0 and 1, so 2 is the first position past the end.
    EXPECT_FALSE(saver.GetNameOfPos(2, name));
    EXPECT_FALSE(saver.SetNameOfPos(2, PName("C"), true));
    ASSERT_TRUE(saver.SetNameOfPos(b, PName("Renamed and far longer than thirty-one characters"), true));
    // The saver is still alive, so this is the work of the commit flag and not of the destructor.
    // The whole directory is written, including "A", which had not been committed before.
    EXPECT_EQ(Stored(), Directory({ { "A", 129 }, { "Renamed and far longer than thi", 130 } }))
        << "renaming with commit writes at once, the name cut to 31 characters";
}

// A set that cannot be written, as on a full disk, answers false, stays the caller's and leaves the set stored
// before it.
TEST_F(SettingSaverTest, ASetThatCannotBeWrittenAnswersFalseAndKeepsTheOldSet)
{
    CSettingSaver saver(kModule);
    long set = saver.AddNameOfPos(PName("Big"));
    saver.CommitDir();
    const std::vector<UInt8> old(400000, 3);
    ASSERT_TRUE(saver.WriteData(set, HandleOf(old)));
    int answer = quorvex_test::InChild([&] {
        // The limit lies between the two sizes: the old set of 400000 bytes fits and the new one
        // of 800000 does not. It is set inside InChild, and the verdict comes back as the answer,
        // 0 only if the write was refused and the handle kept its full size.
        quorvex_test::LimitFileSize(600000);
        Handle bigger = HandleOf(std::vector<UInt8>(800000, 4));
        bool written = saver.WriteData(set, bigger);
        return !written && GetHandleSize(bigger) == 800000 ? 0 : 1;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Stored(saver[set].id), old);
}

TEST_F(SettingSaverTest, ADamagedDirectoryIsLoadedAsFarAsItGoesAndMarkedInvalid)
{
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        long count;
        bool valid;
    };
    std::vector<UInt8> longName = Directory({ { "x", 129 } });
    // Offset 2 is the length byte of the first entry, just after the count. The name now claims 40
    // characters where there is room for 31.
    longName[2] = 40;
    // A bad id or length marks the directory invalid but keeps the entry, and a count that is too
    // high yields the entries really there. The lone byte is too short even for the count and
    // yields none.
    const Case cases[] = {
        { "an id below 129", Directory({ { "Low", 128 }, { "Fine", 129 } }), 2, false },
        { "a name longer than 31", longName, 1, false },
        { "a count beyond the record", Directory({ { "Only", 129 } }, 5), 1, false },
        { "a record shorter than its count", { 0 }, 0, false },
        { "a good one", Directory({ { "Good", 140 } }), 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.bytes);
        CSettingSaver saver(kModule);
        EXPECT_EQ(saver.CountEntries(), c.count);
        EXPECT_EQ(saver.IsValid(), c.valid);
        Str255 name;
        for (long i = 0; i < saver.CountEntries(); ++i) {
            ASSERT_TRUE(saver.GetNameOfPos(i, name));
            // Holds for the entry that claimed 40 as well: its length has been brought within the
            // limit on loading.
            EXPECT_LE(name[0], 31);
        }
    }
}

TEST_F(SettingSaverTest, MenusAreFilledWithTheNames)
{
    Store(Directory({ { "Red", 129 }, { "Green", 130 } }));
    CSettingSaver saver(kModule);
    MenuRef menu = NewMenu(700, PName("Sets"));
    // Semicolons separate items, so the menu starts with three. Two are left after filling, which
    // shows that the old items are replaced and not added to.
    AppendMenu(menu, PName("old;older;oldest"));
    saver.FillMenuWithDirectory(menu);
    ASSERT_EQ(CountMenuItems(menu), 2);
    Str255 text;
    GetMenuItemText(menu, 2, text);
    EXPECT_EQ(Text(text), "Green");
    // No menu at all has to be accepted without effect.
    saver.FillMenuWithDirectory(nullptr);
    DisposeMenu(menu);
}

} // namespace
