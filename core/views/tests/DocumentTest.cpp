/*
 * Exercises a document from its file and window to its menus, printing and Apple events. The
 * fixtures build documents in a temporary folder, and the test document logs saves, reverts and
 * its deletion instead of doing real work, so most tests compare that log. Keystrokes and alert
 * answers are queued before the call that opens a dialog, because the call does not return until
 * the dialog is answered. Incoming events are built as descriptors and handed to the document or
 * application, while outgoing ones are caught by recording handlers. The save option and several
 * other settings are shared by all documents, so tests that change them put them back.
 */
#include "DocumentWorld.h"

#include "foundation/CDataFile.h"
#include "foundation/Failure.h"
#include "foundation/LException.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Navigation.h"
#include "views/CAppleEvent.h"
#include "views/CBartender.h"
#include "views/CProperty.h"
#include "views/CWindow.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using namespace document_test;

// Virtual key code of the D key; with the Command key it answers Don't Save.
constexpr UInt16 kDKey = 0x02;

// The file must already exist, since FSPathMakeRef finds nothing for a path that is not there.
MFileSpec SpecOfPath(const std::string& path)
{
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    return MFileSpec(ref);
}

// Turns a Pascal string, with its length in the first byte, into a std::string that can be
// compared.
std::string Text(ConstStr255Param text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Disposes of an Apple event descriptor when the test ends.
struct Desc {
    // Initialising makes a null descriptor, so disposing of one that was never filled is harmless.
    Desc() { AEInitializeDesc(&desc); }
    ~Desc() { AEDisposeDesc(&desc); }
    // A copy would share the same data and dispose of it a second time.
    Desc(const Desc&) = delete;
    Desc& operator=(const Desc&) = delete;
    AEDesc desc;
};

class DocumentTest : public DocumentWorld {
protected:
    void SetUp() override
    {
        DocumentWorld::SetUp();
        // Handlers and waiting events belong to the whole process, so they are cleared before and
        // after each test.
        toolbox::ResetAppleEventManager();
        // The counter gives each test a folder of its own, so files left by one test do not appear
        // in the listing of another.
        folder = quorvex_test::TestHome().MakeFolder("document-" + std::to_string(++sCount));
        // The put-file dialog starts in this folder, which is why a typed name alone is enough in
        // the Save As test.
        toolbox::SetNavDefaultLocation(folder);
    }
    void TearDown() override
    {
        toolbox::ResetAppleEventManager();
        DocumentWorld::TearDown();
    }

    // A changed document with a window (titled "Window") and, when fileName is given, a file of that name.
    TestDocument* ChangedDocument(const std::string& fileName = "")
    {
        TestDocument* document = NewDocument(false);
        // The document gets its window directly, without its usual opening steps. The window is
        // supervised by the document, so closing the window leads back to it.
        document->itsWindow = new CWindow(kDocumentWindowClass, Rect { 100, 100, 300, 400 },
            reinterpret_cast<ConstStr255Param>("\x06Window"), document);
        if (!fileName.empty())
            document->SetFile(NewFile(fileName));
        document->SetChanged(true);
        return document;
    }

    CFile* NewFile(const std::string& name)
    {
        // The stream is a temporary and closes at the end of the statement, so the data is on disk
        // before the file is opened below.
        std::ofstream(folder + "/" + name) << "data";
        auto* file = new CDataFile;
        file->SpecifySpec(SpecOfPath(folder + "/" + name));
        file->Open(3);
        return file;
    }

    // Names beginning with "._" are left out: they are companion files in which the system may
    // keep resource forks and other metadata, and whether they exist depends on the volume.
    std::set<std::string> FilesInFolder() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("._", 0) != 0)
                names.insert(entry.path().filename().string());
        return names;
    }

    std::string folder;
    static inline int sCount = 0;
};

