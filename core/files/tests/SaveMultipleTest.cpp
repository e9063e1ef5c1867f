// Saving a document's layers as several files: the names the rules make, the stored rules, the questions asked
// before writing, the files written (LIFF ones read back by the independent Python reader) and a failure halfway.

#include "../../views/tests/EventLoopFixture.h"
#include "FileFilterTestSupport.h"
#include "LiffDocumentTestSupport.h"
#include "TestImageFormat.h"
#include "controls/CValidatedText.h"
#include "files/CFileFilterManager.h"
#include "files/CSFSaveAsMultipleFileNames.h"
#include "files/CSFSaveMultipleFileInfo.h"
#include "foundation/CStringTable.h"
#include "foundation/Preferences.h"
#include "image/CLayerManager.h"
#include "image/CVideoLayer.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Navigation.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

namespace {

using files_test::ErrorOf;
using files_test::SpecOf;
using files_test::TestFilter;
using files_test::TestImageFile;

// Mac virtual key codes for PostKey. In these tests Return accepts the dialog or question that is
// up and Escape cancels it.
enum : UInt16 { kKeyReturn = 36, kKeyEscape = 53 };

// Joins the shared test resources with the program's own .r sources into one text, which
// SetUpTestSuite compiles, so the dialogs and alerts under test come from the real resource
// definitions.
std::string FileResources()
{
    std::string source = event_loop_test::kTestResources;
    for (const char* name :
        { "Files.r", "Alerts.r", "Application.r", "Clipboard.r", "Dialogs.r", "SaveMultiple.r", "Progress.r" })
        source += event_loop_test::ReadFile(quorvex_test::TestDataPath(std::string("../../resources/") + name));
    return source;
}

// The bytes of a preference record; empty when there is none.
std::string PrefBytes(short id)
{
    // The handle is this function's to dispose of, so the bytes are copied out first. The length
    // comes from the handle's size, which keeps zero bytes inside the record.
    Handle record = GetPrefResource(CSFSaveMultipleFileInfo::kPrefsType, id, 0);
    if (!record)
        return std::string();
    std::string bytes(*record, size_t(GetHandleSize(record)));
    DisposeHandle(record);
    return bytes;
}

// Compiles the resources once for the suite, then gives each test a new application, folder, file
// filter manager and empty preferences. The manager's settings start with the name "cells" in the
// test's folder, so a test that changes nothing gets files such as cells.0001.liff.
class SaveMultipleTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Compiled once and kept open for the whole suite; SetUp makes this file current again
        // before each test.
        sResources
            = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("save-multiple"), "save", FileResources());
    }
    static void TearDownTestSuite() { CloseResFile(sResources); }

    void SetUp() override
    {
        // The toolbox state is global to the process, so events, menus and Apple event handlers
        // left by an earlier test are reset before the application is made. A key left in the
        // queue would otherwise answer the wrong dialog.
        UseResFile(sResources);
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        toolbox::ResetAppleEventManager();
        toolbox::ConnectAppleEvents();
        // Has to come before the manager is made: a settings object takes its values from the
        // stored record when it is constructed, so rules left by another test would replace the
        // defaults.
        ClearPreferences();
        app = std::make_unique<event_loop_test::LoopApp>();
        app->MakeHelpers();
        folder = files_test::TestFolder();
        manager = std::make_unique<CFileFilterManager>();
        // A reference into the manager, so what is set here is what the one-argument
        // DoSaveAsMultiple uses later.
        CSFSaveMultipleFileInfo& settings = manager->GetSaveMultipleInfo();
        settings.spec = SpecOf(folder, "cells");
        settings.baseName = "cells";
    }

    void TearDown() override
    {
        // The manager goes before the application, the reverse of the order in SetUp.
        manager.reset();
        app.reset();
        ClearPreferences();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // The files in the test's folder, without the companions that hold their resources.
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // Searching backwards from position 0 can match at the start alone, so "._same.liff"
            // is left out while a name with "._" further on stays in.
            std::string name = entry.path().filename().string();
            if (name.rfind("._", 0) != 0)
                names.insert(name);
        }
        return names;
    }

    // The tests' format, selected for saving; failAt: the writer made in that turn (from 1) fails on its image.
    TestFilter* SelectTestFormat(int failAt = 0)
    {
        // The writer turn is counted in the fixture's writers field, so it runs on over several
        // saves of one test. The default 0 makes no writer fail, because the count is raised to 1
        // before the first comparison.
        auto* filter = new TestFilter("Test images", 'QXti', { "qxti" });
        filter->make = [this, filter, failAt](CSFFileInfo* info, bool writing) -> CImageDataFile* {
            auto* file = new TestImageFile(filter);
            if (writing) {
                // Value 0 makes the file fail at its image 0, and -1 matches no index. With failAt
                // 3 the writers for the first two files get -1 and the third gets 0.
                file->failWriteAt = ++writers == failAt ? 0 : -1;
                file->OpenDataSave(info->spec, 'QXti');
            } else {
                file->OpenDataLoad(info->spec);
            }
            return file;
        };
        // Registered first, then selected by its type, so that the manager knows the filter both
        // for saving and when TestImagesIn opens a file.
        filter->RegisterFileFilter();
        manager->SelectAFileType(filter->GetFileType());
        return filter;
    }

    // How many images the tests' format finds in the file; 0 when it is no such file.
    int TestImagesIn(const std::string& name)
    {
        // Goes through the manager's normal way of opening, so the count comes from the header as
        // a user's open would read it. The file object returned is owned here and closed on
        // return.
        CSFOpenSingleFileInfo info;
        info.spec = SpecOf(folder, name);
        std::unique_ptr<CImageDataFile> file(manager->OpenInputFile(&info, false));
        return file->GetImageCount();
    }

    // A document named cells with two layers.
    static void NameCells(liff_test::Document& document)
    {
        // ChangeName takes a Pascal string, so the C string is converted first. The save dialog
        // proposes this document name as the base name.
        Str255 name;
        CBetterString("cells").GetPStr(name);
        document.document->ChangeName(name);
        document.AddLayer(8, "one", 1);
        document.AddLayer(8, "two", 2);
    }

    static std::string ItemText(CSFSaveAsMultipleFileNames& dialog, short item)
    {
        CBetterString text;
        dialog.GetTextItemText(item, text);
        return std::string(text);
    }

    // Holds the "not opened" value until SetUpTestSuite has run. Being inline, it needs no
    // separate definition outside the class.
    static inline ResFileRefNum sResources = kResFileNotOpened;
    std::unique_ptr<event_loop_test::LoopApp> app;
    std::string folder;
    std::unique_ptr<CFileFilterManager> manager;
    // Writers made by the test format so far. A test that wants failAt to strike again in a later
    // save sets it back to 0.
    int writers = 0;
};

