#include "FileFilterTestSupport.h"
#include "LiffDocumentTestSupport.h"
#include "TestImageFormat.h"
#include "files/CFFManagerNavigation.h"
#include "files/CFileFilterManager.h"
#include "files/CQuorvexNavigation.h"
#include "files/CSFSizeDialog.h"
#include "foundation/AlertFunctions.h"
#include "foundation/FailureReporting.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/CVideoLayer.h"
#include "support/KillWhileSaving.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/LockedTemporary.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Navigation.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using files_test::EncodeTestImages;
using files_test::ErrorOf;
using files_test::ReadBytes;
using files_test::RecordingManager;
using files_test::SpecOf;
using files_test::TestFilter;
using files_test::TestImage;
using files_test::TestImageFile;

// Where dialog 405 puts its content (its 'DLOG' is not centred), and the middle of an item's box there.
Point SizeDialogItem(short top, short left)
{
    return Point { SInt16(80 + top + 8), SInt16(100 + left + 20) };
}

const Point kStretchRadio = SizeDialogItem(106, 30);
const Point kAskEachRadio = SizeDialogItem(126, 30);
const Point kScaleCheckBox = SizeDialogItem(152, 30);

// A file chooser's Options button: the custom area starts under the list, at the chooser's fixed place.
const Point kOptionsButton = { SInt16(60 + 290 + 20), SInt16(80 + 12 + 50) };

TestImage Flat(int width, int height, UInt8 value, const std::string& name = "")
{
    return TestImage { width, height, name, std::vector<UInt8>(size_t(width * height), value) };
}

// A data file of the tests' format whose header is never valid.
class RefusingFile : public TestImageFile {
public:
    using TestImageFile::TestImageFile;
    bool ValidFile() override { return false; }
};

class FileFilterManagerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sResources
            = files_test::OpenFrameworkResources("manager-resources", { "Files.r", "Alerts.r", "Application.r" });
    }
    static void TearDownTestSuite() { CloseResFile(sResources); }

    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        UseResFile(sResources);
        folder = files_test::TestFolder();
        toolbox::SetNavDefaultLocation(folder);
        manager = std::make_unique<RecordingManager>();
    }

    void TearDown() override
    {
        for (auto& document : manager->made)
            manager->DetachFile(document.get());
        manager->made.clear();
        manager.reset();
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // A filter of the tests' format for files "*.qxti", registered after the built-in ones.
    TestFilter* AddTestFilter(const char* name, bool refuse = false, bool typeOnly = false)
    {
        auto* filter = new TestFilter(name, 'QXti', { "qxti" });
        filter->typeOnly = typeOnly;
        filter->make = [this, filter, refuse](CSFFileInfo* info, bool writing) -> CImageDataFile* {
            auto* file = refuse ? new RefusingFile(filter) : new TestImageFile(filter);
            file->failWriteAt = failWriteAt;
            if (writing)
                file->OpenDataSave(info->spec, 'QXti');
            else
                file->OpenDataLoad(info->spec);
            return file;
        };
        filter->RegisterFileFilter();
        return filter;
    }

    MFileSpec Write(const std::string& name, const std::vector<TestImage>& images)
    {
        std::string bytes = EncodeTestImages(images);
        files_test::WriteBytes(folder + "/" + name, bytes.data(), bytes.size());
        return SpecOf(folder, name);
    }

    // What the independent Python reader says of a LIFF file: its "header" and "tags" lines.
    std::map<std::string, std::string> PythonReads(const std::string& name)
    {
        return files_test::LiffReaderFields(folder, name);
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(folder + "/" + name); }

    static inline ResFileRefNum sResources = kResFileNotOpened;
    std::string folder;
    std::unique_ptr<RecordingManager> manager;
    int failWriteAt = -1;
};

TEST_F(FileFilterManagerTest, BuiltInFiltersComeFirstAndNameTheTypesThatCanBeSaved)
{
    TestFilter* test = AddTestFilter("Test images");
    CFileFilterList& filters = manager->GetFilters();
    ASSERT_EQ(filters.GetNumItems(), 4);
    EXPECT_EQ(filters.NthItem(1), manager->GetLiffFilter());
    EXPECT_EQ(manager->GetSelectedType(), manager->GetLiffFilter()->GetFileType());
    EXPECT_EQ(filters.NthItem(2)->GetName(), "LIFF document (version 4)");
    EXPECT_EQ(filters.NthItem(3)->GetName(), "LIFF document (version 3)");
    for (OSType type : { 'Liff', 'Lif4', 'Lif3', 'QXti' })
        EXPECT_TRUE(manager->CanWeSaveThisType(type));
    EXPECT_FALSE(manager->CanWeSaveThisType('TEXT'));
    EXPECT_EQ(manager->GetNthOpenFilter(3), test);
    EXPECT_EQ(manager->GetNthOpenFilter(4), nullptr);
    manager->BuildLoadTypesList();
    EXPECT_EQ(manager->GetFileTypesList()->GetNumItems(), 4);
    EXPECT_EQ(manager->SelectAFileType(test->GetFileType()), test->GetFileType());
    EXPECT_EQ(manager->SelectAFileType(nullptr), manager->GetLiffFilter()->GetFileType());
}

