// The application's everyday work: opening files (LIFF files of image windows keeping the window's scale bar, a
// damaged file dropped on a window leaving its document as it was), letting events through, reporting failures,
// modal-dialog nesting, the front document behind modal dialogs, and its folders.

#include "AppTestResources.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CBetterDataFile.h"
#include "documents/CLayerManagerDirector.h"
#include "documents/CScaleBarOverlay.h"
#include "files/CFileFilterManager.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "image/CCalibration.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CallbackDispatch.h"
#include "support/FailureOf.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"
#include "views/CBartender.h"
#include "views/CWindow.h"

#include "../../files/tests/LiffDocumentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The number after each "#" is the command the item stands for. The entries of a string list are
// found by position, so the ones ahead of the two debug mode texts have to stay, or those texts
// would move to other indices.
const char* const kMenus = R"(
resource 'MBAR' (1) { 1, 2 };
resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, "Quorvex", {
    "Turn Debug Mode On#257", noIcon, noKey, noMark, plain } };
resource 'MENU' (2) { 2, textMenuProc, allEnabled, enabled, "File", {
    "New#2", noIcon, "N", noMark, plain;
    "Open…#3", noIcon, "O", noMark, plain;
    "Quit#1", noIcon, "Q", noMark, plain } };
resource 'STR#' (150) { ""; ""; ""; ""; ""; ""; ""; ""; ""; ""; ""; ""; ""; ""; ""; ""; "";
    "Turn Debug Mode On"; "Turn Debug Mode Off"; };
)";

// A modal window as the dialogs put theirs up: the application told first, then the window in front. A framework
// dialog's window, or one of the Dialog Manager's, which has no window object.
class ModalWindow {
public:
    ModalWindow(CDoranthApp* application, bool framework)
        : application(application)
    {
        // Counts the dialog before its window takes the front, so the activation changes that
        // follow already find the application in its modal state.
        application->DialogUp();
        Rect bounds { 200, 200, 300, 400 };
        if (framework) {
            static const unsigned char title[] = { 6, 'D', 'i', 'a', 'l', 'o', 'g' };
            window = std::make_unique<CWindow>(kMovableModalWindowClass, bounds, title, nullptr);
            window->SetModal(true);
            window->Select();
        } else {
            // A constructor cannot hold an ASSERT, which returns from its function, so a failed
            // creation is only recorded here.
            EXPECT_EQ(CreateNewWindow(kModalWindowClass, 0, &bounds, &toolboxWindow), noErr);
            ShowWindow(toolboxWindow);
            SelectWindow(toolboxWindow);
        }
    }
    // Undoes the constructor backwards: the window goes first and the count last. Nested objects
    // end innermost first, so each DialogDown answers the latest DialogUp and the count reaches
    // its old value only with the outermost.
    ~ModalWindow()
    {
        if (window)
            window->Hide();
        window.reset();
        if (toolboxWindow)
            DisposeWindow(toolboxWindow);
        application->DialogDown();
    }

private:
    // Not owned; the application must outlive this object, as the destructor still calls it.
    CDoranthApp* application;
    std::unique_ptr<CWindow> window;
    // Set only for a Dialog Manager style window; a framework dialog fills the pointer above
    // instead, and the destructor tells the two apart by which one is not null.
    WindowRef toolboxWindow = nullptr;
};

// The parts of a scale bar the tests compare. The defaulted comparison needs all three to match,
// so a single setting that is lost or replaced fails a test.
struct ScaleBarSettings {
    SInt16 corner;
    UInt16 red;
    UInt32 barWidth;
    bool operator==(const ScaleBarSettings&) const = default;
};

// Takes a copy, so a result kept from before an operation can be compared with the tool's state
// after it.
ScaleBarSettings SettingsOf(CScaleBarOverlay* scaleBar)
{
    const CScaleBarDrawTool& tool = scaleBar->GetTool();
    return { tool.corner, tool.colour.red, tool.barWidth };
}

// Writes the tool directly, with green and blue at zero, so red alone tells one test colour from
// another.
void Set(CScaleBarOverlay* scaleBar, const ScaleBarSettings& settings)
{
    CScaleBarDrawTool& tool = scaleBar->GetTool();
    tool.corner = settings.corner;
    tool.colour = { settings.red, 0, 0 };
    tool.barWidth = settings.barWidth;
}