// Checks GenerateName alone, without a format's extension and without writing files. Each row
// changes the default settings in one respect and gives the exact name expected.
TEST_F(SaveMultipleTest, NamesFollowTheRulesAndStayPlainFileNames)
{
    using Settings = CSFSaveMultipleFileInfo;
    // Leaves the layer's name as the one part, so the result shows exactly what became of its
    // characters.
    auto layerOnly = [](Settings& s) {
        s.useBaseName = false;
        s.useNumber = false;
        s.useLayerName = true;
    };
    // Does not clear numberByPosition, which is on by default, so the rows that use it also show
    // that start and step win when both are set.
    auto startAndStep = [](Settings& s, SInt32 start, SInt32 digits) {
        s.numberByStartAndStep = true;
        s.start = start;
        s.step = 5;
        s.digits = digits;
    };
    // One row: set changes fresh settings, position counts from 1, and name is the expected
    // result.
    struct Case {
        const char* what;
        std::function<void(Settings&)> set;
        const char* layer; // null: no layer
        int position;
        const char* name;
    };
    // In the start and step rows position 3 gives 10 + 2 x 5 = 20, padded to "0020" with four
    // digits. Position 1 gives the start itself, 12345, which two digits do not shorten. Without a
    // layer the text "MyLayer" stands in for its name.
    const Case cases[] = {
        { "defaults", [](Settings&) {}, "one", 1, "cells.0001" },
        { "no layer", [](Settings& s) { s.useLayerName = true; }, nullptr, 2, "cells.MyLayer.0002" },
        { "start and step", [&](Settings& s) { startAndStep(s, 10, 2); }, "x", 3, "cells.20" },
        { "start and step, padded", [&](Settings& s) { startAndStep(s, 10, 4); }, "x", 3, "cells.0020" },
        { "a number longer than digits is kept", [&](Settings& s) { startAndStep(s, 12345, 2); }, "x", 1,
            "cells.12345" },
        { "no padding", [](Settings& s) { s.padWithZeros = false; }, "x", 3, "cells.3" },
        { "suffix and separator",
            [](Settings& s) {
                // The suffix comes last and takes the separator like the other parts: "cells" +
                // "_" + "0001" + "_" + "raw".
                s.useSuffix = true;
                s.suffix = "raw";
                s.separator = "_";
            },
            "x", 1, "cells_0001_raw" },
        { "an empty base name takes no separator", [](Settings& s) { s.baseName = ""; }, "x", 1, "0001" },
        // Every path separator of every part becomes '-': the file stays in the chosen folder.
        { "colons", layerOnly, "a:b:c", 1, "a-b-c" },
        { "a slash", layerOnly, "a/b", 1, "a-b" },
        { "a parent folder", layerOnly, "../x", 1, "..-x" },
        { "a slash as separator", [](Settings& s) { s.separator = "/"; }, "x", 1, "cells-0001" },
        { "eight characters",
            [](Settings& s) {
                // The space is dropped and the base cut to four characters, which with the four
                // digits fills eight: "my cells" at position 7 gives "myce" + "0007", with no
                // separator between them.
                s.dosNames = true;
                s.baseName = "my cells";
            },
            "x", 7, "myce0007" },
        { "eight characters and a suffix",
            [](Settings& s) {
                // Here the suffix turns into an extension of three characters after a dot,
                // whatever the separator is: "tiff" becomes ".tif".
                s.dosNames = true;
                s.baseName = "my cells";
                s.useSuffix = true;
                s.suffix = "tiff";
            },
            "x", 7, "myce0007.tif" },
    };
    liff_test::Document document;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New settings for each row keep one row's changes out of the next. They hold the
        // defaults, as SetUp cleared the preferences.
        Settings settings;
        settings.baseName = "cells";
        c.set(settings);
        CLayer* layer = c.layer ? document.AddLayer(8, c.layer, 1) : nullptr;
        EXPECT_EQ(std::string(settings.GenerateName(c.position, layer)), c.name);
    }

    // A name that would be the folder itself or its parent is refused.
    for (const char* name : { ".", ".." }) {
        // The layer's name is the whole file name here, so "." and ".." reach the check unchanged;
        // with a base name or a number they would be part of an ordinary name.
        Settings settings;
        layerOnly(settings);
        CLayer* layer = document.AddLayer(8, name, 1);
        EXPECT_EQ(ErrorOf([&] { settings.GenerateName(1, layer); }), bdNamErr) << name;
    }
}