TEST_F(FileFilterManagerTest, OpenUsesTheFirstFilterThatAcceptsTheFile)
{
    AddTestFilter("Refusing", true); // opens the file but finds it invalid: the search goes on
    TestFilter* first = AddTestFilter("First");
    AddTestFilter("Second");
    MFileSpec cells = Write("cells.qxti", { Flat(12, 8, 7, "only") });
    ASSERT_TRUE(manager->DoOpen(cells));
    ASSERT_EQ(manager->made.size(), 1u);
    CBenchMainDocument* document = manager->made[0].get();
    auto* file = dynamic_cast<CImageDataFile*>(document->GetFile());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFilter(), first);
    EXPECT_EQ(document->GetName(), "cells");
    EXPECT_EQ(document->GetLayerManager()->CountLayers(), 1);
    EXPECT_FALSE(document->GetChanged());
    EXPECT_EQ(manager->GetOpenSizeOption(), 3); // one size: no question
    // Opening only reads: nothing is written beside the file.
    EXPECT_FALSE(Exists("._cells.qxti"));

    // A LIFF file opens through the LIFF filter, never through the older-version writers.
    liff_test::Document saved;
    saved.AddLayer(8, "one", 1);
    saved.AddLayer(8, "two", 2);
    liff_test::Save(saved, SpecOf(folder, "saved.liff"));
    EXPECT_EQ(PythonReads("saved.liff")["header"], "version=5 images=2 next=3");
    ASSERT_TRUE(manager->DoOpen(SpecOf(folder, "saved.liff")));
    ASSERT_EQ(manager->made.size(), 2u);
    document = manager->made[1].get();
    EXPECT_EQ(dynamic_cast<CImageDataFile*>(document->GetFile())->GetFilter(), manager->GetLiffFilter());
    EXPECT_EQ(document->GetLayerManager()->CountLayers(), 2);
    short width = 0;
    short height = 0;
    document->GetSize(&width, &height);
    EXPECT_EQ(width, liff_test::kWidth);
    EXPECT_EQ(height, liff_test::kHeight);
}