// Each row sets the save option, the changed mark and the queued answer, then checks what was
// logged, whether the question came up and whether the document closed. A save that fails must
// keep the document open, whether the user or the option asked for it.
TEST_F(DocumentTest, CloseConfirmationFollowsTheSaveOptionTheAnswerAndTheSave)
{
    enum Answer { kNoAnswer, kSave, kDontSave, kCancel };
    struct Case {
        const char* what;
        OSType option;
        bool changed;
        bool askToSave;
        Answer answer;
        bool saveSucceeds;
        bool asked;
        // The log also tells the result of the close: a row that ends in "deleted" is one where
        // Close returns true.
        Log expected;
    } cases[] = {
        { "no: discards without asking", CDocument::kSaveOptionNo, true, true, kNoAnswer, true, false, { "deleted" } },
        { "ask, unchanged", CDocument::kSaveOptionAsk, false, true, kNoAnswer, true, false, { "deleted" } },
        { "yes, unchanged", CDocument::kSaveOptionYes, false, true, kNoAnswer, true, false, { "deleted" } },
        { "ask, Save", CDocument::kSaveOptionAsk, true, true, kSave, true, true, { "save untitled", "deleted" } },
        { "ask, Save that fails", CDocument::kSaveOptionAsk, true, true, kSave, false, true, { "save untitled" } },
        { "ask, Don't Save", CDocument::kSaveOptionAsk, true, true, kDontSave, true, true, { "deleted" } },
        { "ask, Cancel", CDocument::kSaveOptionAsk, true, true, kCancel, true, true, {} },
        { "ask switched off saves", CDocument::kSaveOptionAsk, true, false, kNoAnswer, true, false,
            { "save untitled", "deleted" } },
        { "yes saves without asking", CDocument::kSaveOptionYes, true, true, kNoAnswer, true, false,
            { "save untitled", "deleted" } },
        { "yes, save that fails", CDocument::kSaveOptionYes, true, true, kNoAnswer, false, false, { "save untitled" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        toolbox::ResetEvents();
        TestDocument* document = ChangedDocument();
        document->SetChanged(c.changed);
        document->SetAskToSave(c.askToSave);
        document->saveSucceeds = c.saveSucceeds;
        // The option is static and so applies to all documents; it is set back to asking after the
        // loop.
        CDocument::saveOption = c.option;
        // The alert runs its own event loop, so the answer has to be in the queue before Close is
        // called: Return for Save, Command-D for Don't Save and Escape for Cancel.
        if (c.answer == kSave)
            toolbox::PostKey(kVKReturn);
        else if (c.answer == kDontSave)
            toolbox::PostKey(kDKey, cmdKey);
        else if (c.answer == kCancel)
            toolbox::PostKey(kVKEscape);
        UInt32 beeps = toolbox::BeepCount();

        bool closed = document->Close(false);
        // The empty log is tested first because back() must not be called on an empty vector; it
        // stands for a cancelled close.
        EXPECT_EQ(closed, c.expected == Log {} ? false : c.expected.back() == "deleted");
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(toolbox::BeepCount() - beeps, c.asked ? 1u : 0u) << "the question beeps once";
        if (!closed) {
            EXPECT_EQ(application->CountDirectors(), 1);
            // A document that refused to close is still listed, and would spoil the count of one
            // in the next row.
            delete document;
        }
    }
    CDocument::saveOption = CDocument::kSaveOptionAsk;
}

TEST_F(DocumentTest, RevertHappensOnlyWhenTheAlertsFirstItemIsChosen)
{
    // The alert is compiled from the program's own resource source, so the test breaks if the
    // alert is removed or renumbered there.
    std::ifstream in(quorvex_test::TestDataPath("../../resources/Document.r"));
    std::stringstream source;
    source << in.rdbuf();
    ResFileRefNum file = OpenCompiledResources(folder, "Document", source.str());
    ASSERT_NE(file, kResFileNotOpened);
    TestDocument* document = ChangedDocument("Cells.liff");
    // The second item is tried first and the first item last. Just one "revert" may appear in the
    // log, though the alert came up both times.
    for (DialogItemIndex item : { 2, 1 }) {
        // The system counts repeated alerts in stages and may treat later ones differently, so
        // each round starts at the first stage.
        ResetAlertStage();
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(item);
        document->DoCommand(CDocument::kRevertCommand);
        EXPECT_EQ(toolbox::LastAlert().alertID, CDocument::kRevertAlertID);
    }
    EXPECT_EQ(log, (Log { "revert" }));
    CloseResFile(file);
}

// Records the document commands (5 to 9) enabled at each menu update; the application above the document
// enables its own.
class RecordingBartender : public CBartender {
public:
    RecordingBartender()
        : CBartender(0)
    {
    }
    // The base class is not called, so no real menu is touched. Commands outside the range are
    // dropped, since the application enables its own during the same update.
    void EnableCmd(long command) override
    {
        if (command >= CDocument::kSaveCommand && command <= CDocument::kPrintCommand)
            enabled.insert(command);
    }
    std::set<long> enabled;
};

TEST_F(DocumentTest, MenusFollowTheChangedStateTheFileAndThePrinter)
{
    RecordingBartender bartender;
    CBartender* saved = gBartender;
    gBartender = &bartender;
    struct Case {
        const char* what;
        bool printable;
        bool changed;
        bool file;
        // Command 6 is in every row, 5 in the changed ones and 7 just in the changed row that has
        // a file. 8 and 9 appear in the two rows with a printer.
        std::set<long> enabled;
    } cases[] = {
        { "unchanged, no printer", false, false, false, { 6 } },
        { "changed, untitled", false, true, false, { 5, 6 } },
        { "changed, with a file and a printer", true, true, true, { 5, 6, 7, 8, 9 } },
        { "unchanged with a file and a printer", true, false, true, { 6, 8, 9 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDocument* document = NewDocument(c.printable);
        if (c.file)
            document->SetFile(NewFile("menus.liff"));
        document->SetChanged(c.changed);
        // Empties the set after the document is prepared, so that what it holds comes from
        // UpdateMenus alone.
        bartender.enabled.clear();
        document->UpdateMenus();
        EXPECT_EQ(bartender.enabled, c.enabled);
        delete document;
    }
    // The recording bartender is a local object, so the global must be set back before it goes.
    gBartender = saved;
}

TEST_F(DocumentTest, PrintRangesAreClampedToThePageCount)
{
    TestDocument* document = NewDocument(true);
    ASSERT_EQ(document->GetPageWidth(), 576);
    ASSERT_EQ(document->GetPageHeight(), 756);
    // Five pages across and two down, each 576 by 756, make the ten pages that the ranges below
    // are cut to.
    SquaresPane tenPages(576 * 5, 756 * 2, {});
    document->SetMainPane(&tenPages);
    EXPECT_EQ(document->PageCount(), 10);
    struct Case {
        short first, last, expectedFirst, expectedLast;
    } cases[] = { { 5, 2, 2, 5 }, { 1, 50, 1, 10 }, { 0, 3, 1, 3 }, { 10, 10, 10, 10 }, { 12, 40, 12, 10 },
        { 40, 12, 12, 10 } };
    for (const Case& c : cases) {
        // AboutToPrint changes both numbers in place, so it gets copies and the row stays intact
        // for the messages.
        short first = c.first, last = c.last;
        document->AboutToPrint(&first, &last);
        EXPECT_EQ(first, c.expectedFirst) << c.first << ".." << c.last;
        EXPECT_EQ(last, c.expectedLast) << c.first << ".." << c.last;
    }
    // The pane is told of the printing by AboutToPrint and released by DonePrinting, so the two
    // calls must be paired.
    EXPECT_TRUE(tenPages.IsPrinting());
    document->DonePrinting();
    EXPECT_FALSE(tenPages.IsPrinting());

    // 27 by 37 pages is the most; one page more fails.
    SquaresPane most(576 * 27, 756 * 37, {});
    document->SetMainPane(&most);
    // The printer keeps the pagination it worked out for the previous pane, and without the reset
    // the old count would remain.
    document->GetPrinter()->ResetPagination();
    EXPECT_EQ(document->PageCount(), 999);
    // 40 by 25 is 1000 pages, one above the 999 that 27 by 37 gives.
    SquaresPane tooMany(576 * 40, 756 * 25, {});
    document->SetMainPane(&tooMany);
    document->GetPrinter()->ResetPagination();
    EXPECT_EQ(FailureOf([&] { document->PageCount(); }), -27);
    EXPECT_EQ(gLastMessage, SpecifyMsg(0, 4));
    // The panes live on the stack, while the document outlives them, so it must let go of the last
    // one.
    document->SetMainPane(nullptr);

    TestDocument* unprintable = NewDocument(false);
    // Without a printer there are no pages to count, but the page size still has a fallback of 576
    // by 720, so layout code never gets zero.
    EXPECT_EQ(unprintable->PageCount(), 0);
    EXPECT_EQ(unprintable->GetPageWidth(), 576);
    EXPECT_EQ(unprintable->GetPageHeight(), 720);
}

TEST_F(DocumentTest, ASubDirectorPrintsThroughTheDocumentAndGivesItBack)
{
    TestDocument* document = NewDocument(true);
    SquaresPane own(100, 100, {});
    SquaresPane sub(100, 100, {});
    document->SetMainPane(&own);
    CPrinter* printer = document->GetPrinter();
    CPrinter subPrinter(document);
    // The pane and the printer are lent separately: a null argument leaves the document's own in
    // place. DonePrintingSubDirector puts back whichever was replaced, so each loan has to be
    // ended before the next begins.
    document->AboutToPrintSubDirector(&sub, nullptr);
    EXPECT_EQ(document->GetMainPane(), &sub);
    EXPECT_EQ(document->GetPrinter(), printer) << "a null printer keeps the document's";
    document->DonePrintingSubDirector();
    document->AboutToPrintSubDirector(nullptr, &subPrinter);
    EXPECT_EQ(document->GetMainPane(), &own);
    EXPECT_EQ(document->GetPrinter(), &subPrinter);
    document->DonePrintingSubDirector();
    EXPECT_EQ(document->GetPrinter(), printer);
    // The document must not keep the address of a pane that ends with this test.
    document->SetMainPane(nullptr);
}

TEST_F(DocumentTest, TheNameComesFromTheFileElseTheWindow)
{
    Str255 name;
    TestDocument* document = ChangedDocument("Cells.liff");
    document->GetName(name);
    // The name is that of the file without its ".liff" suffix.
    EXPECT_EQ(Text(name), "Cells");
    // The document does not learn of the deletion, so its pointer is cleared before the name is
    // asked for again.
    delete document->GetFile();
    document->SetFile(nullptr);
    document->GetName(name);
    EXPECT_EQ(Text(name), "Window");
    TestDocument* bare = NewDocument(false);
    // With neither file nor window the result is an empty string, not what the buffer held before.
    bare->GetName(name);
    EXPECT_EQ(Text(name), "");
}

TEST_F(DocumentTest, SaveAsSavesIntoTheFileChosenInThePutFileDialog)
{
    TestDocument* document = ChangedDocument();
    toolbox::PostKey(kVKEscape);
    // Escape cancels the dialog: the call reports false and nothing is saved.
    EXPECT_FALSE(document->DoSaveFileAs());
    EXPECT_EQ(log, Log {});
    // The carriage return at the end confirms the dialog, and the typed name lands in the folder
    // set as the default location.
    toolbox::PostText("copy.liff\r");
    EXPECT_TRUE(document->DoSaveFileAs());
    EXPECT_EQ(log, (Log { "save as " + folder + "/copy.liff" }));
}

// An event of this class and ID to the document, handled through the wrapper as a handler would.
class DocumentEvents : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_EQ(
            AECreateAppleEvent(kAECoreSuite, kAEClose, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &close.desc),
            noErr);
        ASSERT_EQ(
            AECreateAppleEvent(kAECoreSuite, kAESave, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &save.desc),
            noErr);
    }
    // Calls the document directly, without the Apple Event Manager's dispatch, so a failure
    // reaches the test as an exception that FailureOf can catch.
    void Handle(CDocument* document, const AppleEvent& event)
    {
        Desc reply;
        Desc result;
        CAppleEvent wrapper(&event, &reply.desc, 0);
        document->DoAppleEvent(&wrapper, &result.desc);
    }
    // The file is written first, because a file specification is then made from its reference. Its
    // name in the log shows that a save went to this file and not to the document's own.
    void PutFile(AppleEvent& event, const std::string& name)
    {
        std::ofstream(folder + "/" + name) << "other";
        FSSpec spec = SpecOfPath(folder + "/" + name).GetResolvedFSSpec(false);
        ASSERT_EQ(AEPutParamPtr(&event, keyAEFile, typeFSS, &spec, sizeof spec), noErr);
    }
    // Kept as members so that a test can add parameters to an event and handle the same one more
    // than once.
    Desc close;
    Desc save;
};

TEST_F(DocumentEvents, ACloseEventSavingIntoAnotherFileRetargetsTheFileAndRestoresTheSaveOption)
{
    TestDocument* document = ChangedDocument("Cells.liff");
    // The event carries its own save option, yes, so the changed document is saved without a
    // question, into the file named by the event.
    OSType yes = CDocument::kSaveOptionYes;
    ASSERT_EQ(AEPutParamPtr(&close.desc, FOUR_CHAR_CODE("savo"), typeEnumerated, &yes, sizeof yes), noErr);
    PutFile(close.desc, "Other.liff");
    Handle(document, close.desc);
    EXPECT_EQ(log, (Log { "save Other.liff", "deleted" }));
    // The event's option holds for that event alone; if it stayed, later closes by the user would
    // save without asking.
    EXPECT_EQ(CDocument::saveOption, CDocument::kSaveOptionAsk);

    // A close that the document refuses (its save fails) restores the option too.
    log.clear();
    // The first document deleted itself when it closed, so a second one is needed; the event and
    // its file serve again.
    document = ChangedDocument("Cells.liff");
    document->saveSucceeds = false;
    Handle(document, close.desc);
    EXPECT_EQ(log, (Log { "save Other.liff" }));
    EXPECT_EQ(CDocument::saveOption, CDocument::kSaveOptionAsk);
}

// "quit saving no" and "quit saving yes" never ask; every quit leaves the documents asking again.
TEST_F(DocumentEvents, AQuitEventClosesTheDocumentsAsItsSaveOptionSays)
{
    struct Case {
        const char* what;
        OSType option;
        bool saveSucceeds;
        Log expected;
        // Zero stands for an event handled without a failure.
        SInt32 error;
    } cases[] = {
        { "saving no discards", CDocument::kSaveOptionNo, true, { "deleted" }, 0 },
        { "saving yes saves", CDocument::kSaveOptionYes, true, { "save Cells.liff", "deleted" }, 0 },
        { "a save that fails refuses the quit", CDocument::kSaveOptionYes, false, { "save Cells.liff" },
            errAEEventNotHandled },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        TestDocument* document = ChangedDocument("Cells.liff");
        document->saveSucceeds = c.saveSucceeds;
        document->GetWindow()->Show();
        Desc quit;
        ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, nullptr, kAutoGenerateReturnID,
                      kAnyTransactionID, &quit.desc),
            noErr);
        ASSERT_EQ(AEPutParamPtr(&quit.desc, FOUR_CHAR_CODE("savo"), typeEnumerated, &c.option, sizeof c.option), noErr);
        // Were the question asked, it would be cancelled.
        toolbox::PostKey(kVKEscape);
        UInt32 beeps = toolbox::BeepCount();
        Desc reply;
        CAppleEvent event(&quit.desc, &reply.desc, 0);
        // A refused quit is reported to the sender as an unhandled event, so a script can tell
        // that the application is still running.
        EXPECT_EQ(FailureOf([&] { application->DoAppleEvent(&event); }), c.error);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(toolbox::BeepCount(), beeps) << "nobody was asked";
        EXPECT_EQ(CDocument::saveOption, CDocument::kSaveOptionAsk);
        // Since nobody was asked, the Escape is still queued and would be taken by whatever reads
        // events next.
        toolbox::ResetEvents();
        if (c.error)
            delete document;
    }
}

