#include "foundation/Preferences.h"

#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "support/CompiledResources.h"
#include "support/ExternalTools.h"
#include "support/KillWhileSaving.h"
#include "support/PrefFileRecords.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kPrefResources = R"(
resource 'STR#' (166, "Preference files") {
    "Quorvex";
    "Quorvex Prefs";
    "Quorvex Preferences";
};
resource 'pDSC' (130) $"0082 0080 0082 0000 0000 4B56 5050 0000 0001 0A4E 6577 2057 696E 646F 7700 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'pDSC' (131) $"0082 0080 0082";
)";

// A length-prefixed copy of a text.
struct PName {
    explicit PName(const char* text) { CopyCStringToPascal(text, this->text); }
    Str255 text;
};

Handle HandleOf(const std::vector<UInt8>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::vector<UInt8> BytesOf(Handle h)
{
    const UInt8* start = reinterpret_cast<const UInt8*>(*h);
    return std::vector<UInt8>(start, start + GetHandleSize(h));
}

class PreferencesTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources
            = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("pref-resources"), "Prefs", kPrefResources);
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        savedSignature = gSignature;
        gSignature = 'KDVA';
        UseResFile(resources);
        ClearPreferences();
    }
    void TearDown() override
    {
        ClearPreferences();
        gSignature = savedSignature;
    }

    // Moves a file with the companion that holds its resources.
    static void MoveWithCompanion(const fs::path& from, const fs::path& to)
    {
        fs::rename(from, to);
        fs::rename(
            from.parent_path() / ("._" + from.filename().string()), to.parent_path() / ("._" + to.filename().string()));
    }

    static std::string ConfigFolder() { return quorvex_test::TestHome().Path() + "/.config"; }
    static std::string PrefsFolder() { return ConfigFolder() + "/Quorvex"; }
    static std::string MachineFile() { return PrefsFolder() + "/Quorvex Preferences"; }

    // Makes a user's sub-folder the current preferences folder, as a log-in does.
    static std::string LogInAs(const std::string& user)
    {
        std::string folder = PrefsFolder() + "/" + user;
        fs::create_directories(folder);
        FSRef ref;
        toolbox::FSRefOfPath(folder, &ref);
        FSCatalogInfo info;
        EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), noErr);
        gQuorvexPrefsDirID = SInt32(info.nodeID);
        gQuorvexPrefsVolume = info.volume;
        return folder + "/Quorvex Preferences";
    }

    static ResFileRefNum resources;
    OSType savedSignature = 0;
};

ResFileRefNum PreferencesTest::resources = kResFileNotOpened;

TEST_F(PreferencesTest, AFreshSystemGetsTheFolderAndAnEmptyFileOfTheCurrentName)
{
    EXPECT_EQ(GetPrefResource('GENP', 128, kUserPrefLevel), nullptr);
    ASSERT_TRUE(fs::is_regular_file(MachineFile()));
    FSSpec spec;
    FInfo finder;
    ASSERT_EQ(FSMakeFSSpec(0, gQuorvexPrefsDirID, PName("Quorvex Preferences").text, &spec), noErr);
    ASSERT_EQ(FSpGetFInfo(&spec, &finder), noErr);
    EXPECT_EQ(finder.fdType, OSType('pref'));
    EXPECT_EQ(finder.fdCreator, OSType('KDVA'));
    EXPECT_EQ(gPrefFileStatus, 0);
    EXPECT_EQ(CurResFile(), resources) << "the current resource file is put back";
    // It holds password hashes: only its user may read it, companion included.
    ASSERT_EQ(WriteSInt32Pref('GENP', 128, 1, kUserPrefLevel), noErr);
    for (const std::string& path : { MachineFile(), PrefsFolder() + "/._Quorvex Preferences" })
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << path;
}