TEST_F(FileFilterManagerTest, ImagesOfDifferentSizesAskHowToPlaceThem)
{
    AddTestFilter("Test images");
    MFileSpec mixed = Write("mixed.qxti", { Flat(10, 10, 1), Flat(6, 4, 2) });
    struct Case {
        const char* what;
        std::vector<Point> clicks;
        UInt16 key;
        bool opened;
        CSFSizeOption option;
    };
    const Case cases[] = {
        { "OK keeps the size, centred", {}, kVKReturn, true, 3 },
        { "stretched", { kStretchRadio }, kVKReturn, true, 1 },
        { "scaled to fit wins over the radio buttons", { kStretchRadio, kScaleCheckBox }, kVKReturn, true, 2 },
        { "ask for each file is hidden for one file", { kAskEachRadio }, kVKReturn, true, 3 },
        { "cancelled", { kStretchRadio }, kVKEscape, false, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t before = manager->made.size();
        for (Point click : c.clicks)
            toolbox::PostClick(click);
        toolbox::PostKey(c.key);
        EXPECT_EQ(manager->DoOpen(mixed), c.opened);
        EXPECT_EQ(manager->made.size(), before + (c.opened ? 1 : 0));
        if (c.opened) {
            EXPECT_EQ(manager->GetOpenSizeOption(), c.option);
            short width = 0;
            short height = 0;
            manager->made.back()->GetSize(&width, &height);
            EXPECT_EQ(width, 10);
            EXPECT_EQ(height, 10);
            EXPECT_EQ(manager->made.back()->GetLayerManager()->CountLayers(), 2);
        }
        toolbox::ResetEvents();
    }
}

TEST_F(FileFilterManagerTest, SeveralFilesAreAskedAboutOnceWithTheEachFileChoice)
{
    struct Case {
        int files, sizes;
        std::vector<Point> clicks;
        UInt16 key;
        bool answered;
        CSFSizeOption preset;
    };
    const Case cases[] = {
        { 1, 0, {}, 0, true, 0 }, // one file: nothing to ask
        { 3, 1, {}, 0, true, 3 }, // one size: kept and centred
        { 3, 2, { kAskEachRadio }, kVKReturn, true, 0 }, { 3, 0, { kStretchRadio }, kVKReturn, true, 1 },
        { 3, 2, {}, kVKEscape, false, 1 }, // cancelled: the preset stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " files, " << c.sizes << " sizes");
        for (Point click : c.clicks)
            toolbox::PostClick(click);
        if (c.key)
            toolbox::PostKey(c.key);
        EXPECT_EQ(manager->DoMultipleFilesMultipleSizes(c.files, c.sizes, 0, 0), c.answered);
        EXPECT_EQ(manager->GetPresetSizeOption(), c.preset);
        toolbox::ResetEvents();
    }
}

TEST_F(FileFilterManagerTest, DroppedFilesBecomeLayersAndTheDocumentKeepsItsFile)
{
    AddTestFilter("Test images");
    ASSERT_TRUE(manager->DoOpen(Write("base.qxti", { Flat(10, 10, 1, "base") })));
    CBenchMainDocument* doc = manager->made[0].get();
    CFile* own = doc->GetFile();
    MFileSpec same = Write("same.qxti", { Flat(10, 10, 2, "same"), Flat(10, 10, 3, "again") });
    MFileSpec other = Write("other.qxti", { Flat(4, 6, 4, "small") });

    // In front, the first file of a drop asks once for the group; the same size needs no answer.
    toolbox::PostKey(kVKReturn);
    manager->DoOpen(same, 'QXti', 2, 1, false, doc);
    manager->DoOpen(other, 'QXti', 2, 2, false, doc);
    EXPECT_EQ(doc->GetFile(), own);
    CLayerManager* layers = doc->GetLayerManager();
    ASSERT_EQ(layers->CountLayers(), 4);
    // The layers that came in are numbered after the ones there were, whatever numbers their files gave them.
    std::string numbers;
    for (long n = 1; n <= 4; ++n)
        numbers += std::to_string(layers->GetNthLayer(n)->GetLayerID()) + " ";
    EXPECT_EQ(numbers, "10 11 12 13 ");
    EXPECT_EQ(manager->GetPresetSizeOption(), 3);
    EXPECT_EQ(manager->made.size(), 1u); // no new document

    // In the background nothing is asked; a file no filter opens fails and the document keeps its file.
    files_test::WriteBytes(folder + "/notes.txt", "text", 4);
    EXPECT_EQ(
        ErrorOf([&] { manager->DoOpen(SpecOf(folder, "notes.txt"), 'TEXT', 1, 1, true, doc); }), kErrNoFilterCanOpen);
    EXPECT_EQ(doc->GetFile(), own);
    EXPECT_EQ(layers->CountLayers(), 4);
}

TEST_F(FileFilterManagerTest, AFileNoFilterOpensIsAClearFailureAndChangesNothing)
{
    AddTestFilter("Test images");
    files_test::WriteBytes(folder + "/notes.txt", "text", 4);
    long error = ErrorOf([&] { manager->DoOpen(SpecOf(folder, "notes.txt")); });
    EXPECT_EQ(error, kErrNoFilterCanOpen);
    EXPECT_TRUE(manager->made.empty());
    // The event loop shows it in the error alert with the file layer's own text.
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    ErrorAlert(short(error), 0);
    const toolbox::ShownAlert& shown = toolbox::LastAlert();
    EXPECT_TRUE(shown.alertID == kErrorAlertID || shown.alertID == kStartupErrorAlertID) << shown.alertID;
    std::string texts;
    for (const std::string& text : shown.itemTexts)
        texts += text + "|";
    EXPECT_NE(texts.find("No file format known to this program opens the file."), std::string::npos) << texts;
}

TEST_F(FileFilterManagerTest, AFailuresReasonIsLoggedWithItsFileAndAMissingReasonRaisesNothing)
{
    static std::vector<std::string> lines;
    lines.clear();
    InstallSessionLogWriters(
        [](const char* text, long length, short) { lines.emplace_back(text, size_t(length)); }, nullptr);
    struct Case {
        SInt32 error;
        SInt32 message;
        const char* logged;
    } cases[] = {
        { 1014, SpecifyMsg(157, 3), "The file \"cells.qxti\": LIFF document (1014)" },
        // Without a text of its own the failure is told by its code's text.
        { 1014, 0, "The file \"cells.qxti\": The image data is damaged. (1014)" },
        { 1008, 0, "The file \"cells.qxti\": No file format known to this program opens the file. (1008)" },
        // A list that no open resource file holds (a plug-in's that is not loaded).
        { 1014, SpecifyMsg(22999, 2), "The file \"cells.qxti\": The image data is damaged. (1014)" },
        // A code without a text.
        { 31999, 0, "The file \"cells.qxti\": . (31999)" },
    };
    for (const Case& c : cases) {
        gLastError = c.error;
        gLastMessage = c.message;
        EXPECT_NO_THROW(manager->ReportFailure(CBetterString("cells.qxti")));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.logged);
        EXPECT_EQ(gLastError, c.error) << "the failure to tell stays the last one";
        EXPECT_EQ(gLastMessage, c.message);
    }
    InstallSessionLogWriters(nullptr, nullptr);
}