TEST_F(DocumentEvents, ASaveEventNeedsAFileOrPermissionToAsk)
{
    TestDocument* document = ChangedDocument();
    // An untitled document would need the put-file dialog, which this interaction level forbids.
    // The event therefore has to fail before anything is saved.
    SInt32 never = kAENeverInteract;
    ASSERT_EQ(AEPutAttributePtr(&save.desc, keyInteractLevelAttr, typeSInt32, &never, sizeof never), noErr);
    EXPECT_EQ(FailureOf([&] { Handle(document, save.desc); }), errAEEventNotHandled);
    EXPECT_EQ(log, Log {});

    OSType type = FOUR_CHAR_CODE("TIFF");
    ASSERT_EQ(AEPutParamPtr(&save.desc, FOUR_CHAR_CODE("fltp"), typeType, &type, sizeof type), noErr);
    PutFile(save.desc, "Saved.tif");
    // The document now has a file of its own, yet the save must go to the one named in the event,
    // and the requested type becomes the document's save type. The event still forbids
    // interaction, which no longer matters because no dialog is needed.
    document->SetFile(NewFile("Cells.liff"));
    Handle(document, save.desc);
    EXPECT_EQ(log, (Log { "save Saved.tif" }));
    EXPECT_EQ(document->GetSaveType(), type);
}