// Gives each test a fresh application with its event helpers, on the virtual clock and with empty
// event and menu state. Documents a test leaves open are not deleted by the fixture itself; it
// only ends the application.
class ApplicationCommandsTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("application-commands", kMenus); }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        // Comes after the resources are made current and the queue and menus are reset, because
        // the application needs its resources to start and should meet nothing left by an earlier
        // test.
        app = std::make_unique<CDoranthApp>();
        app->MakeHelpers();
    }
    void TearDown() override
    {
        // The application goes while the virtual clock still runs, and the queue is emptied after
        // it, so events its closing windows leave behind do not reach the next test.
        app.reset();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
        // A global that outlives the application: left true, it would make failures in later tests
        // beep instead of showing their alert.
        gInBackground = false;
    }

    // FSPathMakeRef finds existing items only, so the file must be written before its
    // specification is asked for.
    static MFileSpec SpecOf(const std::string& path)
    {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
        return MFileSpec(ref);
    }

    // The unnamed stream closes at the end of its statement, so the contents are on disk before
    // the path is returned. A file of the same name is replaced.
    static std::string WriteFile(const std::string& name, const std::string& contents)
    {
        std::string path = quorvex_test::TestHome().MakeFolder("application-files") + "/" + name;
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    // Walks the application's directors, whose list counts from 1, and adds one for each that is
    // an image document; other kinds of director add nothing.
    long CountImageDocuments() const
    {
        long count = 0;
        CPtrArray<CDirector>* directors = app->GetDirectors();
        for (long n = 1; n <= directors->GetNumItems(); ++n)
            count += dynamic_cast<CBenchMainDocument*>(directors->NthItem(n)) != nullptr;
        return count;
    }

    // Item 0 stands for the menu as a whole, so a command counts as enabled only when both its
    // menu and its own item are. A command found in no menu gives false.
    static Boolean CommandEnabled(long command)
    {
        short menuID = 0;
        MenuHandle menu = nullptr;
        short item = 0;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu && IsMenuItemEnabled(menu, 0) && IsMenuItemEnabled(menu, item);
    }

    // Makes the document hidden, brings its window to the front and lets the resulting events
    // through, since activation arrives as events. Settle's limit of 20 lets at most 21 of them
    // pass.
    CBenchMainDocument* NewDocument()
    {
        app->CreateDocumentHidden(false);
        app->GetLastDocAdded()->GetWindow()->Select();
        Settle();
        return app->GetLastDocAdded();
    }

    // A new document's window, with two layers to save.
    CBenchMainDocument* NewDocumentWithLayers()
    {
        // One layer of 8 bits and one of 32 are added, each cleared first so that its pixels are
        // defined when the document is saved.
        CBenchMainDocument* document = NewDocument();
        for (short depth : { 8, 32 }) {
            auto* layer = new CLayer(document->GetLayerManager(), kImageLayer, depth);
            layer->ClearLayer();
            document->GetLayerManager()->AddLayer(layer);
        }
        return document;
    }

    // The activate and deactivate events the window changes left waiting.
    void Settle() { app->ProcessPendingEvents(everyEvent, 20); }

    // The front image document the host hands the plug-ins (callback 18), or null.
    static CBenchMainDocument* FrontDocumentForPlugIns()
    {
        // The question goes through the dispatcher by number, as a plug-in's would, and the answer
        // comes back in the first word. The words start at zero, so a call that succeeds without
        // an answer reads as null.
        long words[8] = {};
        if (CallbackDispatch(18, 0, nullptr, words) != noErr)
            return nullptr;
        return reinterpret_cast<CBenchMainDocument*>(words[0]);
    }

    std::unique_ptr<CDoranthApp> app;
};