TEST_F(FileFilterManagerTest, OpenDialogShowsOnlyFilesTheChosenFormatOpens)
{
    AddTestFilter("Test images");
    Write("a.qxti", { Flat(4, 4, 1) });
    liff_test::Document saved;
    saved.AddLayer(8, "one", 1);
    liff_test::Save(saved, SpecOf(folder, "b.liff"));
    EXPECT_EQ(PythonReads("b.liff")["header"], "version=5 images=1 next=2");
    files_test::WriteBytes(folder + "/c.txt", "text", 4);
    std::filesystem::create_directory(folder + "/sub");

    struct Case {
        long popupEntry; // 0: all readable documents
        std::vector<std::string> listed;
    };
    // The open formats: LIFF, the two older-version writers (which open nothing), the tests' format.
    const Case cases[] = { { 0, { "a.qxti", "b.liff", "sub" } }, { 1, { "b.liff", "sub" } }, { 2, { "sub" } },
        { 4, { "a.qxti", "sub" } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popupEntry);
        CQuorvexNavigation dialog;
        NavMenuItemSpec entry {};
        entry.menuType = OSType(c.popupEntry);
        dialog.DoNavCustomPopUpSelection(&entry, nullptr);
        EXPECT_EQ(dialog.GetFilterIndex(), c.popupEntry - 1);
        toolbox::PostKey(kVKEscape);
        MFileSpec chosen;
        EXPECT_FALSE(dialog.PickSingleFileToOpen(chosen, nullptr));
        EXPECT_EQ(toolbox::NavDialogListedNames(dialog.GetDialog()), c.listed);
        toolbox::SetNavDefaultLocation(folder);
    }

    // Through the manager: a typed file no filter opens is refused, one that a filter opens is chosen.
    toolbox::PostText("c.txt\r");
    toolbox::PostKey(kVKEscape);
    MFileSpec chosen;
    EXPECT_FALSE(manager->DoOpenDialog(chosen));
    toolbox::PostText("a.qxti\r");
    ASSERT_TRUE(manager->DoOpenDialog(chosen));
    EXPECT_EQ(chosen.GetFileName(), "a.qxti");
}

// A file without a type of its own (from another program, or copied without its companion) is known by the type
// its extension stands for: the Open dialog lists it and it opens when chosen, named (the command line's open) or
// dropped, even through a filter that looks at types alone; the catalog still says it has no type.
TEST_F(FileFilterManagerTest, UntypedFilesAreKnownByTheTypeOfTheirExtension)
{
    AddTestFilter("Test images", false, true);
    Write("scan.QXTI", { Flat(6, 6, 7, "scan") });
    liff_test::Document saved;
    saved.AddLayer(8, "one", 1);
    liff_test::Save(saved, SpecOf(folder, "cells.liff"));
    std::filesystem::remove(folder + "/._cells.liff");
    files_test::WriteBytes(folder + "/other.qxt", "text", 4);
    for (const char* name : { "scan.QXTI", "cells.liff" })
        EXPECT_EQ(SpecOf(folder, name).GetType(), 0u) << name;

    const std::pair<long, std::vector<std::string>> cases[]
        = { { 0, { "cells.liff", "scan.QXTI" } }, { 1, { "cells.liff" } }, { 4, { "scan.QXTI" } } };
    for (const auto& [popupEntry, listed] : cases) {
        SCOPED_TRACE(popupEntry);
        CQuorvexNavigation dialog;
        NavMenuItemSpec entry {};
        entry.menuType = OSType(popupEntry);
        dialog.DoNavCustomPopUpSelection(&entry, nullptr);
        toolbox::PostKey(kVKEscape);
        MFileSpec chosen;
        EXPECT_FALSE(dialog.PickSingleFileToOpen(chosen, nullptr));
        EXPECT_EQ(toolbox::NavDialogListedNames(dialog.GetDialog()), listed);
        toolbox::SetNavDefaultLocation(folder);
    }

    for (const char* name : { "scan.QXTI", "cells.liff" }) {
        SCOPED_TRACE(name);
        toolbox::PostText(std::string(name) + "\r");
        MFileSpec chosen;
        ASSERT_TRUE(manager->DoOpenDialog(chosen));
        ASSERT_TRUE(manager->DoOpen(chosen));
        toolbox::SetNavDefaultLocation(folder);
    }
    ASSERT_EQ(manager->made.size(), 2u);
    CLayerManager* layers = manager->made[1]->GetLayerManager();
    manager->DoOpen(SpecOf(folder, "scan.QXTI"), 0, 1, 1, true, manager->made[1].get());
    EXPECT_EQ(layers->CountLayers(), 2);
    EXPECT_EQ(ErrorOf([&] { manager->DoOpen(SpecOf(folder, "other.qxt")); }), kErrNoFilterCanOpen);
}

TEST_F(FileFilterManagerTest, AWrapperRunsOneDialogAndKeepsItsTypeList)
{
    CNavigation navigation;
    unsigned long flags = 0;
    navigation.GetOptionsFlagsForNextDialog(&flags);
    EXPECT_EQ(flags, 0x46u);
    navigation.AddFileTypeToList('Liff');
    Size first = GetHandleSize(reinterpret_cast<Handle>(navigation.GetTypeList()));
    navigation.AddFileTypeToList('Liff');
    navigation.AddFileTypeToList('TIFF');
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(navigation.GetTypeList())), first + 4);
    EXPECT_TRUE(navigation.FileTypeIsInList('TIFF'));
    EXPECT_FALSE(navigation.FileTypeIsInList('PICT'));
    EXPECT_EQ(ErrorOf([&] { navigation.GetOptionsForNextDialog(nullptr); }), kAssertionFailure);

    // The save dialog proposes the default name set before and ignores the file spec passed in.
    Str255 name;
    CBetterString("proposed").GetPStr(name);
    navigation.SetDefaultFilenameForNextDialogFromPascalString(name);
    toolbox::PostKey(kVKReturn);
    MFileSpec spec = SpecOf(folder, "ignored.txt");
    ASSERT_TRUE(navigation.PickSingleFileForSave(spec, 'TEXT'));
    EXPECT_EQ(spec.GetFileName(), "proposed");
    EXPECT_EQ(navigation.GetState(), CNavigation::kStateDialogRun);
    EXPECT_EQ(ErrorOf([&] { navigation.PickFolder(spec); }), kErrNavigationState);
}