TEST_F(DocumentEvents, PropertiesAnswerTheChangedStateAndTheName)
{
    TestDocument* document = ChangedDocument("Cells.liff");
    Desc modified;
    // The property 'imod' answers with the changed mark that ChangedDocument set.
    document->DoPropertyGetDataEvent(FOUR_CHAR_CODE("imod"), typeBoolean, &modified.desc);
    Boolean value = false;
    ASSERT_EQ(modified.desc.descriptorType, typeBoolean);
    AEGetDescData(&modified.desc, &value, sizeof value);
    EXPECT_TRUE(value);
    Desc name;
    document->DoPropertyGetDataEvent(pName, typeChar, &name.desc);
    char text[16] = {};
    // One byte less than the buffer is asked for, so the zeroed last byte always ends the string.
    AEGetDescData(&name.desc, text, sizeof text - 1);
    EXPECT_STREQ(text, "Cells");
    Desc other;
    EXPECT_EQ(FailureOf([&] { document->DoPropertyGetDataEvent(FOUR_CHAR_CODE("zzzz"), typeChar, &other.desc); }),
        errAECantHandleClass);

    // The object model names 'imod' by a property object of type 'bool'.
    DescType imod = FOUR_CHAR_CODE("imod");
    Desc key, token;
    ASSERT_EQ(AECreateDesc(typeType, &imod, sizeof imod, &key.desc), noErr);
    // The token stands for an object made while the event is handled, so it is resolved and
    // examined before EndEvent.
    CAppleEventObject::BeginEvent();
    document->AccessObject(cProperty, formPropertyID, &key.desc, &token.desc);
    auto* property = dynamic_cast<CProperty*>(CAppleEventObject::TokenToPtr(&token.desc));
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetPropertyID(), imod);
    EXPECT_EQ(property->GetPropertyType(), typeBoolean);
    CAppleEventObject::EndEvent();
}