// Only the outermost dialog disables the bar and the Quit and Preferences commands, and only its end gives them
// back; an end without a dialog changes nothing.
TEST_F(ApplicationCommandsTest, ModalDialogsNestAndOnlyTheOutermostTouchesTheMenuBar)
{
    // Enabled beforehand, so that the later disabled state can only come from the dialogs.
    gBartender->EnableCmd(CApplication::kNewCommand);
    // The end without a dialog must not redraw the bar either, which only a count taken before it
    // can show.
    UInt32 draws = toolbox::MenuBarDrawCount();
    app->DialogDown();
    EXPECT_EQ(app->CountDialogsUp(), 0);
    EXPECT_EQ(toolbox::MenuBarDrawCount(), draws);
    EXPECT_TRUE(CommandEnabled(CApplication::kNewCommand));

    // Two dialogs up and one down leave a count of 1, so the commands must still be disabled; the
    // second end brings it to 0 and gives them back.
    app->DialogUp();
    app->DialogUp();
    app->DialogDown();
    EXPECT_EQ(app->CountDialogsUp(), 1);
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandQuit));
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandPreferences));
    EXPECT_FALSE(CommandEnabled(CApplication::kNewCommand));

    app->DialogDown();
    EXPECT_EQ(app->CountDialogsUp(), 0);
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandQuit));
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandPreferences));
    EXPECT_TRUE(CommandEnabled(CApplication::kNewCommand));
    app->DialogDown();
    EXPECT_EQ(app->CountDialogsUp(), 0);
}

// At most limit + 1 of the waiting events go through, and none waiting ends the call at once.
TEST_F(ApplicationCommandsTest, PendingEventsGoThroughUpToTheLimitWithoutWaiting)
{
    struct Case {
        short limit;
        int handled;
    };
    // Five events wait each time. Limit 0 handles 1 and leaves 4, limit 2 handles 3 and leaves 2,
    // and limit 8 would allow 9 but runs out after 5.
    for (const Case& c : { Case { 0, 1 }, Case { 2, 3 }, Case { 8, 5 } }) {
        toolbox::ResetEvents();
        for (int n = 0; n < 5; ++n)
            ASSERT_EQ(PostEvent(keyUp, 'a'), noErr);
        EXPECT_TRUE(app->ProcessPendingEvents(keyUpMask, c.limit));
        int left = 0;
        EventRecord event;
        // Draining the queue counts what the call left, and five minus that is what it handled.
        while (GetNextEvent(keyUpMask, &event))
            ++left;
        EXPECT_EQ(5 - left, c.handled) << "limit " << c.limit;
    }
    // With a long sleep time set, a call that waited for events would move the virtual clock on;
    // an unchanged tick count shows that the empty queue ended it at once.
    gSleepTime = 600;
    UInt32 before = TickCount();
    EXPECT_FALSE(app->ProcessPendingEvents(keyUpMask, 8));
    EXPECT_EQ(TickCount(), before);
}

// New documents are "Untitled", then "Untitled 2" and "Untitled 3"; a name that is free again is taken again.
TEST_F(ApplicationCommandsTest, NewDocumentsAreNumberedAfterUntitled)
{
    std::vector<CBenchMainDocument*> documents;
    for (const char* name : { "Untitled", "Untitled 2", "Untitled 3" }) {
        app->DoCommand(CApplication::kNewCommand);
        ASSERT_NE(app->GetLastDocAdded(), nullptr);
        EXPECT_EQ(app->GetLastDocAdded()->GetName(), name);
        documents.push_back(app->GetLastDocAdded());
    }
    // Frees "Untitled" while "Untitled 2" and "Untitled 3" are still open, so the next document
    // must take the gap and not go on to a fourth number.
    delete documents[0];
    app->DoCommand(CApplication::kNewCommand);
    EXPECT_EQ(app->GetLastDocAdded()->GetName(), "Untitled");
    // The new document takes the deleted one's place in the list, so the loop below deletes each
    // of the three open documents exactly once.
    documents[0] = app->GetLastDocAdded();
    for (CBenchMainDocument* document : documents)
        delete document;
    EXPECT_EQ(app->GetLastDocAdded(), nullptr);
}

// A file no filter opens ends the command silently with no document; the failure is logged, and its alert comes
// on the next idle pass.
TEST_F(ApplicationCommandsTest, AFileNoFilterOpensIsReportedOnTheNextPass)
{
    MFileSpec spec = SpecOf(WriteFile("notes.txt", "no image here"));
    long logged = gSessionLog->CountMessages();
    try {
        app->OpenDocument(&spec);
        // FAIL records the failure and returns from the test, so the checks below run only after
        // OpenDocument has thrown.
        FAIL() << "opening succeeded";
    } catch (const CException& failure) {
        EXPECT_EQ(failure.error, kSilentFailure);
    }
    EXPECT_EQ(CountImageDocuments(), 0);
    EXPECT_EQ(app->GetLastDocAdded(), nullptr);
    EXPECT_GT(gSessionLog->CountMessages(), logged);

    // Forgetting earlier alerts ties the one checked below to this idle pass, and the answer is
    // queued first because the alert would otherwise wait for one.
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    app->Idle(nullptr);
    const toolbox::ShownAlert& shown = toolbox::LastAlert();
    EXPECT_EQ(shown.alertID, kErrorAlertID);
    EXPECT_TRUE(std::any_of(shown.itemTexts.begin(), shown.itemTexts.end(),
        [](const std::string& text) { return text.find("1008") != std::string::npos; }));
}