// A format with an options dialog, which records that it was asked.
class OptionsFilter : public TestFilter {
public:
    OptionsFilter()
        : TestFilter("With options", 'QXop', { "qxop" })
    {
    }
    bool HasSaveOptions() override { return true; }
    bool DoSaveOptions(CImageDataFile*) override
    {
        ++asked;
        return true;
    }
    int asked = 0;
};

TEST_F(FileFilterManagerTest, TheOptionsButtonRunsTheOptionsOfAFormatThatHasThem)
{
    // Outside a save dialog the save formats are those that write any document: the tests' two.
    AddTestFilter("Test images");
    auto* options = new OptionsFilter;
    options->RegisterFileFilter();
    struct Case {
        long popupEntry;
        int asked;
    };
    for (const Case& c : { Case { 0, 0 }, Case { 1, 1 } }) {
        SCOPED_TRACE(c.popupEntry);
        CFFManagerNavigation dialog(manager.get(), false);
        Str255 name;
        CBetterString("format").GetPStr(name);
        dialog.AppendFormatType(name);
        dialog.AppendFormatType(name);
        NavMenuItemSpec entry {};
        entry.menuType = OSType(c.popupEntry);
        dialog.DoNavCustomPopUpSelection(&entry, nullptr);
        toolbox::PostClick(kOptionsButton);
        toolbox::PostKey(kVKEscape);
        MFileSpec spec;
        EXPECT_FALSE(dialog.PickSingleFileForSave(spec, 'QXti'));
        EXPECT_EQ(options->asked, c.asked);
        options->asked = 0;
    }
}

TEST_F(FileFilterManagerTest, SaveDialogFixesTheExtensionAndAsksBeforeReplacing)
{
    liff_test::Document document;
    document.AddLayer(8, "one", 1);
    files_test::WriteBytes(folder + "/cells.liff", "old", 3);
    struct Case {
        const char* typed;
        UInt16 replaceAnswer; // 0: no question expected
        bool answered;
        const char* result;
    };
    const Case cases[] = {
        { "fresh", 0, true, "fresh.liff" },
        { "fresh.LIFF", 0, true, "fresh.LIFF" }, // a supported extension in any case is kept
        { "cells.tif", kVKReturn, true, "cells.liff" }, // changed, and that file exists: Replace
        { "cells.tif", kVKEscape, false, nullptr }, // Cancel in the question
        { "cells.liff", kVKReturn, true, "cells.liff" }, // kept, but it exists: asked all the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        toolbox::SetNavDefaultLocation(folder);
        toolbox::PostText(std::string(c.typed) + "\r");
        if (c.replaceAnswer)
            toolbox::PostKey(c.replaceAnswer);
        manager->SelectAFileType(nullptr);
        MFileSpec spec;
        EXPECT_EQ(manager->DoSaveDialog(spec, document.document.get()), c.answered);
        if (c.answered) {
            EXPECT_EQ(spec.GetFileName(), c.result);
        }
        // Every posted answer was taken: no question was asked that the case did not expect, or left out.
        EventRecord left;
        EXPECT_FALSE(GetNextEvent(mDownMask | keyDownMask, &left)) << left.what;
        toolbox::ResetEvents();
    }
    EXPECT_EQ(ReadBytes(folder + "/cells.liff").size(), 3u); // asking never writes
}

// The Save dialog of a document opened from a file starts in that file's folder, wherever the last dialog was,
// with the file's name and its format chosen; one of a file no filter writes (JPEG, here an unknown type) has
// LIFF chosen, and the name takes LIFF's extension.
TEST_F(FileFilterManagerTest, TheSaveDialogStartsAtTheDocumentsFileInItsOwnFormat)
{
    TestFilter* test = AddTestFilter("Test images");
    std::filesystem::create_directories(folder + "/elsewhere");
    ASSERT_TRUE(manager->DoOpen(Write("cells.qxti", { Flat(4, 4, 1) })));
    CBenchMainDocument* opened = manager->made[0].get();
    struct Case {
        OSType fileType;
        CFileType* chosen;
        const char* accepted; // null: the file exists, and Cancel in the question whether to replace it
    };
    for (const Case& c : { Case { 'QXti', test->GetFileType(), nullptr },
             Case { 'none', manager->GetLiffFilter()->GetFileType(), "cells.liff" } }) {
        SCOPED_TRACE(c.accepted ? "a type no filter writes" : "its own format");
        dynamic_cast<TestImageFile*>(opened->GetFile())->SetFileType(c.fileType);
        manager->SelectAFileType(nullptr);
        toolbox::SetNavDefaultLocation(folder + "/elsewhere");
        toolbox::PostKey(kVKReturn); // accepted as it stands
        if (!c.accepted)
            toolbox::PostKey(kVKEscape);
        MFileSpec spec;
        EXPECT_EQ(manager->DoSaveDialog(spec, opened), c.accepted != nullptr);
        EXPECT_EQ(manager->GetSelectedType(), c.chosen);
        if (c.accepted) {
            EXPECT_EQ(spec, SpecOf(folder, c.accepted));
        }
        EventRecord left;
        EXPECT_FALSE(GetNextEvent(mDownMask | keyDownMask, &left)) << left.what;
        toolbox::ResetEvents();
    }
}