TEST_F(DocumentEvents, ARenameByScriptStaysInTheFilesFolder)
{
    // This folder exists so that "inner/Moved" would be a possible move; its refusal then comes
    // from the check on the name and not from a missing folder.
    std::filesystem::create_directory(folder + "/inner");
    TestDocument* document = ChangedDocument("Cells.liff");
    // Each name could lead out of the folder or is no file name: slashes, the colon that separates
    // classic Mac paths, the dot names, a zero byte and nothing at all. The length is given for
    // the zero byte case because a plain literal would end at "a".
    const std::string refused[] = { "../Escaped", "inner/Moved", "a:b", ".", "..", std::string("a\0b", 3), "" };
    for (const std::string& name : refused) {
        Desc data;
        ASSERT_EQ(AECreateDesc(typeChar, name.data(), Size(name.size()), &data.desc), noErr);
        EXPECT_EQ(FailureOf([&] { document->DoPropertySetDataEvent(pName, &data.desc); }), paramErr) << name;
    }
    // The listing shows that the file was neither renamed nor moved, which the error code alone
    // would not prove.
    EXPECT_EQ(FilesInFolder(), (std::set<std::string> { "Cells.liff", "inner" }));
    Str255 title;
    document->GetWindow()->GetTitle(title);
    EXPECT_EQ(Text(title), "Window");

    // A name the file system refuses (another file has it) changes neither the file nor the window.
    std::ofstream(folder + "/Taken.liff") << "other";
    Desc taken;
    ASSERT_EQ(AECreateDesc(typeChar, "Taken.liff", 10, &taken.desc), noErr);
    // Stays zero if nothing is thrown, and the comparison with dupFNErr then fails.
    SInt32 renameError = 0;
    try {
        document->DoPropertySetDataEvent(pName, &taken.desc);
    } catch (const LException& failure) {
        renameError = failure.GetErrorCode();
    }
    EXPECT_EQ(renameError, dupFNErr);
    EXPECT_EQ(FilesInFolder(), (std::set<std::string> { "Cells.liff", "Taken.liff", "inner" }));
    // The title must change after the rename has succeeded; set earlier, it would show a name the
    // file does not have.
    document->GetWindow()->GetTitle(title);
    EXPECT_EQ(Text(title), "Window");

    Desc data;
    ASSERT_EQ(AECreateDesc(typeChar, "Renamed.liff", 12, &data.desc), noErr);
    document->DoPropertySetDataEvent(pName, &data.desc);
    EXPECT_EQ(FilesInFolder(), (std::set<std::string> { "Renamed.liff", "Taken.liff", "inner" }));
    document->GetWindow()->GetTitle(title);
    // The window takes the whole new name, with the suffix, although GetName leaves the suffix
    // out.
    EXPECT_EQ(Text(title), "Renamed.liff");
}