TEST_F(SaveMultipleTest, TheRulesAreStoredAsOneRecordAndADamagedRecordLeavesTheDefaults)
{
    // Nearly every value differs from its default, so a field that was not stored or not read back
    // would show. The negative step tests the sign.
    CSFSaveMultipleFileInfo settings;
    settings.baseName = "b";
    settings.useLayerName = true;
    settings.numberByPosition = false;
    settings.numberByStartAndStep = true;
    settings.start = 10;
    settings.step = -2;
    settings.digits = 3;
    settings.useSuffix = true;
    settings.suffix = "s";
    settings.separator = "_";
    settings.dosNames = true;
    settings.SaveToPrefs();
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes inside the literals. Strings end in a zero, switches take
    // one byte and numbers four, high byte first: 10 is 00 00 00 0A and -2 is FF FF FF FE. The two
    // zero switches are numberByPosition in the first group and selectedLayersOnly before the
    // final 1 of dosNames.
    std::string expected = "b\0"s + "\1\1\1\0\1"s + "\0\0\0\x0A"s + "\xFF\xFF\xFF\xFE"s + "\1"s + "\0\0\0\3"s + "\1"s
        + "s\0"s + "_\0"s + "\0\1"s + std::string(32, '\0');
    EXPECT_EQ(PrefBytes(CSFSaveMultipleFileInfo::kSettingsID), expected);

    // Constructing the object is what reads the record; no load call is needed.
    CSFSaveMultipleFileInfo read;
    EXPECT_EQ(std::string(read.baseName), "b");
    EXPECT_TRUE(read.useLayerName && read.numberByStartAndStep && read.useSuffix && read.dosNames);
    EXPECT_FALSE(read.numberByPosition || read.selectedLayersOnly);
    EXPECT_EQ(read.start, 10);
    EXPECT_EQ(read.step, -2);
    EXPECT_EQ(read.digits, 3);
    EXPECT_EQ(std::string(read.suffix), "s");
    EXPECT_EQ(std::string(read.separator), "_");

    // Cut short: nothing of it is taken.
    Handle damaged = nullptr;
    // Ten bytes hold the base name (2), the first five switches (5) and three of the four bytes of
    // start. The name and switches could still be read, so the checks below show that even these
    // are dropped.
    ASSERT_EQ(PtrToHand(expected.data(), &damaged, 10), noErr);
    UpdateOrAddPrefResource(CSFSaveMultipleFileInfo::kPrefsType, CSFSaveMultipleFileInfo::kSettingsID, damaged, 0);
    DisposeHandle(damaged);
    CSFSaveMultipleFileInfo defaults;
    EXPECT_EQ(std::string(defaults.baseName), "");
    EXPECT_EQ(std::string(defaults.separator), ".");
    EXPECT_TRUE(defaults.useBaseName && defaults.useNumber && defaults.numberByPosition && defaults.padWithZeros);
    EXPECT_FALSE(defaults.useLayerName || defaults.dosNames || defaults.numberByStartAndStep);
    EXPECT_EQ(defaults.digits, 4);
}