TEST_F(FileFilterManagerTest, SaveAsWritesTheFileSafelyAndAttachesTheDocumentToIt)
{
    liff_test::Document document;
    document.AddLayer(8, "one", 1);
    document.AddLayer(16, "two", 2);
    document.Manager()->AddLayer(new CVideoLayer(document.Manager())); // never saved
    CBenchMainDocument* doc = document.document.get();
    doc->SetChanged(true);
    struct NameListener : CCollaborator {
        void ProviderChanged(CCollaborator*, long reason, void* info) override
        {
            if (reason == kDocumentNamed)
                names.emplace_back(CBetterString(static_cast<const unsigned char*>(info)).View());
        }
        std::vector<std::string> names;
    } listener;
    listener.DependUpon(manager.get());
    listener.DependUpon(doc);
    ASSERT_TRUE(manager->DoSaveAs(doc, SpecOf(folder, "cells.liff")));
    auto* file = dynamic_cast<CImageDataFile*>(doc->GetFile());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFileSpec(), SpecOf(folder, "cells.liff"));
    EXPECT_EQ(file->GetFilter(), manager->GetLiffFilter());
    EXPECT_TRUE(file->IsOpen()); // LIFF layers can wait in the file
    EXPECT_FALSE(doc->GetChanged());
    EXPECT_EQ(doc->GetName(), "cells");
    EXPECT_EQ(listener.names, (std::vector<std::string> { "cells", "cells" }));
    auto read = PythonReads("cells.liff");
    EXPECT_EQ(read["header"], "version=5 images=2 next=4") << read["output"];

    // Save again: the same file by a safe save, read back by Python, then opened again by the manager.
    document.AddLayer(32, "three", 3);
    doc->SetChanged(true);
    ASSERT_TRUE(manager->DoSave(doc, MFileSpec()));
    EXPECT_EQ(doc->GetFile(), file);
    EXPECT_FALSE(doc->GetChanged());
    read = PythonReads("cells.liff");
    EXPECT_EQ(read["header"], "version=5 images=3 next=5") << read["output"];
    ASSERT_TRUE(manager->DoOpen(SpecOf(folder, "cells.liff")));
    EXPECT_EQ(manager->made.back()->GetLayerManager()->CountLayers(), 3);
    // The opened document's layers still wait in the file while it is saved into it again.
    ASSERT_TRUE(manager->DoSave(manager->made.back().get(), MFileSpec()));
    read = PythonReads("cells.liff");
    EXPECT_EQ(read["header"], "version=5 images=3 next=5") << read["output"];
    EXPECT_EQ(read["pixel2"], std::to_string(liff_test::Pattern(5, 3, 3, 0x00FFFFFF))) << read["output"];

    // Save As into another file leaves the first as it was.
    auto before = ReadBytes(folder + "/cells.liff");
    ASSERT_TRUE(manager->DoSaveAs(doc, SpecOf(folder, "copy.liff")));
    EXPECT_EQ(MFileSpec(doc->GetFile()->GetFileSpec()).GetFileName(), "copy.liff");
    EXPECT_EQ(ReadBytes(folder + "/cells.liff"), before);
    read = PythonReads("copy.liff");
    EXPECT_EQ(read["header"], "version=5 images=3 next=5") << read["output"];
    manager->DetachFile(doc);
    listener.CancelDependency(manager.get());
    listener.CancelDependency(doc);
}

TEST_F(FileFilterManagerTest, AFailedSaveIsReportedKeepsTheOldFileAndLeavesTheDocumentChanged)
{
    AddTestFilter("Test images");
    ASSERT_TRUE(manager->DoOpen(Write("cells.qxti", { Flat(5, 5, 1), Flat(5, 5, 2) })));
    CBenchMainDocument* doc = manager->made[0].get();
    CFile* attached = doc->GetFile();
    auto before = ReadBytes(folder + "/cells.qxti");
    doc->SetChanged(true);
    auto* own = dynamic_cast<TestImageFile*>(attached);
    ASSERT_NE(own, nullptr);
    own->failWriteAt = 1;
    failWriteAt = 1;

    // Into its own file (a safe save), then as another file of the same format.
    EXPECT_EQ(ErrorOf([&] { manager->DoSave(doc, MFileSpec()); }), ioErr);
    EXPECT_EQ(doc->GetFile(), attached);
    EXPECT_TRUE(doc->GetChanged());
    EXPECT_EQ(ReadBytes(folder + "/cells.qxti"), before);
    manager->SelectAFileType(manager->GetFilters().NthItem(4)->GetFileType());
    EXPECT_EQ(ErrorOf([&] { manager->DoSaveAs(doc, SpecOf(folder, "other.qxti")); }), ioErr);
    EXPECT_EQ(doc->GetFile(), attached);
    EXPECT_TRUE(doc->GetChanged());
    EXPECT_FALSE(Exists("other.qxti"));
    // Nothing is left beside the file: no temporary file, no half-written one.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries += entry.path().filename().string().rfind("._", 0) == 0 ? 0 : 1;
    EXPECT_EQ(entries, 1u);

    // The document still reads its layers from its file, and a later save succeeds.
    own->failWriteAt = -1;
    ASSERT_TRUE(manager->DoSave(doc, MFileSpec()));
    EXPECT_EQ(doc->GetFile(), attached);
    EXPECT_FALSE(doc->GetChanged());
    EXPECT_NE(ReadBytes(folder + "/cells.qxti"), before); // the layers' names are written now
}