// While commands become events, Save still saves once: the event it sends is only recorded, never handled.
TEST_F(DocumentTest, ARecordedSaveSavesOnce)
{
    TestDocument* document = ChangedDocument("Cells.liff");
    application->SetFactoringMode(2);
    document->DoCommand(CDocument::kSaveCommand);
    // No event may be left waiting, because handling it later would save the document a second
    // time.
    EXPECT_EQ(toolbox::PendingAppleEventCount(), 0u);
    EXPECT_EQ(log, (Log { "save Cells.liff" }));
}

// A sub-director that refuses to close keeps the document open, with its file.
TEST_F(DocumentTest, ADocumentWhoseCloseIsRefusedKeepsItsFileOpen)
{
    struct Refusing : CDirector {
        using CDirector::CDirector;
        Boolean Close(Boolean) override { return false; }
    };
    TestDocument* document = ChangedDocument("Cells.liff");
    // An unchanged document closes without a question, so the refusal can come from the
    // sub-director alone.
    document->SetChanged(false);
    // The document owns this director, so no pointer is needed here.
    new Refusing(document);
    EXPECT_FALSE(document->Close(false));
    // The sub-directors have to be asked before the file is closed, or a refusal would leave an
    // open document without a usable file.
    EXPECT_TRUE(document->GetFile()->IsOpen());
    // The closing mark must be taken back after a refusal, since a director already closing turns
    // down further closes.
    EXPECT_FALSE(document->IsClosing());
    EXPECT_EQ(log, Log {});
}