// Tests the step between GenerateName and the writing: adding the extension of the selected
// format, here LIFF since no other was selected, and telling whether two names are equal.
TEST_F(SaveMultipleTest, FileNamesTakeTheFormatsExtensionAndRepeatsAreFound)
{
    liff_test::Document document;
    struct Case {
        const char* what;
        std::function<void(CSFSaveMultipleFileInfo&)> set;
        std::vector<const char*> layers;
        std::vector<std::string> names;
        bool distinct;
    };
    auto layerOnly = [](CSFSaveMultipleFileInfo& s) {
        s.useBaseName = false;
        s.useNumber = false;
        s.useLayerName = true;
    };
    // "x.tif" gets ".liff" added because .tif is no LIFF extension, while "x.LIFF" already ends in
    // one. The same holds for the extension made from a suffix: "myce0001" + ".tif" + ".liff".
    const Case cases[] = {
        { "defaults", [](CSFSaveMultipleFileInfo&) {}, { "a", "b" }, { "cells.0001.liff", "cells.0002.liff" }, true },
        { "an extension of another format stays in the name", layerOnly, { "x.tif" }, { "x.tif.liff" }, true },
        { "a supported extension is kept, in any case", layerOnly, { "x.LIFF" }, { "x.LIFF" }, true },
        { "eight characters",
            [](CSFSaveMultipleFileInfo& s) {
                s.dosNames = true;
                s.baseName = "my cells";
                s.useSuffix = true;
                s.suffix = "tiff";
            },
            { "a" }, { "myce0001.tif.liff" }, true },
        { "the same layer names", layerOnly, { "same", "other", "same" }, { "same.liff", "other.liff", "same.liff" },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, so a row's changes reach neither the manager's own settings nor the next row.
        CSFSaveMultipleFileInfo settings = manager->GetSaveMultipleInfo();
        c.set(settings);
        CPtrArray<CLayer> layers;
        for (const char* name : c.layers)
            layers.Add(document.AddLayer(8, name, 1));
        CStringTable names;
        // An entry left in the table shows that the call empties it first; were it kept, it would
        // turn up in got.
        names.Add(new CBetterString("left from before"));
        // False means that a name occurs twice. The table is still filled with all the names,
        // repeats included, as the last row checks.
        EXPECT_EQ(manager->GenerateMultipleFileNames(names, &layers, settings), c.distinct);
        std::vector<std::string> got;
        // The table counts its items from 1.
        for (long n = 1; n <= names.GetNumItems(); ++n)
            got.emplace_back(*names.NthItem(n));
        EXPECT_EQ(got, c.names);
    }
}

// With no format selected, the save falls back on LIFF and stores that format's name as the last
// one used.
TEST_F(SaveMultipleTest, EachLayerBecomesAFileOfItsOwnThatPythonReads)
{
    liff_test::Document document;
    document.AddLayer(8, "one", 1);
    document.AddLayer(16, "two", 2);
    // The video layer lies between "two" and "three" and takes no number: "three" becomes
    // cells.0003, not cells.0004.
    document.Manager()->AddLayer(new CVideoLayer(document.Manager())); // never saved
    document.AddLayer(32, "three", 3);
    manager->DoSaveAsMultiple(document.document.get());
    EXPECT_EQ(Files(), (std::set<std::string> { "cells.0001.liff", "cells.0002.liff", "cells.0003.liff" }));
    const char* names[] = { "one", "two", "three" };
    for (int n = 0; n < 3; ++n) {
        std::string file = "cells.000" + std::to_string(n + 1) + ".liff";
        // The reader's fields are looked up by name; its whole output is printed when a check
        // fails. Each file must hold one image and the layer whose turn it was.
        auto read = files_test::LiffReaderFields(folder, file);
        EXPECT_NE(read["header"].find("images=1 "), std::string::npos) << read["output"];
        EXPECT_NE(read["layer0"].find(std::string("name=") + names[n]), std::string::npos) << read["output"];
    }
    EXPECT_EQ(document.document->GetFile(), nullptr); // the document keeps no file of these
    EXPECT_EQ(PrefBytes(CSFSaveMultipleFileInfo::kLastTypeID),
        std::string(manager->GetLiffFilter()->GetFileType()->GetName()));
}

// The same path characters as in the naming test, this time carried through to the disk.
TEST_F(SaveMultipleTest, LayerNamesWithPathsGiveFilesInTheChosenFolderOnly)
{
    liff_test::Document document;
    for (const char* name : { "../x", "a/b", "a:b:c" })
        document.AddLayer(8, name, 1);
    CSFSaveMultipleFileInfo& settings = manager->GetSaveMultipleInfo();
    settings.useBaseName = false;
    settings.useNumber = false;
    settings.useLayerName = true;
    // The parent folder is listed before and after the save, since a file written there through
    // "../x" would not show in Files().
    std::set<std::string> around;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/.."))
        around.insert(entry.path().filename().string());
    manager->DoSaveAsMultiple(document.document.get());
    EXPECT_EQ(Files(), (std::set<std::string> { "..-x.liff", "a-b.liff", "a-b-c.liff" }));
    for (const std::string& file : Files()) {
        auto read = files_test::LiffReaderFields(folder, file);
        EXPECT_NE(read["header"].find("images=1 "), std::string::npos) << file << ": " << read["output"];
    }
    std::set<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/.."))
        after.insert(entry.path().filename().string());
    EXPECT_EQ(after, around);
}

// Goes through both questions, first refused and then accepted. Each key is posted before the save
// is called, because the question is put and answered inside that call.
TEST_F(SaveMultipleTest, RepeatedNamesAndExistingFilesAreAskedAboutBeforeAnythingIsWritten)
{
    SelectTestFormat();
    liff_test::Document document;
    document.AddLayer(8, "same", 1);
    document.AddLayer(8, "same", 2);
    CSFSaveMultipleFileInfo& settings = manager->GetSaveMultipleInfo();
    // With the layer's name as the only part, both layers get same.qxti.
    settings.useBaseName = false;
    settings.useNumber = false;
    settings.useLayerName = true;

    toolbox::PostKey(kKeyEscape); // the repeated names: Cancel
    manager->DoSaveAsMultiple(document.document.get());
    EXPECT_TRUE(Files().empty());
    // A cancelled save stores no format either, so the next save dialog is not influenced by it.
    EXPECT_EQ(PrefBytes(CSFSaveMultipleFileInfo::kLastTypeID), "");

    toolbox::PostKey(kKeyReturn); // the repeated names: save all the same
    manager->DoSaveAsMultiple(document.document.get());
    // Both layers were written to one name, the second over the first, so one file with one image
    // is left.
    EXPECT_EQ(Files(), (std::set<std::string> { "same.qxti" }));
    EXPECT_EQ(TestImagesIn("same.qxti"), 1);
    EXPECT_EQ(PrefBytes(CSFSaveMultipleFileInfo::kLastTypeID), "Test images");

    // With the number added the names are same.0001 and same.0002. They no longer repeat, so the
    // question that follows can be only the one about the existing file.
    settings.useNumber = true;
    // Three bytes that are no test image: their size shows whether the file was touched, and a
    // count of 1 later shows that it was replaced.
    files_test::WriteBytes(folder + "/same.0002.qxti", "old", 3);
    toolbox::PostKey(kKeyEscape); // an existing file: Cancel
    manager->DoSaveAsMultiple(document.document.get());
    // same.0001.qxti is missing too, although nothing stood in its way: the question comes before
    // the first file is written.
    EXPECT_EQ(Files(), (std::set<std::string> { "same.qxti", "same.0002.qxti" }));
    EXPECT_EQ(files_test::ReadBytes(folder + "/same.0002.qxti").size(), 3u);
    toolbox::PostKey(kKeyReturn); // replace it
    manager->DoSaveAsMultiple(document.document.get());
    EXPECT_EQ(Files(), (std::set<std::string> { "same.qxti", "same.0001.qxti", "same.0002.qxti" }));
    EXPECT_EQ(TestImagesIn("same.0002.qxti"), 1);
}

TEST_F(SaveMultipleTest, AFailureHalfwayKeepsTheFilesWrittenAndIsReported)
{
    // The third writer fails, so of the four layers "a" and "b" are written, "c" raises ioErr and
    // "d" is not reached.
    SelectTestFormat(3);
    liff_test::Document document;
    for (const char* name : { "a", "b", "c", "d" })
        document.AddLayer(8, name, 1);
    EXPECT_EQ(ErrorOf([&] { manager->DoSaveAsMultiple(document.document.get()); }), ioErr);
    // The two written are whole; the third left nothing behind, not even a temporary file.
    EXPECT_EQ(Files(), (std::set<std::string> { "cells.0001.qxti", "cells.0002.qxti" }));
    EXPECT_EQ(TestImagesIn("cells.0001.qxti"), 1);
    EXPECT_EQ(TestImagesIn("cells.0002.qxti"), 1);
    // The format is stored after a complete save, so a failure leaves the preference empty.
    EXPECT_EQ(PrefBytes(CSFSaveMultipleFileInfo::kLastTypeID), "");

    // The quiet form stops the same way.
    writers = 0;
    // The copy gets its own file and base name, so its files can be told from those of the first
    // save. The writer count was set back to 0, or its writers would start at 4 and none would be
    // the third.
    CSFSaveMultipleFileInfo settings = manager->GetSaveMultipleInfo();
    settings.spec = SpecOf(folder, "quiet");
    settings.baseName = "quiet";
    EXPECT_EQ(ErrorOf([&] { manager->DoSaveAsMultiple(document.document.get(), settings); }), ioErr);
    EXPECT_EQ(Files().count("quiet.0002.qxti"), 1u);
    EXPECT_EQ(Files().count("quiet.0003.qxti"), 0u);
}

TEST_F(SaveMultipleTest, SelectedLayersOnlyAndTheQuietForm)
{
    SelectTestFormat();
    liff_test::Document document;
    CLayer* first = document.AddLayer(8, "same", 1);
    CLayer* second = document.AddLayer(8, "same", 2);
    // With both layers deselected the first save has nothing to write. It still counts as a
    // complete save and stores the format.
    for (CLayer* layer : { first, second })
        layer->Deselect();
    CSFSaveMultipleFileInfo& settings = manager->GetSaveMultipleInfo();
    settings.selectedLayersOnly = true;
    manager->DoSaveAsMultiple(document.document.get());
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(PrefBytes(CSFSaveMultipleFileInfo::kLastTypeID), "Test images");

    second->Select();
    manager->DoSaveAsMultiple(document.document.get());
    // The layer saved is the second of the document but the first of those saved, so its number is
    // 0001.
    EXPECT_EQ(Files(), (std::set<std::string> { "cells.0001.qxti" }));

    // Given settings: repeated names are written without a question, and the format used is not stored.
    ClearPreferences();
    // Copied before the changes below, so the manager's own settings keep selectedLayersOnly.
    CSFSaveMultipleFileInfo quiet = settings;
    quiet.selectedLayersOnly = false;
    quiet.useBaseName = false;
    quiet.useNumber = false;
    quiet.useLayerName = true;
    // No key is posted here: both layers are named "same", and the second replaces the first
    // without a question.
    manager->DoSaveAsMultiple(document.document.get(), quiet);
    EXPECT_EQ(Files(), (std::set<std::string> { "cells.0001.qxti", "same.qxti" }));
    EXPECT_EQ(PrefBytes(CSFSaveMultipleFileInfo::kLastTypeID), "");
}

// Follows the dialog through cancelling, accepting, remembering a format and refusing bad rules.
// DoSaveAsMultipleDialog just fills the manager's settings; the files are written by the
// DoSaveAsMultiple call after it.
TEST_F(SaveMultipleTest, TheSaveDialogForSeveralFilesTakesFolderNameAndFormat)
{
    liff_test::Document document;
    NameCells(document);
    TestFilter* test = SelectTestFormat();
    toolbox::SetNavDefaultLocation(folder);
    CSFSaveMultipleFileInfo& settings = manager->GetSaveMultipleInfo();
    // A value unlike the document's name, so the checks can tell settings left alone from settings
    // filled by the dialog.
    settings.baseName = "before";

    // Cancelled: the settings are as they were.
    toolbox::PostKey(kKeyEscape);
    EXPECT_FALSE(manager->DoSaveAsMultipleDialog(document.document.get()));
    EXPECT_EQ(std::string(settings.baseName), "before");
    EXPECT_EQ(settings.document, nullptr);

    // The document's name is proposed; with no format saved with before, the first (LIFF) is chosen.
    toolbox::PostKey(kKeyReturn);
    ASSERT_TRUE(manager->DoSaveAsMultipleDialog(document.document.get()));
    // The test format was selected before, so this also shows that the dialog sets the selection
    // anew and does not keep it.
    EXPECT_EQ(manager->GetSelectedType(), manager->GetLiffFilter()->GetFileType());
    EXPECT_EQ(std::string(settings.baseName), "cells");
    EXPECT_EQ(settings.document, document.document.get());
    manager->DoSaveAsMultiple(document.document.get());
    EXPECT_EQ(Files(), (std::set<std::string> { "cells.0001.liff", "cells.0002.liff" }));
    auto read = files_test::LiffReaderFields(folder, "cells.0002.liff");
    EXPECT_NE(read["layer0"].find("name=two"), std::string::npos) << read["output"];

    // The format saved with last is chosen again.
    std::string last = "Test images";
    Handle record = nullptr;
    // The record is the bare name, with no length before it and no zero after it, the same form
    // that PrefBytes finds after a save.
    ASSERT_EQ(PtrToHand(last.data(), &record, long(last.size())), noErr);
    UpdateOrAddPrefResource(CSFSaveMultipleFileInfo::kPrefsType, CSFSaveMultipleFileInfo::kLastTypeID, record, 0);
    DisposeHandle(record);
    // Clears the selection, so the test format can come only from the stored name.
    manager->SelectAFileType(nullptr);
    toolbox::PostKey(kKeyReturn);
    ASSERT_TRUE(manager->DoSaveAsMultipleDialog(document.document.get()));
    EXPECT_EQ(manager->GetSelectedType(), test->GetFileType());

    // Stored rules that make no name refuse the dialog with an alert.
    CSFSaveMultipleFileInfo empty;
    empty.useBaseName = empty.useNumber = false;
    empty.SaveToPrefs();
    toolbox::ForgetLastAlert();
    // The alert is run inside the dialog call, so its answer is set up beforehand, and any earlier
    // alert is forgotten so that LastAlert gives this one.
    toolbox::AnswerNextAlert(1);
    toolbox::PostKey(kKeyReturn);
    EXPECT_FALSE(manager->DoSaveAsMultipleDialog(document.document.get()));
    std::string texts = event_loop_test::AlertText(toolbox::LastAlert());
    EXPECT_NE(texts.find("The file names would be empty"), std::string::npos) << texts;
}

// The same path started by the document's command: Escape ends it at the dialog, Return goes on to
// write the files.
TEST_F(SaveMultipleTest, TheImageDocumentsSaveAsMultipleCommandAsksThenSaves)
{
    liff_test::Document document;
    NameCells(document);
    toolbox::SetNavDefaultLocation(folder);
    toolbox::PostKey(kKeyEscape);
    document.document->DoCommand(CBenchMainDocument::kSaveAsMultipleCommand);
    EXPECT_TRUE(Files().empty());
    toolbox::PostKey(kKeyReturn);
    document.document->DoCommand(CBenchMainDocument::kSaveAsMultipleCommand);
    EXPECT_EQ(Files(), (std::set<std::string> { "cells.0001.liff", "cells.0002.liff" }));
}

// Each key is reported twice: once as the character alone and once with the modifiers as well.
TEST_F(SaveMultipleTest, TheImageDocumentTellsItsDependantsOfEveryKey)
{
    CBenchMainDocument document(app.get(), 4, 4, nullptr);
    struct KeyListener : CCollaborator {
        void ProviderChanged(CCollaborator*, long reason, void* info) override
        {
            // The info pointer carries a number, not an address, so it is turned back into one and
            // not followed.
            heard.emplace_back(reason, long(reinterpret_cast<intptr_t>(info)));
        }
        std::vector<std::pair<long, long>> heard;
    } listener;
    listener.DependUpon(&document);
    EventRecord event {};
    event.modifiers = optionKey;
    document.DoKeyDown('t', 17, &event);
    using Heard = std::vector<std::pair<long, long>>;
    // The second report packs both values into one number: the modifiers above bit 16 and the
    // character in the low bits.
    EXPECT_EQ(listener.heard, (Heard { { 'tKEY', 't' }, { 'KKEY', (long(optionKey) << 16) | 't' } }));
    // Both objects still exist here. The listener was declared last and is destroyed first, so the
    // link is ended before either goes.
    listener.CancelDependency(&document);
}

// Works the dialog without showing a user's clicks: the test sets a control's value, then sends
// the command that the control would send, and reads back the example and the greyed items.
TEST_F(SaveMultipleTest, TheNamingDialogShowsAnExampleAndGreysWhatIsOff)
{
    CSFSaveAsMultipleFileNames dialog(app.get(), CSFSaveAsMultipleFileNames::kNamingDialogID);
    CSFSaveMultipleFileInfo settings = manager->GetSaveMultipleInfo();
    dialog.SetInfo(settings);
    using D = CSFSaveAsMultipleFileNames;
    // The example is the name for position 2, so the effect of the step can be seen in it.
    EXPECT_EQ(ItemText(dialog, D::kExampleItem), "cells.0002");
    EXPECT_EQ(ItemText(dialog, D::kDigitsItem), "4");
    EXPECT_FALSE(dialog.GetControlState(D::kStartItem)); // numbered by position
    EXPECT_TRUE(dialog.GetControlState(D::kDigitsItem));
    EXPECT_FALSE(dialog.GetControlState(D::kSuffixItem));

    // The switches send their commands; the two ways of numbering are one choice.
    dialog.SetControlValue(D::kByStartAndStepItem, 1);
    // The switch commands are counted from kFirstSwitchCommand: 0 is the base name, 2 the number
    // and 4 numbering by start and step. The command is what makes the dialog clear the other
    // choice and update the items.
    dialog.DoCommand(D::kFirstSwitchCommand + 4);
    EXPECT_EQ(dialog.GetControlValue(D::kByPositionItem), 0);
    EXPECT_TRUE(dialog.GetControlState(D::kStartItem));
    dialog.SetTextItemText(D::kStartItem, CBetterString("10"));
    // Text that is not a plain whole number is read as far as it goes: "5.9 apples" gives 5 and
    // "none" gives 0, as GetInfo confirms at the end.
    dialog.SetTextItemText(D::kStepItem, CBetterString("5.9 apples"));
    dialog.SetTextItemText(D::kDigitsItem, CBetterString("none"));
    // Sent by hand in place of a text field reporting a change, so that the example is worked out
    // again.
    dialog.ProviderChanged(nullptr, kValidatedTextChanged, nullptr);
    EXPECT_EQ(ItemText(dialog, D::kExampleItem), "cells.15"); // 10 + 5, no number of digits
    dialog.SetControlValue(D::kUseNumberItem, 0);
    dialog.DoCommand(D::kFirstSwitchCommand + 2);
    // Start belongs to the number, so it is greyed although numbering by start and step is still
    // chosen.
    EXPECT_FALSE(dialog.GetControlState(D::kStartItem));
    EXPECT_FALSE(dialog.GetControlState(D::kPadItem));
    EXPECT_EQ(ItemText(dialog, D::kExampleItem), "cells");
    EXPECT_TRUE(dialog.GetControlState(D::kOKItem));

    // Without any part OK is off and the example is blank.
    dialog.SetControlValue(D::kUseBaseNameItem, 0);
    dialog.DoCommand(D::kFirstSwitchCommand);
    EXPECT_FALSE(dialog.CheckNamingValid());
    EXPECT_FALSE(dialog.GetControlState(D::kOKItem));
    EXPECT_EQ(ItemText(dialog, D::kExampleItem), " ");

    CSFSaveMultipleFileInfo out;
    dialog.GetInfo(out);
    // The chosen way of numbering is kept while numbering is off, so turning it on again would not
    // lose it.
    EXPECT_TRUE(out.numberByStartAndStep && !out.numberByPosition && !out.useNumber && !out.useBaseName);
    EXPECT_EQ(out.start, 10);
    EXPECT_EQ(out.step, 5);
    EXPECT_EQ(out.digits, 0);
    EXPECT_EQ(out.spec, settings.spec); // the file information travels with the rules
}

// SetTextAllowed gives a typed field of the dialog the characters typing lets in; a plain field has no such
// setting, and an item the dialog lacks is an error.
TEST_F(SaveMultipleTest, SetTextAllowedGivesATypedFieldTheCharactersItTakes)
{
    using D = CSFSaveAsMultipleFileNames;
    // A dialog made directly, since the field under test is added to it in code and not taken from
    // its resource.
    D dialog(app.get(), D::kNamingDialogID);
    constexpr short kTypedItem = 30;
    auto* field = new CValidatedText(dialog.GetWindow(), &dialog, 60, 16, 300, 10, sizFIXEDLEFT, sizFIXEDTOP, -1, false,
        false, 255, 0, 0, 0, false, CValidatedText::kGeneralForm, CValidatedText::kAnyText);
    // The item number is how SetTextAllowed finds the field, so it has to be set before the calls
    // below.
    field->SetID(kTypedItem);
    dialog.SetTextAllowed(kTypedItem, 1);
    EXPECT_TRUE(field->IsAllowed('7'));
    EXPECT_FALSE(field->IsAllowed('a'));
    // A new setting replaces the one before it: the digit let in by 1 is refused under 3, and the
    // letter is let in.
    dialog.SetTextAllowed(kTypedItem, 3);
    EXPECT_TRUE(field->IsAllowed('a'));
    EXPECT_FALSE(field->IsAllowed('7'));
    // ErrorOf gives 0 when nothing is raised, so the call on a plain field is simply without
    // effect as an error.
    EXPECT_EQ(ErrorOf([&] { dialog.SetTextAllowed(D::kSuffixItem, 1); }), 0);
    EXPECT_EQ(ErrorOf([&] { dialog.SetTextAllowed(99, 1); }), paramErr);
}

} // namespace