// Save As to a new name (and a first save, which takes the same way): whenever it is interrupted, the name holds
// the whole document or nothing, and the next save into the folder clears what the interrupted ones left.
TEST_F(FileFilterManagerTest, AKillDuringSaveAsToANewNameLeavesNoFileOrTheWholeOne)
{
    liff_test::Document document;
    for (int i = 0; i < 12; ++i)
        document.AddLayer(i % 2 ? 16 : 32, ("layer " + std::to_string(i)).c_str(), i + 1);
    CBenchMainDocument* doc = document.document.get();
    ASSERT_TRUE(manager->DoSaveAs(doc, SpecOf(folder, "reference.liff")));
    const auto reference = ReadBytes(folder + "/reference.liff");
    quorvex_test::KillWhileSaving(
        100, [&](unsigned i) { manager->DoSaveAs(doc, SpecOf(folder, "new-" + std::to_string(i) + ".liff")); },
        [&] {
            quorvex_test::CheckAndClearNewFiles(
                folder, "new-", [&](const std::string& path) { EXPECT_EQ(ReadBytes(path), reference) << path; });
        });
    ASSERT_TRUE(manager->DoSaveAs(doc, SpecOf(folder, "last.liff")));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "._last.liff", "._reference.liff", "last.liff", "reference.liff" }));
    manager->DetachFile(doc);
}

// How many companions were replaced in the folder while work ran: each replacement renames a temporary away.
int CompanionReplacements(const std::string& folder, const std::function<void()>& work)
{
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_MOVED_FROM) < 0)
        return -1;
    work();
    int count = 0;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const std::string name = event->len ? event->name : "";
            if (name.rfind("._", 0) == 0 && toolbox::LockedTemporary::IsTemporaryName(name))
                ++count;
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    return count;
}

// However many resources a save puts into the file, its companion is written once.
TEST_F(FileFilterManagerTest, ASaveWritesTheFilesCompanionOnce)
{
    liff_test::Document document;
    document.AddLayer(8, "one", 1);
    document.AddLayer(16, "two", 2);
    CBenchMainDocument* doc = document.document.get();
    EXPECT_EQ(
        CompanionReplacements(folder, [&] { ASSERT_TRUE(manager->DoSaveAs(doc, SpecOf(folder, "cells.liff"))); }), 1);
    doc->SetChanged(true);
    EXPECT_EQ(CompanionReplacements(folder, [&] { ASSERT_TRUE(manager->DoSave(doc, MFileSpec())); }), 1);
    auto read = PythonReads("cells.liff");
    EXPECT_EQ(read["header"], "version=5 images=2 next=3") << read["output"];
    EXPECT_EQ(SpecOf(folder, "cells.liff").GetType(), 'Liff');
    manager->DetachFile(doc);
}

TEST_F(FileFilterManagerTest, AnImageDocumentSavesByDefaultInItsFilesTypeWhenAFilterWritesIt)
{
    liff_test::Document document;
    document.document->SetDefaultFileType();
    EXPECT_EQ(document.document->GetDefaultFileType(), OSType('Liff')); // no file

    AddTestFilter("Test images");
    ASSERT_TRUE(manager->DoOpen(Write("cells.qxti", { Flat(4, 4, 1) })));
    CBenchMainDocument* opened = manager->made[0].get();
    opened->SetDefaultFileType();
    EXPECT_EQ(opened->GetDefaultFileType(), OSType('QXti'));
    auto* file = dynamic_cast<TestImageFile*>(opened->GetFile());
    ASSERT_NE(file, nullptr);
    file->SetFileType('none'); // a type no filter writes
    opened->SetDefaultFileType();
    EXPECT_EQ(opened->GetDefaultFileType(), OSType('Liff'));
}

TEST_F(FileFilterManagerTest, DocumentsSaveThroughTheManagerOnlyWhileItExists)
{
    EXPECT_EQ(CDocumentFiler::Installed(), static_cast<CDocumentFiler*>(manager.get()));
    liff_test::Document document;
    document.document->SetChanged(true);

    manager.reset();
    EXPECT_EQ(CDocumentFiler::Installed(), nullptr);
    unsigned long type = 0;
    document.document->GetFileType(&type);
    EXPECT_EQ(type, OSType('Liff'));
    MFileSpec spec = SpecOf(folder, "kept.liff");
    EXPECT_EQ(ErrorOf([&] { document.document->DoSaveAs(spec, 0); }), memFullErr);
    EXPECT_FALSE(Exists("kept.liff"));
    EXPECT_TRUE(document.document->GetChanged());
    manager = std::make_unique<RecordingManager>();
}