// What the handler of the events the document sends to this process saw.
struct Sent {
    OSType eventID = 0;
    DescType directType = 0;
    std::string file;
    long mode = 0;
};
// The handler is a plain function and cannot reach a test's local variables; the test empties this
// list before it sends anything.
std::vector<Sent> gSent;

// Gives a readable marker instead of failing, so a bad reference shows up when the paths are
// compared.
std::string PathOfRef(const FSRef& ref)
{
    UInt8 path[1024];
    return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<char*>(path) : "<bad>";
}

OSErr RecordSent(const AppleEvent* event, AppleEvent*, long)
{
    Sent sent;
    AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &sent.eventID, sizeof sent.eventID, nullptr);
    Desc direct;
    // The wildcard type asks for the direct object without conversion, so its own type can be
    // recorded.
    AEGetParamDesc(event, keyDirectObject, typeWildCard, &direct.desc);
    sent.directType = direct.desc.descriptorType;
    FSRef ref;
    // An open event names its files in a list, of which the first is taken, counting from one. The
    // other events name the document as the direct object and may carry the file in a parameter of
    // its own; without one the path stays empty.
    if (sent.directType == typeAEList) {
        AEKeyword keyword;
        DescType type;
        Size size;
        if (AEGetNthPtr(&direct.desc, 1, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) == noErr)
            sent.file = PathOfRef(ref);
    } else if (AEGetParamPtr(event, keyAEFile, typeFSRef, nullptr, &ref, sizeof ref, nullptr) == noErr) {
        sent.file = PathOfRef(ref);
    }
    gSent.push_back(sent);
    // Reports success even where no file was found, so that the event counts as handled.
    return noErr;
}