TEST_F(PreferencesTest, RecordsRoundTripBigEndianOnDisk)
{
    const std::vector<UInt8> record = { 0x12, 0x34, 0xFF, 0xFE, 0xDE, 0xAD, 0xBE, 0xEF, 'a', 'b' };
    ASSERT_EQ(UpdateOrAddPrefResource('TEST', 300, HandleOf(record), kUserPrefLevel), noErr);
    ASSERT_EQ(WriteSInt32Pref('Dbug', 128, -2, kUserPrefLevel), noErr);
    // Replacing keeps one record of the type and id.
    ASSERT_EQ(WriteSInt32Pref('Chek', 128, 7, kUserPrefLevel), noErr);
    ASSERT_EQ(WriteSInt32Pref('Chek', 128, 0x01020304, kUserPrefLevel), noErr);

    Handle read = GetPrefResource('TEST', 300, kUserPrefLevel);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(BytesOf(read), record);
    DisposeHandle(read);
    EXPECT_EQ(ReadSInt32Pref('Dbug', 128, 5, kUserPrefLevel), -2);
    EXPECT_EQ(ReadSInt32Pref('Chek', 128, 5, kUserPrefLevel), 0x01020304);
    EXPECT_EQ(ReadSInt32Pref('Dbug', 129, 123456789, kUserPrefLevel), 123456789) << "missing gives the default";

    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(MachineFile(), "TEST 300 hHI2s Dbug 128 i Chek 128 i"),
        "4660 65534 3735928559 b'ab'\n-2\n16909060\n");
}

TEST_F(PreferencesTest, ShortRecordsGiveTheDefault)
{
    ASSERT_EQ(UpdateOrAddPrefResource('Dbug', 128, HandleOf({ 0, 1 }), kUserPrefLevel), noErr);
    EXPECT_EQ(ReadSInt32Pref('Dbug', 128, 42, kUserPrefLevel), 42);
}

TEST_F(PreferencesTest, MachineRecordsGoToTheMachineFileWhateverTheUser)
{
    std::string annFile = LogInAs("Ann");
    for (ResType type : { 'serl', 'ULOG', 'xtnt', 'xtch' })
        ASSERT_EQ(WriteSInt32Pref(type, 1, 99, kUserPrefLevel), noErr);
    ASSERT_EQ(WriteSInt32Pref('GENP', 1, 11, kUserPrefLevel), noErr);

    LogInAs("Bob");
    EXPECT_EQ(ReadSInt32Pref('serl', 1, 0, kUserPrefLevel), 99) << "every user reads the machine's records";
    EXPECT_EQ(ReadSInt32Pref('GENP', 1, 0, kUserPrefLevel), 0) << "a user record stays with its user";
    LogInAs("Ann");
    EXPECT_EQ(ReadSInt32Pref('GENP', 1, 0, kUserPrefLevel), 11);

    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(MachineFile(), "serl 1 i GENP 1 i"), "99\nmissing\n");
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(annFile, "serl 1 i GENP 1 i"), "missing\n11\n");
}

TEST_F(PreferencesTest, AFileOfAnOlderNameIsCopiedToTheCurrentName)
{
    std::string olderFile = PrefsFolder() + "/Quorvex Prefs";
    ASSERT_EQ(WriteSInt32Pref('GENP', 5, 55, kUserPrefLevel), noErr);
    MoveWithCompanion(MachineFile(), olderFile);

    EXPECT_EQ(ReadSInt32Pref('GENP', 5, 0, kUserPrefLevel), 55);
    EXPECT_TRUE(fs::exists(MachineFile()));
    EXPECT_TRUE(fs::exists(olderFile)) << "the older file is left as it was";
    ASSERT_EQ(WriteSInt32Pref('GENP', 5, 66, kUserPrefLevel), noErr);
    EXPECT_EQ(ReadSInt32Pref('GENP', 5, 0, kUserPrefLevel), 66) << "the copy is the file used from then on";
}

TEST_F(PreferencesTest, ALooseFileMovesIntoTheFolderAndTheNewerOfTwoIsKept)
{
    // Each case: whether a file is already in the folder, and whether the loose one is the newer.
    struct Case {
        bool alreadyInFolder;
        bool looseIsNewer;
        SInt32 expected;
    };
    for (const Case& c : { Case { false, true, 1 }, Case { true, false, 2 }, Case { true, true, 1 } }) {
        ClearPreferences();
        std::string loose = ConfigFolder() + "/Quorvex Preferences";
        std::string stash = ConfigFolder() + "/stash";
        ASSERT_EQ(WriteSInt32Pref('GENP', 9, 1, kUserPrefLevel), noErr);
        MoveWithCompanion(MachineFile(), stash);
        if (c.alreadyInFolder) {
            ASSERT_EQ(WriteSInt32Pref('GENP', 9, 2, kUserPrefLevel), noErr);
        }
        MoveWithCompanion(stash, loose);
        auto now = fs::file_time_type::clock::now();
        fs::last_write_time(loose, now + std::chrono::hours(c.looseIsNewer ? 1 : -1));
        if (c.alreadyInFolder)
            fs::last_write_time(MachineFile(), now);
        gQuorvexPrefsDirID = 0;

        EXPECT_EQ(ReadSInt32Pref('GENP', 9, 0, kUserPrefLevel), c.expected) << c.alreadyInFolder << c.looseIsNewer;
        EXPECT_FALSE(fs::exists(loose));
        EXPECT_FALSE(fs::exists(ConfigFolder() + "/._Quorvex Preferences"));
    }
}