// Chooses the listed rows (from 0) of an open chooser with shift-clicks, then accepts.
void ChooseRows(std::initializer_list<size_t> rows)
{
    for (size_t row : rows)
        toolbox::PostClick(toolbox::NavChooserRowPoint(row), shiftKey);
    toolbox::PostKey(kVKReturn);
}

TEST_F(FileFilterManagerTest, UntitledDocumentsTakeTheFirstNameNoWindowHas)
{
    CApplication application(0, 1000, 500, 200);
    gDesktop = new CDesktop(&application);
    CDirector director;
    Str255 untitled;
    GetIndString(untitled, 136, 1);
    std::string base(reinterpret_cast<char*>(untitled + 1), untitled[0]); // empty in this application: " 2", " 3"
    std::vector<std::unique_ptr<CWindow>> windows;
    std::vector<std::string> names;
    for (const std::string& taken : { base, base + " 2" }) {
        Str255 title;
        CBetterString(taken.c_str()).GetPStr(title);
        std::unique_ptr<CBenchMainDocument> document(manager->NewDoc(4, 4, CBetterString()));
        names.push_back(std::string(document->GetName()));
        windows.push_back(std::make_unique<CWindow>(kDocumentWindowClass, Rect { 80, 60, 280, 360 }, title, &director));
    }
    std::unique_ptr<CBenchMainDocument> third(manager->NewDoc(4, 4, CBetterString()));
    names.push_back(std::string(third->GetName()));
    EXPECT_EQ(names, (std::vector<std::string> { base, base + " 2", base + " 3" }));
    third.reset();
    windows.clear();
    delete gDesktop;
    gDesktop = nullptr;
}

TEST_F(FileFilterManagerTest, OpenSeveralFilesBuildsOneDocumentOfTheirBoundingSize)
{
    for (const char* name : { "a.liff", "b.liff", "c.liff" }) {
        liff_test::Document saved;
        saved.AddLayer(8, name, 1);
        saved.AddLayer(16, "second", 2);
        liff_test::Save(saved, SpecOf(folder, name));
        auto read = PythonReads(name);
        EXPECT_EQ(read["header"], "version=5 images=2 next=3") << read["output"];
    }
    ChooseRows({ 0, 1, 2 });
    manager->DoOpenMultipleDialog();
    ASSERT_EQ(manager->made.size(), 1u);
    CBenchMainDocument* document = manager->made[0].get();
    EXPECT_EQ(document->GetName(), "Multiple Files");
    EXPECT_EQ(document->GetFile(), nullptr); // made from several files: it has none
    short width = 0;
    short height = 0;
    document->GetSize(&width, &height);
    EXPECT_EQ(width, liff_test::kWidth);
    EXPECT_EQ(height, liff_test::kHeight);
    CLayerManager* layers = document->GetLayerManager();
    ASSERT_EQ(layers->CountLayers(), 6);
    EXPECT_EQ(layers->GetNextLayerID(), 7);
    for (long n = 1; n <= layers->CountLayers(); ++n) { // every layer holds its pixels without its file
        CLayerLocker pixels(layers->GetNthLayer(n), false);
        EXPECT_NE(layers->GetNthLayer(n)->GetImage(), nullptr);
    }

    // One file chosen: the ordinary open of that file.
    ChooseRows({ 1 });
    manager->DoOpenMultipleDialog();
    ASSERT_EQ(manager->made.size(), 2u);
    EXPECT_EQ(manager->made[1]->GetName(), "b");
}

TEST_F(FileFilterManagerTest, SeveralFilesOfDifferentSizesAskOnceAndAnUnreadableOneFailsAfterTheOthersAreShown)
{
    AddTestFilter("Test images");
    Write("a.qxti", { Flat(12, 8, 1) });
    Write("b.qxti", { Flat(6, 4, 2) });
    Write("c.qxti", { Flat(6, 10, 3) });
    files_test::WriteBytes(folder + "/d.qxti", "not an image", 12);

    // The question comes once, for the bounding size 12 x 10; stretching is then used for every file.
    ChooseRows({ 0, 1, 2 });
    toolbox::PostClick(kStretchRadio);
    toolbox::PostKey(kVKReturn);
    manager->DoOpenMultipleDialog();
    ASSERT_EQ(manager->made.size(), 1u);
    short width = 0;
    short height = 0;
    manager->made[0]->GetSize(&width, &height);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 10);
    EXPECT_EQ(manager->GetPresetSizeOption(), 1);
    EXPECT_EQ(manager->made[0]->GetLayerManager()->CountLayers(), 3);

    // A cancelled question opens nothing.
    ChooseRows({ 0, 1 });
    toolbox::PostKey(kVKEscape);
    manager->DoOpenMultipleDialog();
    EXPECT_EQ(manager->made.size(), 1u);

    // A file that cannot be read is left out of the size, the others are shown, then the open fails.
    ChooseRows({ 1, 3 });
    EXPECT_EQ(ErrorOf([&] { manager->DoOpenMultipleDialog(); }), kErrOpenDocumentFailed);
    ASSERT_EQ(manager->made.size(), 2u);
    EXPECT_EQ(manager->made[1]->GetLayerManager()->CountLayers(), 1);
    manager->made[1]->GetSize(&width, &height);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 4);
}

} // namespace