TEST_F(DocumentTest, OutgoingEventsNameTheDocumentAndItsFile)
{
    gSent.clear();
    for (auto [eventClass, eventID] :
        { std::pair { kCoreEventClass, kAEOpenDocuments }, std::pair { kAECoreSuite, kAESave },
            std::pair { kAECoreSuite, kAEClose }, std::pair { kCoreEventClass, kAEPrintDocuments } })
        ASSERT_EQ(AEInstallEventHandler(eventClass, eventID, RecordSent, 0, false), noErr);
    TestDocument* untitled = ChangedDocument();
    // An untitled document has no file to put into either event, so both calls fail before sending
    // anything, and the count of five below holds.
    EXPECT_EQ(FailureOf([&] { untitled->SendSave(true, 0); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { untitled->SendOpen(0); }), kAssertionFailure);

    TestDocument* document = ChangedDocument("Cells.liff");
    document->SendOpen(0);
    document->SendSave(true, 0);
    document->SendSave(false, 0);
    document->SendPrint(0);
    document->SendClose(0);
    EventRecord event;
    // The sent events wait in this process's queue until they are fetched, so the loop hands them
    // to the handlers in the order they were sent and ends when none is left.
    while (GetNextEvent(highLevelEventMask, &event))
        AEProcessAppleEvent(&event);
    const std::string file = folder + "/Cells.liff";
    ASSERT_EQ(gSent.size(), 5u);
    EXPECT_EQ(gSent[0].eventID, kAEOpenDocuments);
    EXPECT_EQ(gSent[0].file, file) << "the application is asked to open the file";
    // The four events after the open one refer to the document through the object model and not by
    // a file list.
    for (size_t n = 1; n < 5; ++n)
        EXPECT_EQ(gSent[n].directType, typeObjectSpecifier) << "event " << n << " names the document";
    EXPECT_EQ(gSent[1].file, file);
    EXPECT_EQ(gSent[2].file, "") << "a save without the file parameter";
    EXPECT_EQ(gSent[3].eventID, kAEPrintDocuments);
    EXPECT_EQ(gSent[4].eventID, kAEClose);
}

} // namespace