// A file that is open already only brings its document to the front.
TEST_F(ApplicationCommandsTest, OpeningAnOpenFileMakesNoSecondDocument)
{
    // The contents are not image data: the open must succeed by finding the document that has the
    // file, not by reading it.
    std::string path = WriteFile("open.liff", "opened before");
    // Made directly and not by a command, so the application never records it as the last document
    // added. That is why GetLastDocAdded can stay null below while one image document is counted.
    auto* document = new CBenchMainDocument(app.get(), 8, 8, nullptr);
    auto* file = new CBetterDataFile;
    file->SpecifySpec(SpecOf(path));
    document->SetFile(file);
    // Built anew from the path, so the match has to be made on the file and not on one shared
    // specification object.
    MFileSpec spec = SpecOf(path);
    app->OpenDocument(&spec);
    EXPECT_EQ(CountImageDocuments(), 1);
    EXPECT_EQ(app->GetLastDocAdded(), nullptr);
    EXPECT_EQ(app->GetDocIfFileOpen(spec), document);
    // The document still holds its specification at this point; only the file on disk has gone,
    // and that alone must end the match.
    std::filesystem::remove(path);
    EXPECT_EQ(app->GetDocIfFileOpen(spec), nullptr) << "a file that has gone is no longer open";
    delete document;
}

// In the background a failure only beeps; in front it shows the error alert.
TEST_F(ApplicationCommandsTest, FailuresBeepInTheBackground)
{
    toolbox::ForgetLastAlert();
    UInt32 beeps = toolbox::BeepCount();
    gInBackground = true;
    app->ReportException(-43, 0);
    // With earlier alerts forgotten, an alert number of 0 means none was shown. An answer is
    // queued only for the second report, the one that puts an alert up.
    EXPECT_EQ(toolbox::LastAlert().alertID, 0);
    EXPECT_EQ(toolbox::BeepCount(), beeps + 1);
    gInBackground = false;
    toolbox::AnswerNextAlert(1);
    app->ReportException(-43, 0);
    EXPECT_NE(toolbox::LastAlert().alertID, 0);
}

// The item's text names what choosing it would do next: while the mode is on it reads "Turn Debug
// Mode Off".
TEST_F(ApplicationCommandsTest, TheDebugModeCommandFlipsAndNamesTheMode)
{
    Boolean was = app->GetDebugMode();
    // The first pass flips the mode and the second flips it back, so both texts are checked
    // whatever the mode was at the start, and the test leaves it as it found it.
    for (Boolean on : { Boolean(!was), was }) {
        app->DoCommand(CDoranthApp::kDebugModeCommand);
        EXPECT_EQ(app->GetDebugMode(), on);
        // The text is read only after the menus are updated, the step by which the new mode has to
        // reach the item.
        app->UpdateMenus();
        Str255 text;
        gBartender->GetCmdText(CDoranthApp::kDebugModeCommand, text);
        EXPECT_EQ(
            std::string(reinterpret_cast<char*>(text + 1), text[0]), on ? "Turn Debug Mode Off" : "Turn Debug Mode On");
    }
}

// Sub-folders are looked for in the application's folder "Quorvex", made when missing.
TEST_F(ApplicationCommandsTest, SubFoldersAreFoundInTheApplicationFolder)
{
    std::string folder = app->GetAppFolder().GetPathName();
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_EQ(std::filesystem::path(folder).filename(), "Quorvex");
    EXPECT_EQ(app->GetUserFolder().GetPathName(), folder);

    FSSpec found = {};
    // Removes what an earlier run may have left, so that the first lookup really meets a missing
    // folder.
    std::filesystem::remove_all(folder + "/Palettes");
    EXPECT_FALSE(app->GetSubFolder(CBetterString("Palettes"), &found));
    // A plain file of the right name must be refused too: the lookup has to check the kind of the
    // item, not only that it exists.
    std::ofstream(folder + "/Palettes") << "a file, not a folder";
    EXPECT_FALSE(app->GetSubFolder(CBetterString("Palettes"), &found));
    std::filesystem::remove(folder + "/Palettes");
    std::filesystem::create_directory(folder + "/Palettes");
    ASSERT_TRUE(app->GetSubFolder(CBetterString("Palettes"), &found));
    // The name is a Pascal string: its first byte is the length and the characters start at index
    // 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(found.name + 1), found.name[0]), "Palettes");
    std::filesystem::remove_all(folder + "/Palettes");
}

