// The module's preferences: the 88-byte record as Python's struct reads it from the file, the older 4-byte record,
// records of other sizes, and the panel's items round-tripping through the record.
#include "CSutterFilterwheel.h"
#include "CSutterShutter.h"
#include "SutterFixture.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

using sutter_test::SutterTest;

namespace {

// Stores raw bytes at user level, so a test can plant sizes that the module itself would not
// write. A failed ASSERT leaves only this helper; the calling test runs on.
void StoreRecord(const std::vector<UInt8>& bytes)
{
    Handle record = NewHandle(Size(bytes.size()));
    std::memcpy(*record, bytes.data(), bytes.size());
    ASSERT_EQ(UpdateOrAddPrefResource('SUpf', 24300, record, kUserPrefLevel), 0);
}

// Needs a size of at least 4, as both speeds are stored unconditionally; the prefix goes in only
// from 8 bytes up. Record(4, 6, 0, 4) is 00 04 00 06.
std::vector<UInt8> Record(UInt16 a, UInt16 b, UInt32 prefix, size_t size = 88)
{
    std::vector<UInt8> bytes(size, 0);
    toolbox::StoreBE16(bytes.data(), a);
    toolbox::StoreBE16(bytes.data() + 2, b);
    if (size >= 8)
        toolbox::StoreBE32(bytes.data() + 4, prefix);
    return bytes;
}

// The default layout covers the whole record: two 16-bit speeds, a 32-bit prefix setting and 80
// skipped bytes make 4 + 4 + 80 = 88.
std::string FileRecord(const std::string& layout = "2HI80x")
{
    return quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "SUpf 24300 " + layout);
}

} // namespace

TEST_F(SutterTest, StoredSpeedsReachTheWheelsAndRecordsOfAnotherSizeGiveTheDefaults)
{
    struct Case {
        std::vector<UInt8> record;
        short speedA, speedB;
        long prefix;
    };
    // The 56- and 90-byte records carry speeds 4 and 6 and prefix 1, so getting 2, 2 and 0 shows
    // that their contents were ignored, not partly read.
    const Case cases[] = { { Record(3, 3, 0), 3, 3, 0 }, { Record(5, 1, 7), 5, 1, 7 }, { Record(4, 6, 0, 4), 4, 6, 0 },
        { Record(4, 6, 1, 56), 2, 2, 0 }, { Record(4, 6, 1, 90), 2, 2, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record.size() << " bytes");
        StoreRecord(c.record);
        Start();
        RegisterAll();
        EXPECT_EQ(module->GetWheel(0)->GetFilterSpeed(), c.speedA);
        EXPECT_EQ(module->GetWheel(1)->GetFilterSpeed(), c.speedB);
        EXPECT_EQ(module->GetWheel(1)->GetPrefixSetting(), c.prefix);
        EXPECT_EQ(module->GetShutter(1)->GetPrefixSetting(), c.prefix);
        StopHost();
        const Lines bytes = Bytes();
        // Set-up sends six commands of two bytes each, prefix and command: four for the shutters,
        // two for the wheels. Speeds 5 and 1 both differ from 2, so that case expects 12 + 2 + 2 =
        // 16.
        EXPECT_EQ(bytes.size(), 12u + (c.speedA != 2 ? 2 : 0) + (c.speedB != 2 ? 2 : 0))
            << "a speed command for each stored speed other than the wheel's";
    }
}

TEST_F(SutterTest, ThePanelShowsTheRecordAndWritesWhatWasChosen)
{
    Start();
    // Get1Resource searches the current resource file alone, so the module's file must be selected
    // before the item list is fetched.
    UseResFile(resources);
    Rect bounds = { 40, 40, 200, 440 };
    Str255 title = { 0 };
    Handle items = Get1Resource('DITL', 24300);
    ASSERT_NE(items, nullptr);
    DialogRef dialog = NewColorDialog(nullptr, &bounds, title, true, movableDBoxProc, WindowPtr(-1), false, 0, items);
    ASSERT_NE(dialog, nullptr);

    Handle record = module->InitPrefs();
    ASSERT_EQ(GetHandleSize(record), 88);
    module->EnterPrefs(dialog, 0, record);
    // Items count from 1 and the stored values from 0: speed 2 shows as item 3, prefix setting 0
    // as item 1.
    for (auto [item, value] : { std::pair { 1, 3 }, { 2, 3 }, { 3, 1 } })
        EXPECT_EQ(GetItemValue(dialog, short(item)), value) << item;
    SetItemValue(dialog, 1, 8);
    SetItemValue(dialog, 2, 1);
    SetItemValue(dialog, 3, 2);
    module->ExitPrefs(dialog, 0, record);
    ASSERT_EQ(UpdateOrAddPrefResource('SUpf', 24300, record, kUserPrefLevel), 0);
    EXPECT_EQ(FileRecord(), "7 0 1\n");

    // An older record of the speeds alone shows the prefix item 1 and grows to the whole record when saved.
    StoreRecord(Record(4, 5, 0, 4));
    record = module->InitPrefs();
    ASSERT_EQ(GetHandleSize(record), 4);
    module->EnterPrefs(dialog, 0, record);
    for (auto [item, value] : { std::pair { 1, 5 }, { 2, 6 }, { 3, 1 } })
        EXPECT_EQ(GetItemValue(dialog, short(item)), value) << item;
    // Nothing was chosen in between, so the speeds 4 and 5 must survive the record's growth.
    module->ExitPrefs(dialog, 0, record);
    EXPECT_EQ(GetHandleSize(record), 88);
    ASSERT_EQ(UpdateOrAddPrefResource('SUpf', 24300, record, kUserPrefLevel), 0);
    EXPECT_EQ(FileRecord(), "4 5 0\n");

    // Without a record the panel falls back to the default speeds and prefix, and leaving it must
    // cope with null too.
    module->EnterPrefs(dialog, 0, nullptr);
    for (auto [item, value] : { std::pair { 1, 3 }, { 2, 3 }, { 3, 1 } })
        EXPECT_EQ(GetItemValue(dialog, short(item)), value) << item;
    module->ExitPrefs(dialog, 0, nullptr);
    DisposeDialog(dialog);
}