TEST_F(PreferencesTest, AFailedWriteAnswers700AndSaysSoAndTheCallerKeepsItsHandle)
{
    CSessionLog log;
    gSessionLog = &log;
    // A folder where the preference file should be: it can be neither opened nor created.
    fs::create_directories(MachineFile());
    Handle record = HandleOf({ 1, 2, 3, 4 });
    EXPECT_EQ(UpdateOrAddPrefResource('GENP', 128, record, kUserPrefLevel), -700);
    EXPECT_EQ(BytesOf(record), (std::vector<UInt8> { 1, 2, 3, 4 }));
    DisposeHandle(record);
    EXPECT_EQ(WriteSInt32Pref('GENP', 129, 1, kUserPrefLevel), -700);
    EXPECT_EQ(UpdateOrAddPrefResMakingFile('GENP', 130, nullptr, kUserPrefLevel), 0) << "a null handle writes nothing";
    ASSERT_EQ(log.CountMessages(), 2);
    EXPECT_EQ(log.GetMessage(1)->GetText(),
        "The preference record 'GENP' 128 could not be saved: the preference file cannot be opened (error -700).");
    EXPECT_EQ(log.GetMessage(1)->GetLevel(), 512);
    EXPECT_EQ(GetPrefResource('GENP', 128, kUserPrefLevel), nullptr);
    EXPECT_EQ(gPrefFileStatus, 0);
    EXPECT_EQ(CurResFile(), resources);
    gSessionLog = nullptr;
}

TEST_F(PreferencesTest, AFailureWhileWritingClosesTheFileForTheCallsAfter)
{
    // A resource of another file cannot be added to the preference file.
    Handle foreign = GetResource('STR#', kPrefNamesStringList);
    ASSERT_NE(foreign, nullptr);
    EXPECT_THROW(UpdateOrAddPrefResource('GENP', 1, foreign, kUserPrefLevel), CException);
    EXPECT_EQ(gPrefFileStatus, 0);
    EXPECT_EQ(CurResFile(), resources);
    EXPECT_NE(GetResource('STR#', kPrefNamesStringList), nullptr) << "the foreign resource is left alone";
    EXPECT_EQ(WriteSInt32Pref('GENP', 1, 3, kUserPrefLevel), noErr);
    EXPECT_EQ(ReadSInt32Pref('GENP', 1, 0, kUserPrefLevel), 3);
}

// A record that cannot be written, as on a full disk, leaves the one stored before it (the file, rewritten when it
// is closed, keeps it); the failure reaches the caller.
TEST_F(PreferencesTest, ARecordThatCannotBeWrittenLeavesTheOneStoredBefore)
{
    const std::vector<UInt8> old(400000, 7);
    ASSERT_EQ(UpdateOrAddPrefResource('GENP', 128, HandleOf(old), kUserPrefLevel), noErr);
    ASSERT_EQ(WriteSInt32Pref('GENP', 129, 5, kUserPrefLevel), noErr);
    int answer = quorvex_test::InChild([] {
        // Room for the file as it is, none for it with the new record.
        quorvex_test::LimitFileSize(600000);
        CSessionLog log;
        gSessionLog = &log;
        Handle kept = HandleOf(std::vector<UInt8>(800000, 9));
        if (TryUpdateOrAddPrefResource('GENP', 128, kept, kUserPrefLevel) != dskFulErr || GetHandleSize(kept) != 800000)
            return 1;
        if (log.CountMessages() != 1
            || log.GetMessage(1)->GetText()
                != "The preference record 'GENP' 128 could not be saved: the preference file cannot be written (error "
                   "-34).")
            return 2;
        try {
            UpdateOrAddPrefResource('GENP', 128, kept, kUserPrefLevel);
        } catch (const CException& failure) {
            return failure.error == dskFulErr ? 0 : 3;
        }
        return 4;
    });
    EXPECT_EQ(answer, 0);
    Handle back = GetPrefResource('GENP', 128, kUserPrefLevel);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(BytesOf(back), old);
    DisposeHandle(back);
    EXPECT_EQ(ReadSInt32Pref('GENP', 129, 0, kUserPrefLevel), 5);
}