// Plug-ins asking for the front image document while a dialog, and an alert over it, are up in front of its window
// get that document, as the layer palette goes on showing it; once they are gone both follow the front document.
TEST_F(ApplicationCommandsTest, ModalDialogsInFrontLeaveTheDocumentTheOneWorkedOn)
{
    app->StartUpAction(0);
    CBenchMainDocument* first = NewDocument();
    CBenchMainDocument* second = NewDocument();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(gLayerManagerInterface, nullptr);
    ASSERT_EQ(FrontDocumentForPlugIns(), second);
    {
        ModalWindow dialog(app.get(), true);
        Settle();
        // Confirms that the dialog really took activation from the document's window; without this
        // the next two checks could pass simply because nothing had changed.
        ASSERT_FALSE(second->GetWindow()->IsActive());
        EXPECT_EQ(FrontDocumentForPlugIns(), second);
        EXPECT_EQ(gLayerManagerInterface->GetLayerManager(), second->GetLayerManager());
        {
            // This window has no window object, so a search for the front document has to get past
            // it as well as past the framework dialog beneath.
            ModalWindow alert(app.get(), false);
            Settle();
            EXPECT_EQ(FrontDocumentForPlugIns(), second);
            EXPECT_EQ(gLayerManagerInterface->GetLayerManager(), second->GetLayerManager());
        }
        // Here the alert has gone but the dialog is still up, so the document must be found behind
        // one remaining modal window.
        Settle();
        EXPECT_EQ(FrontDocumentForPlugIns(), second);
    }
    Settle();
    EXPECT_TRUE(second->GetWindow()->IsActive());
    EXPECT_EQ(FrontDocumentForPlugIns(), second);
    EXPECT_EQ(gLayerManagerInterface->GetLayerManager(), second->GetLayerManager());

    // Choosing the other document shows that the answer follows the front again and did not stay
    // with the one held during the dialogs.
    first->GetWindow()->Select();
    Settle();
    EXPECT_EQ(FrontDocumentForPlugIns(), first);
    EXPECT_EQ(gLayerManagerInterface->GetLayerManager(), first->GetLayerManager());
    delete second;
    delete first;
}

// Checks the saved block twice: with a reader that shares no code with the application, then by
// opening the file. An error made alike in writing and reading would pass the second check but not
// the first.
TEST_F(ApplicationCommandsTest, TheWindowsScaleBarIsSavedAndOpenedWithTheFile)
{
    const std::string folder = quorvex_test::TestHome().MakeFolder("liff-files");
    CBenchMainDocument* document = NewDocumentWithLayers();
    ASSERT_NE(document->GetScaleBar(), nullptr);
    const ScaleBarSettings chosen { kScaleBarTopRight, 0xFFFF, 77 };
    Set(document->GetScaleBar(), chosen);
    gFileFilterManager->SelectAFileType(nullptr);
    ASSERT_TRUE(gFileFilterManager->DoSaveAs(document, files_test::SpecOf(folder, "scaled.liff")));
    // The independent reader finds the block.
    const std::string read = files_test::RunPython(quorvex_test::TestDataPath("../../files/tests/liff_reader.py"),
        "'" + folder + "/scaled.liff' '" + folder + "'");
    // These are the chosen settings as the reader prints them: kScaleBarTopRight as 3, red 0xFFFF
    // as 65535 with green and blue 0, and the width as 77.
    EXPECT_NE(read.find("corner=3 colour=65535,0,0 bar=77"), std::string::npos) << read;

    ASSERT_TRUE(gFileFilterManager->DoOpen(files_test::SpecOf(folder, "scaled.liff")));
    CBenchMainDocument* opened = app->GetLastDocAdded();
    // The file must open as a document of its own, or the settings compared below would just be
    // those set on the original.
    ASSERT_NE(opened, document);
    ASSERT_NE(opened->GetScaleBar(), nullptr);
    EXPECT_EQ(SettingsOf(opened->GetScaleBar()), chosen);
}

// Only the sixth and last image is damaged, so the failure comes after earlier images were
// readable. The layers, scale bar, calibration and changed flag of the receiving document must
// nevertheless all be as before.
TEST_F(ApplicationCommandsTest, AFileDroppedOnTheWindowThatFailsInALateImageLeavesTheDocumentAsItWas)
{
    const std::string folder = quorvex_test::TestHome().MakeFolder("liff-files");
    // A file of its own scale bar and calibration, whose last image's pixels are damaged.
    {
        liff_test::Document source;
        for (int seed = 1; seed <= 6; ++seed)
            source.AddLayer(8, "dropped", seed);
        Set(source.scaleBar.get(), { kScaleBarTopLeft, 0x1234, 150 });
        source.calibration->SetCalibration(0.125, 0.125);
        liff_test::Save(source, files_test::SpecOf(folder, "damaged.liff"));
    }
    std::vector<UInt8> bytes = files_test::ReadBytes(folder + "/damaged.liff");
    // Overwrites four bytes, 8 to 11 from the start of the sixth image's pixel data, in the file's
    // big-endian order. The file keeps its length, and the five images before it stay as saved.
    toolbox::StoreBE32(&bytes[liff_test::PixelsOfImage(bytes, 6) + 8], 10);
    files_test::WriteBytes(folder + "/damaged.liff", bytes.data(), bytes.size());

    CBenchMainDocument* document = NewDocumentWithLayers();
    CLayerManager* layers = document->GetLayerManager();
    const long count = layers->CountLayers();
    // Corner, red and width all differ from those in the damaged file, as do the calibration
    // numbers below, so anything carried over from the file shows up in the comparison.
    const ScaleBarSettings own { kScaleBarBottomRight, 0x8000, 90 };
    Set(document->GetScaleBar(), own);
    document->GetCalibration()->SetUnits(3);
    document->GetCalibration()->SetCalibration(0.5, 0.25);
    // A copy of the values, so it keeps the state from before the drop even if the calibration
    // object itself is altered.
    const CCalibration::Values calibration = document->GetCalibration()->GetValues();
    // Adding layers and setting values may have marked the document changed; cleared here, the
    // flag can only be set again by the failed drop.
    document->SetChanged(false);

    const MFileSpec spec = files_test::SpecOf(folder, "damaged.liff");
    // Passing the document as the last argument brings the file into it instead of opening a new
    // one, and FailureOf turns the failure into a code to compare.
    EXPECT_EQ(quorvex_test::FailureOf([&] {
        gFileFilterManager->DoOpen(spec, kLiffFileType, 1, 1, false, document);
    }),
        kErrLiffBadImageData);
    EXPECT_EQ(layers->CountLayers(), count);
    EXPECT_EQ(SettingsOf(document->GetScaleBar()), own);
    EXPECT_TRUE(document->GetCalibration()->GetValues() == calibration);
    EXPECT_FALSE(document->GetChanged());
}

} // namespace

// The layers a dropped file brings are a change the document has not saved, whether it had changes of its own or
// none: closing it afterwards asks to save instead of losing them.
TEST_F(ApplicationCommandsTest, AFileDroppedOnTheWindowLeavesTheDocumentChanged)
{
    const std::string folder = quorvex_test::TestHome().MakeFolder("liff-files");
    {
        liff_test::Document source;
        for (int seed = 1; seed <= 2; ++seed)
            source.AddLayer(8, "dropped", seed);
        liff_test::Save(source, files_test::SpecOf(folder, "dropped.liff"));
    }
    // The saved case shows that the drop sets the flag by itself; the other shows that it does not
    // clear a flag already set.
    for (const bool changedBefore : { false, true }) {
        SCOPED_TRACE(changedBefore ? "with changes of its own" : "saved");
        CBenchMainDocument* document = NewDocumentWithLayers();
        CLayerManager* layers = document->GetLayerManager();
        const long count = layers->CountLayers();
        // Set after the layers are added and just before the drop, so the flag's starting value is
        // the case's own. Two dropped layers then have to raise the count by exactly 2.
        document->SetChanged(changedBefore);
        gFileFilterManager->DoOpen(files_test::SpecOf(folder, "dropped.liff"), kLiffFileType, 1, 1, false, document);
        EXPECT_EQ(layers->CountLayers(), count + 2);
        EXPECT_TRUE(document->GetChanged());
    }
}