TEST_F(PreferencesTest, AKillWhileARecordIsWrittenLeavesTheOldRecordOrTheNew)
{
    ASSERT_EQ(UpdateOrAddPrefResource('GENP', 128, HandleOf(std::vector<UInt8>(70000, 0)), kUserPrefLevel), noErr);
    quorvex_test::KillWhileSaving(
        100,
        [](unsigned i) {
            UpdateOrAddPrefResource(
                'GENP', 128, HandleOf(std::vector<UInt8>(70000 + (i % 5) * 1000, UInt8(i))), kUserPrefLevel);
        },
        [] {
            Handle record = GetPrefResource('GENP', 128, kUserPrefLevel);
            ASSERT_NE(record, nullptr);
            std::vector<UInt8> bytes = BytesOf(record);
            DisposeHandle(record);
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [&](UInt8 b) { return b == bytes[0]; }));
            EXPECT_EQ(bytes.size(), 70000u + (bytes[0] % 5) * 1000);
        });
}

TEST_F(PreferencesTest, OnlyOnePreferenceFileOpensAtATime)
{
    FSSpec spec;
    SInt16 file = OpenPrefResourceFile(&spec, false);
    ASSERT_NE(file, kResFileNotOpened);
    EXPECT_EQ(CurResFile(), file);
    EXPECT_THROW(OpenPrefResourceFile(&spec, true), CException);
    EXPECT_EQ(gLastError, 1037);
    ClosePrefsFile(file);
    ClosePrefsFile(kResFileNotOpened);
    EXPECT_EQ(gPrefFileStatus, 0);
    UseResFile(resources);
}

TEST_F(PreferencesTest, ARecordWrittenToItsOwnFileIsFoundByTheFolderSearch)
{
    LogInAs("Ann");
    ASSERT_EQ(WriteSInt32Pref('PLUG', 128, 1, kUserPrefLevel), noErr);
    ASSERT_EQ(
        UpdateOrAddPrefToFile('PLUG', 128, HandleOf({ 0, 0, 0, 2 }), PName("Camera Settings").text, kUserPrefLevel),
        noErr);
    EXPECT_EQ(ReadSInt32Pref('PLUG', 128, 0, kUserPrefLevel), 2);
    Handle unwritten = HandleOf({ 0 });
    EXPECT_EQ(UpdateOrAddPrefToFile('PLUG', 129, unwritten, PName("a:b").text, kUserPrefLevel), bdNamErr);
    DisposeHandle(unwritten);
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(PrefsFolder() + "/Ann/Quorvex Preferences", "PLUG 128 i"), "missing\n");
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(PrefsFolder() + "/Ann/Camera Settings", "PLUG 128 i"), "2\n");
}

TEST_F(PreferencesTest, DescriptorsNameARecordAndAreReadWithinTheirSize)
{
    prefInfo info;
    ASSERT_EQ(GetPrefDescriptor(130, &info), noErr);
    EXPECT_EQ(info.iconID, 130);
    EXPECT_EQ(info.prefID, 128);
    EXPECT_EQ(info.prefType, ResType('KVPP'));
    EXPECT_EQ(info.attributes, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.name + 1), info.name[0]), "New Window");
    EXPECT_EQ(GetPrefDescriptor(131, &info), badExtResource);
    EXPECT_EQ(GetPrefDescriptor(132, &info), resNotFound);

    ASSERT_EQ(UpdateOrAddPrefResource('KVPP', 128, HandleOf({ 9, 8 }), kUserPrefLevel), noErr);
    Handle described = GetDescribedPref(130, kUserPrefLevel);
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(BytesOf(described), (std::vector<UInt8> { 9, 8 }));
    DisposeHandle(described);
    EXPECT_EQ(GetDescribedPref(131, kUserPrefLevel), nullptr);
}

TEST_F(PreferencesTest, MainPreferenceFileNamesMatchWhateverTheirCase)
{
    EXPECT_TRUE(IsMainPrefFile(PName("quorvex PREFS").text));
    EXPECT_TRUE(IsMainPrefFile(PName("Quorvex Preferences").text));
    EXPECT_FALSE(IsMainPrefFile(PName("Quorvex").text));
    EXPECT_FALSE(IsMainPrefFile(PName("Camera Settings").text));
}

} // namespace
