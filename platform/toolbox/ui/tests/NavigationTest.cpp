/*
 * Drives the Navigation Services dialogs (open, save, choose folder, ask to save changes) with no
 * user present. A test creates a dialog or prepares the options of an older single-call function,
 * queues the text, keys and clicks a user would give, and then starts the dialog, which takes them
 * from the queue. The outcome is read from the reply, the user action or the toolbox's view of the
 * list, and the reply is disposed before its dialog. Callbacks write what they receive into a Seen
 * passed as client data, or into sFilteredTypes. The fixture gives a test its own folder and an
 * empty event queue, so its list rows are predictable.
 */
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Navigation.h"
#include "toolbox/ui/Windows.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Virtual key codes name a key, not a character, so D is 0x02 here and not the letter's code 0x44.
constexpr UInt16 kDKey = 0x02;
constexpr UInt16 kDownArrowKey = 125;

// Makes a file with Finder type and creator.
std::string MakeFile(const std::string& folder, const std::string& name, OSType type)
{
    std::string path = folder + "/" + name;
    // The temporary stream closes at the end of this statement, so the file exists with its
    // content before FSPathMakeRef looks it up.
    std::ofstream(path) << "data";
    FSRef ref;
    // A function that returns a value cannot use ASSERT_EQ, so a failure is reported here and the
    // path is still returned.
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    FSCatalogInfo info {};
    FileInfo finder { type, 'QVX!', 0, {}, 0 };
    // The catalog info holds the Finder information as raw bytes, so the structure is copied in
    // rather than assigned.
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    EXPECT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
    return path;
}

std::string PathOf(const AEDescList& list, long index)
{
    FSRef ref;
    AEKeyword keyword;
    DescType type;
    Size size = 0;
    if (AEGetNthPtr(&list, index, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) != noErr)
        return "<none>";
    UInt8 path[1024];
    // The returned string copies the bytes before the local buffer goes away.
    return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<char*>(path) : "<bad>";
}

std::string Text(CFStringRef text)
{
    char buffer[256] = {};
    return text && CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<none>";
}

// The callbacks' record: messages in order (events other than mouse-downs left out) and custom hits.
struct Seen {
    std::vector<NavEventCallbackMessage> messages;
    std::vector<SInt16> customHits;
    // The menuType of the entry picked in the format pop-up, one element per
    // kNavCBPopupMenuSelect.
    std::vector<OSType> popupChoices;
    // HideX adds "folder" or "file" for each item it is asked about, including those it hides.
    std::vector<std::string> filtered;
    NavUserAction lastAction = kNavUserActionNone;
    // The item number the dialog reports for the place before the custom items. It is filled in at
    // kNavCBStart, and a hit on the first custom item is one more than this.
    UInt16 firstCustom = 0;
    // An item list to add when the dialog starts; null adds nothing. The test that sets it owns
    // the handle and disposes it after the dialog.
    Handle customItems = nullptr;
};

// The client data must point to a Seen that outlives the dialog's run, since messages arrive up to
// kNavCBTerminate.
void RecordEvent(NavEventCallbackMessage message, NavCBRecPtr record, void* data)
{
    Seen& seen = *static_cast<Seen*>(data);
    // Events return early, so their varying number cannot disturb the message order that tests
    // compare. A mouse-down counts as a hit when its item number is above 0.
    if (message == kNavCBEvent) {
        if (record->eventData.eventDataParms.event->what == mouseDown && record->eventData.itemHit > 0)
            seen.customHits.push_back(record->eventData.itemHit);
        return;
    }
    seen.messages.push_back(message);
    if (message == kNavCBPopupMenuSelect)
        seen.popupChoices.push_back(static_cast<NavMenuItemSpec*>(record->eventData.eventDataParms.param)->menuType);
    if (message == kNavCBUserAction)
        seen.lastAction = record->userAction;
    // A custom area of 400 by 40 with one button, as a save dialog with options asks for.
    if (message == kNavCBCustomize && record->customRect.bottom == record->customRect.top) {
        // A rectangle without height marks the first request. When the dialog asks again, bottom
        // already lies 40 below top, so the rectangle stays as it is and its size is settled.
        record->customRect.bottom = SInt16(record->customRect.top + 40);
        record->customRect.right = SInt16(record->customRect.left + 400);
    }
    if (message == kNavCBStart && seen.customItems) {
        // The start message comes after the customize requests, so the area already has its size
        // when the items go in.
        EXPECT_EQ(NavCustomControl(record->context, kNavCtlAddControlList, seen.customItems), noErr);
        EXPECT_EQ(NavCustomControl(record->context, kNavCtlGetFirstControlID, &seen.firstCustom), noErr);
    }
}

// RecordTypes is run without client data and keeps its record here instead. The vector outlives a
// test, so it must be cleared before a dialog uses that filter.
std::vector<std::pair<std::string, OSType>> sFilteredTypes;

// Hides the files whose names start with "x".
Boolean HideX(AEDesc* item, void* info, void* data, NavFilterModes)
{
    FSRef ref;
    AEGetDescData(item, &ref, sizeof ref);
    HFSUniStr255 name;
    // No catalog fields are asked for (0), just the name, so the information pointer can be null.
    FSGetCatalogInfo(&ref, 0, nullptr, &name, nullptr, nullptr);
    auto* about = static_cast<NavFileOrFolderInfo*>(info);
    static_cast<Seen*>(data)->filtered.push_back(about->isFolder ? "folder" : "file");
    // Folders pass whatever their names are, so the "x" rule applies to files alone.
    return about->isFolder || name.unicode[0] != 'x';
}

// Records the name and Finder type of every file it is asked about; hides those whose names start with "x".
Boolean RecordTypes(AEDesc* item, void* info, void*, NavFilterModes)
{
    FSRef ref;
    AEGetDescData(item, &ref, sizeof ref);
    UInt8 path[1024];
    FSRefMakePath(&ref, path, sizeof path);
    std::string name = std::filesystem::path(reinterpret_cast<char*>(path)).filename().string();
    auto* about = static_cast<NavFileOrFolderInfo*>(info);
    // File and folder details share storage in this record, so the Finder type can be read for
    // files only.
    if (!about->isFolder)
        sFilteredTypes.emplace_back(name, about->fileAndFolder.fileInfo.finderInfo.fdType);
    // Unlike HideX, this hides folders starting with "x" as well.
    return name[0] != 'x';
}

// Surrounds a test with a clean toolbox. Windows and events are cleared both before and after it,
// so a key left in the queue cannot answer the next test's dialog.
class NavigationTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        // A failure here ends the set-up and skips the test body, but TearDown still runs.
        ASSERT_EQ(NavLoad(), noErr);
        // The counter gives "nav-1", "nav-2" and so on. Without a folder of its own a test would
        // list files made by another one, and its row numbers would shift.
        folder = quorvex_test::TestHome().MakeFolder("nav-" + std::to_string(++sCount));
        toolbox::SetNavDefaultLocation(folder);
        NavGetDefaultDialogCreationOptions(&options);
    }

    void TearDown() override
    {
        // The fixture releases the name held in options, and CFRelease must not be given null. A
        // test that wants another name sets it in a copy, as the save test does, so this still
        // releases the string it got from the defaults.
        if (options.saveFileName)
            CFRelease(options.saveFileName);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // Runs the dialog to its end; the reply's result.
    OSStatus Run(NavDialogRef dialog, NavReplyRecord& reply)
    {
        // The run itself answers noErr even when the user cancels; the cancel comes back from
        // NavDialogGetReply as userCanceledErr. The events must be queued before this call and
        // must include one that ends the dialog, such as Return or Escape.
        EXPECT_EQ(NavDialogRun(dialog), noErr);
        return NavDialogGetReply(dialog, &reply);
    }

    std::string folder;
    // Zeroed, so TearDown finds a null name even if SetUp stops before the defaults are filled in.
    NavDialogCreationOptions options {};
    // Static because googletest builds a new fixture object for each test; a plain member would
    // start again at 0.
    static inline int sCount = 0;
};

TEST_F(NavigationTest, OpenChooserTakesATypedPath)
{
    std::string chosen = MakeFile(folder, "cells.tif", 'TIFF');
    MakeFile(folder, "notes.txt", 'TEXT');
    NavDialogRef dialog = nullptr;
    ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
    // The path is absolute, so the folder shown does not matter. The "\r" at the end acts as the
    // Return key that confirms it.
    toolbox::PostText(chosen + "\r");
    NavReplyRecord reply {};
    EXPECT_EQ(Run(dialog, reply), noErr);
    EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionOpen);
    EXPECT_TRUE(reply.validRecord);
    long count = 0;
    AECountItems(&reply.selection, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(PathOf(reply.selection, 1), chosen);
    NavDisposeReply(&reply);
    NavDialogDispose(dialog);
}

// A typed name that leads nowhere is not passed over in silence: the chooser's message line says why it cannot
// open it, the chooser stays open, and Escape still cancels it.
TEST_F(NavigationTest, OpenChooserSaysWhyATypedNameCannotBeOpened)
{
    MakeFile(folder, "cells.tif", 'TIFF');
    // A FIFO exists but is neither a regular file nor a folder, which separates "cannot be opened"
    // from "not found".
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    struct Case {
        const char* typed;
        const char* said;
    };
    // The bytes D2 and D3 are the curly quotes of Mac Roman. The escapes end where they should
    // because "n" and "p" are not hex digits; a name starting with a to f would need a split
    // literal.
    const Case cases[] = {
        { "nothere.tif", "Not found: \xD2nothere.tif\xD3" },
        { "pipe", "Cannot be opened here: \xD2pipe\xD3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        NavDialogRef dialog = nullptr;
        ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
        toolbox::PostText(std::string(c.typed) + "\r");
        // If the refused name had closed the chooser, the result would not be userCanceledErr, so
        // this key also proves that the chooser stayed open.
        toolbox::PostKey(kVKEscape);
        NavReplyRecord reply {};
        EXPECT_EQ(Run(dialog, reply), userCanceledErr);
        // The refusal is read after the run but before the dialog is disposed.
        EXPECT_EQ(toolbox::NavDialogRefusal(dialog), c.said);
        NavDisposeReply(&reply);
        NavDialogDispose(dialog);
        toolbox::ResetEvents();
    }
}

TEST_F(NavigationTest, OpenChooserListsFilteredItemsAndOpensFolders)
{
    MakeFile(folder, "b.tif", 'TIFF');
    MakeFile(folder, "a.txt", 'TEXT');
    MakeFile(folder, "x.tif", 'TIFF');
    MakeFile(folder, ".hidden.tif", 'TIFF');
    std::filesystem::create_directory(folder + "/sub");
    std::string inner = MakeFile(folder + "/sub", "c.pict", 'PICT');

    // The type list as an 'open' resource holds it: big-endian.
    const UInt8 bytes[] = { 'Q', 'V', 'X', '!', 0, 0, 0, 2, 'T', 'I', 'F', 'F', 'P', 'I', 'C', 'T' };
    Handle types = NewHandle(sizeof bytes);
    // The list admits TIFF and PICT, so a.txt drops out by its type before names matter.
    std::memcpy(*types, bytes, sizeof bytes);
    Seen seen;
    NavDialogRef dialog = nullptr;
    ASSERT_EQ(NavCreateGetFileDialog(
                  &options, reinterpret_cast<NavTypeListHandle>(types), RecordEvent, nullptr, HideX, &seen, &dialog),
        noErr);
    // A listed name is picked with a click, Return opens the folder picked; then a name typed there.
    toolbox::PostClick(toolbox::NavChooserRowPoint(1));
    // Row 1 is "sub", since the rows are b.tif (0) and sub (1): a.txt fails the type list, x.tif
    // fails the filter and the dot file is not shown. After Return the chooser is inside "sub", so
    // the bare name typed next is looked up there.
    toolbox::PostKey(kVKReturn);
    toolbox::PostText("c.pict\r");
    NavReplyRecord reply {};
    EXPECT_EQ(Run(dialog, reply), noErr);
    EXPECT_EQ(PathOf(reply.selection, 1), inner);
    NavDisposeReply(&reply);

    // The first chooser ended in "sub", so the start folder is set back before the second one is
    // made.
    toolbox::SetNavDefaultLocation(folder);
    NavDialogRef again = nullptr;
    ASSERT_EQ(NavCreateGetFileDialog(
                  &options, reinterpret_cast<NavTypeListHandle>(types), RecordEvent, nullptr, HideX, &seen, &again),
        noErr);
    toolbox::PostKey(kVKEscape);
    Run(again, reply);
    EXPECT_EQ(toolbox::NavDialogListedNames(again), (std::vector<std::string> { "b.tif", "sub" }));
    // The object filter is asked about folders too, although the type list does not apply to them.
    EXPECT_NE(std::find(seen.filtered.begin(), seen.filtered.end(), "folder"), seen.filtered.end());
    NavDisposeReply(&reply);
    NavDialogDispose(again);

    // The custom area is asked for twice: the second time the client keeps the rectangle it asked for.
    std::vector<NavEventCallbackMessage> order(seen.messages.begin(), seen.messages.begin() + 8);
    // Both dialogs write into the same record, so the comparison takes the first eight messages,
    // which belong to the first one. The click gives kNavCBSelectEntry, entering "sub" gives
    // kNavCBNewLocation, and the typed name gives the accept, the user action and the end.
    EXPECT_EQ(order,
        (std::vector<NavEventCallbackMessage> { kNavCBCustomize, kNavCBCustomize, kNavCBStart, kNavCBSelectEntry,
            kNavCBNewLocation, kNavCBAccept, kNavCBUserAction, kNavCBTerminate }));
    NavDialogDispose(dialog);

    // A count the handle cannot hold in either order is refused.
    const UInt8 broken[] = { 'Q', 'V', 'X', '!', 0, 0, 0, 9, 'T', 'I', 'F', 'F' };
    // The count now says 9 types, which need 36 bytes, while the handle holds 4 bytes of types.
    SetHandleSize(types, sizeof broken);
    std::memcpy(*types, broken, sizeof broken);
    EXPECT_EQ(NavCreateGetFileDialog(
                  &options, reinterpret_cast<NavTypeListHandle>(types), nullptr, nullptr, nullptr, nullptr, &dialog),
        paramErr);
    DisposeHandle(types);
}

// Files made by other programs carry no type: a type list matches them by the type their extension maps to, in
// any case, and the object filter still sees them untyped.
TEST_F(NavigationTest, OpenChooserMatchesUntypedFilesByTheirExtension)
{
    MakeFile(folder, "b.tif", 'TIFF');
    MakeFile(folder, "a.txt", 'TEXT');
    MakeFile(folder, "c.liff", 'TEXT'); // a stored type holds over the extension
    // Written straight through a stream and not by MakeFile, so these files get no Finder type.
    for (const char* untyped : { "scan.TIF", "plate.pict", "notes.txt", "readme", "xray.tif" })
        std::ofstream(folder + "/" + untyped) << "data";
    std::filesystem::create_directory(folder + "/sub");

    const UInt8 bytes[] = { 'Q', 'V', 'X', '!', 0, 0, 0, 2, 'T', 'I', 'F', 'F', 'P', 'I', 'C', 'T' };
    Handle types = NewHandle(sizeof bytes);
    std::memcpy(*types, bytes, sizeof bytes);
    sFilteredTypes.clear();
    NavDialogRef dialog = nullptr;
    ASSERT_EQ(NavCreateGetFileDialog(&options, reinterpret_cast<NavTypeListHandle>(types), nullptr, nullptr,
                  RecordTypes, nullptr, &dialog),
        noErr);
    toolbox::PostKey(kVKEscape);
    NavReplyRecord reply {};
    Run(dialog, reply);
    // scan.TIF and plate.pict match by extension. c.liff does not, because its stored type TEXT
    // counts first; xray.tif matches but is hidden by the filter.
    EXPECT_EQ(toolbox::NavDialogListedNames(dialog),
        (std::vector<std::string> { "b.tif", "plate.pict", "scan.TIF", "sub" }));
    // Sorted because the order in which the filter is asked is not under test.
    std::sort(sFilteredTypes.begin(), sFilteredTypes.end());
    // The type list is applied before the object filter, so a.txt, c.liff, notes.txt and readme do
    // not appear here. An untyped file shows type 0 and not the type its extension stands for. A
    // file asked about twice would also fail the comparison.
    EXPECT_EQ(sFilteredTypes,
        (std::vector<std::pair<std::string, OSType>> {
            { "b.tif", 'TIFF' }, { "plate.pict", 0 }, { "scan.TIF", 0 }, { "xray.tif", 0 } }));
    NavDisposeReply(&reply);
    NavDialogDispose(dialog);

    // The typed name of an untyped file the list shows is taken.
    NavDialogRef again = nullptr;
    ASSERT_EQ(NavCreateGetFileDialog(&options, reinterpret_cast<NavTypeListHandle>(types), nullptr, nullptr,
                  nullptr, nullptr, &again),
        noErr);
    toolbox::PostText("scan.TIF\r");
    EXPECT_EQ(Run(again, reply), noErr);
    EXPECT_EQ(PathOf(reply.selection, 1), folder + "/scan.TIF");
    NavDisposeReply(&reply);
    NavDialogDispose(again);
    DisposeHandle(types);

    // The catalog keeps answering the stored type: none.
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((folder + "/scan.TIF").c_str()), &ref, nullptr), noErr);
    FSCatalogInfo info {};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    FileInfo finder {};
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    // Matching by extension must not write a type into the file, so the stored value is still 0
    // after two choosers have shown it.
    EXPECT_EQ(finder.fileType, 0u);
}

TEST_F(NavigationTest, SaveChooserGivesFolderAndName)
{
    std::string existing = MakeFile(folder, "old.txt", 'TEXT');
    struct Case {
        const char* what;
        std::function<void()> answer;
        // Added to the default options for this case; 0 leaves them as they are.
        NavDialogOptionFlags extraFlags;
        OSStatus result;
        // Null for the cancelled cases, which skips the checks of folder, name and replacing.
        const char* name;
        bool replacing;
    };
    const Case cases[] = {
        { "a new name replaces the proposed one", [] { toolbox::PostText("result.txt\r"); }, 0, noErr, "result.txt",
            false },
        { "an existing file, replacing confirmed",
            [] {
                toolbox::PostText("old.txt\r");
                // The first Return, typed with the name, brings up the question about replacing;
                // this second one confirms it.
                toolbox::PostKey(kVKReturn);
            },
            0, noErr, "old.txt", true },
        { "an existing file, replacing refused, then cancelled",
            [] {
                toolbox::PostText("old.txt\r");
                toolbox::PostKey(kVKEscape);
                // The first Escape refuses the replacement and returns to the chooser, and this
                // one cancels the chooser.
                toolbox::PostKey(kVKEscape);
            },
            0, userCanceledErr, nullptr, false },
        { "an existing file without confirmation", [] { toolbox::PostText("old.txt\r"); }, kNavDontConfirmReplacement,
            noErr, "old.txt", true },
        { "a name in a folder that does not exist is refused",
            [] {
                toolbox::PostText("missing/x.txt\r");
                // The refused name leaves the chooser open, so Command-period is needed to end it.
                toolbox::PostKey(kVKPeriod, cmdKey);
            },
            0, userCanceledErr, nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toolbox::SetNavDefaultLocation(folder);
        // A copy, so the flags of one case do not reach the next and the constant name is not
        // released by TearDown.
        NavDialogCreationOptions save = options;
        save.optionFlags |= c.extraFlags;
        save.saveFileName = CFSTR("Untitled");
        NavDialogRef dialog = nullptr;
        ASSERT_EQ(NavCreatePutFileDialog(&save, 'TEXT', 'QVX!', nullptr, nullptr, &dialog), noErr);
        c.answer();
        NavReplyRecord reply {};
        EXPECT_EQ(Run(dialog, reply), c.result);
        EXPECT_EQ(reply.validRecord, c.result == noErr);
        if (c.name) {
            // A save reply selects the folder; the file's name travels separately in saveFileName.
            EXPECT_EQ(PathOf(reply.selection, 1), folder);
            EXPECT_EQ(Text(reply.saveFileName), c.name);
            EXPECT_EQ(bool(reply.replacing), c.replacing);
        }
        NavDisposeReply(&reply);
        NavDialogDispose(dialog);
        toolbox::ResetEvents();
    }
    // Confirming a replacement merely sets the flag in the reply. The chooser leaves the old file
    // in place, and dealing with it is up to the client.
    EXPECT_TRUE(std::filesystem::exists(existing));
}

TEST_F(NavigationTest, OlderPutFileStartsInTheGivenFolder)
{
    std::string documents = folder + "/documents";
    std::filesystem::create_directory(documents);
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(documents.c_str()), &ref, nullptr), noErr);
    // The descriptor names a folder other than the default location, so a reply that selects
    // "documents" proves the argument was used.
    AEDesc location {};
    ASSERT_EQ(AECreateDesc(typeFSRef, &ref, sizeof ref, &location), noErr);
    NavDialogOptions old {};
    NavGetDefaultDialogOptions(&old);
    toolbox::PostText("notes.txt\r");
    NavReplyRecord reply {};
    EXPECT_EQ(NavPutFile(&location, &reply, &old, nullptr, 'TEXT', 'QVX!', nullptr), noErr);
    EXPECT_EQ(PathOf(reply.selection, 1), documents);
    EXPECT_EQ(Text(reply.saveFileName), "notes.txt");
    // Completing the save takes the reply, so it has to come before the reply is disposed.
    EXPECT_EQ(NavCompleteSave(&reply, kNavTranslateInPlace), noErr);
    NavDisposeReply(&reply);
    AEDisposeDesc(&location);
}

TEST_F(NavigationTest, CancelGivesUserCanceledErr)
{
    const std::pair<UInt16, UInt16> keys[] = { { kVKEscape, 0 }, { kVKPeriod, cmdKey } };
    for (auto [key, modifiers] : keys) {
        // A new record for each key, so the last message and the last action belong to this
        // dialog.
        Seen seen;
        NavDialogRef dialog = nullptr;
        ASSERT_EQ(NavCreateChooseFolderDialog(&options, RecordEvent, nullptr, &seen, &dialog), noErr);
        toolbox::PostKey(key, modifiers);
        NavReplyRecord reply {};
        EXPECT_EQ(Run(dialog, reply), userCanceledErr);
        EXPECT_FALSE(reply.validRecord);
        EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionCancel);
        EXPECT_EQ(seen.lastAction, kNavUserActionCancel);
        // A cancelled dialog still sends the terminate message, and sends it last, so a client can
        // clean up there.
        EXPECT_EQ(seen.messages.back(), kNavCBTerminate);
        NavDisposeReply(&reply);
        NavDialogDispose(dialog);
    }
    // The older call answers the cancel itself.
    NavDialogOptions old {};
    NavGetDefaultDialogOptions(&old);
    NavReplyRecord reply {};
    toolbox::PostKey(kVKEscape);
    // This one call creates, runs and closes the dialog, so there is just a reply to dispose.
    EXPECT_EQ(NavGetFile(nullptr, &reply, &old, nullptr, nullptr, nullptr, nullptr, nullptr), userCanceledErr);
    NavDisposeReply(&reply);
}

TEST_F(NavigationTest, ShiftClicksPickSeveralFiles)
{
    std::string first = MakeFile(folder, "a.tif", 'TIFF');
    std::string second = MakeFile(folder, "b.tif", 'TIFF');
    std::filesystem::create_directory(folder + "/c");
    options.optionFlags |= kNavAllowMultipleFiles;
    NavDialogRef dialog = nullptr;
    ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
    toolbox::PostClick(toolbox::NavChooserRowPoint(0));
    toolbox::PostClick(toolbox::NavChooserRowPoint(1), shiftKey);
    // The rows are a.tif, b.tif and the folder c, so this click adds the folder to the two files.
    toolbox::PostClick(toolbox::NavChooserRowPoint(2), shiftKey);
    toolbox::PostKey(kVKReturn);
    NavReplyRecord reply {};
    EXPECT_EQ(Run(dialog, reply), noErr);
    long count = 0;
    AECountItems(&reply.selection, &count);
    ASSERT_EQ(count, 2) << "the folder picked with the files is left out";
    EXPECT_EQ(PathOf(reply.selection, 1), first);
    EXPECT_EQ(PathOf(reply.selection, 2), second);
    NavDisposeReply(&reply);
    NavDialogDispose(dialog);
}

TEST_F(NavigationTest, ArrowsScrollTheListPastItsRows)
{
    std::vector<std::string> files;
    // The leading zero makes the order of names match the order of numbers, f00 to f13, so an
    // index into files is also the position in the list.
    for (int i = 0; i < 14; ++i)
        files.push_back(MakeFile(folder, "f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tif", 'TIFF'));
    // The values are the arrow presses, the visible row to click afterwards (-1 for no click) and
    // the index of the file expected. After 14 presses the last file, 13, is picked and the list
    // has scrolled by 14 - 12 = 2, so a click on visible row 0 picks file 2.
    for (const auto& [presses, clickRow, chosen] : { std::tuple { 14, -1, 13 }, std::tuple { 14, 0, 2 } }) {
        NavDialogRef dialog = nullptr;
        ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
        // The list shows 12 rows: stepping to the last item scrolls it by two.
        for (int i = 0; i < presses; ++i)
            toolbox::PostKey(kDownArrowKey);
        if (clickRow >= 0)
            toolbox::PostClick(toolbox::NavChooserRowPoint(size_t(clickRow)));
        toolbox::PostKey(kVKReturn);
        NavReplyRecord reply {};
        EXPECT_EQ(Run(dialog, reply), noErr);
        EXPECT_EQ(PathOf(reply.selection, 1), files[size_t(chosen)]);
        NavDisposeReply(&reply);
        NavDialogDispose(dialog);
    }
}

TEST_F(NavigationTest, FolderChooserTakesTheFolderShown)
{
    std::filesystem::create_directory(folder + "/images");
    NavDialogRef dialog = nullptr;
    ASSERT_EQ(NavCreateChooseFolderDialog(&options, nullptr, nullptr, nullptr, &dialog), noErr);
    toolbox::PostDoubleClick(toolbox::NavChooserRowPoint(0));
    // The double-click has opened "images", which is empty. With nothing picked in it, Return
    // takes the folder being shown.
    toolbox::PostKey(kVKReturn);
    NavReplyRecord reply {};
    EXPECT_EQ(Run(dialog, reply), noErr);
    EXPECT_EQ(PathOf(reply.selection, 1), folder + "/images");
    NavDisposeReply(&reply);
    NavDialogDispose(dialog);
}

TEST_F(NavigationTest, AskSaveChangesThreeAnswers)
{
    struct Case {
        const char* what;
        std::function<void()> answer;
        NavAskSaveChangesResult result;
    };
    const Case cases[] = {
        { "Return saves", [] { toolbox::PostKey(kVKReturn); }, kNavAskSaveChangesSave },
        { "Escape cancels", [] { toolbox::PostKey(kVKEscape); }, kNavAskSaveChangesCancel },
        { "Cmd-D does not save", [] { toolbox::PostKey(kDKey, cmdKey); }, kNavAskSaveChangesDontSave },
        { "the Don't Save button",
            [] {
                // A Point gives the vertical value first. With the content at (80, 60), this is 80
                // down and 40 across inside it, at 140 down and 120 across on the screen.
                toolbox::PostClick(Point { SInt16(60 + 80), SInt16(80 + 40) });
            },
            kNavAskSaveChangesDontSave },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavDialogOptions old {};
        NavGetDefaultDialogOptions(&old);
        // A Pascal string: the length byte 5, then five letters, 6 bytes in all. The literal is
        // split because "\x05Cells" would read the C and the e as further hex digits of the
        // escape.
        std::memcpy(old.savedFileName,
            "\x05"
            "Cells",
            6);
        c.answer();
        NavAskSaveChangesResult result = 0;
        // The call answers noErr for a cancel as well; the user's choice is found in result.
        EXPECT_EQ(NavAskSaveChanges(&old, kNavSaveChangesClosingDocument, &result, nullptr, nullptr), noErr);
        EXPECT_EQ(result, c.result);
        toolbox::ResetEvents();
    }
}

TEST_F(NavigationTest, FormatPopUpReportsTheChosenEntry)
{
    const void* formats[] = { CFSTR("All Readable Documents"), CFSTR("TIFF"), CFSTR("PICT") };
    options.popupExtension = CFArrayCreate(kCFAllocatorDefault, formats, 3, &kCFTypeArrayCallBacks);
    Seen seen;
    NavDialogRef dialog = nullptr;
    ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, RecordEvent, nullptr, nullptr, &seen, &dialog), noErr);
    // The array is released before the dialog runs, so the dialog has to hold a reference of its
    // own.
    CFRelease(options.popupExtension);
    options.popupExtension = nullptr;
    // The pop-up lies at (240, 8) in the content at (80, 60); entry 1 pops up over it, entry 3 two rows lower.
    constexpr short kItemHeight = 18;
    // The press is 10 below the top of the pop-up, at 78. The release is at 60 + 8 + 1 + 36 + 9 =
    // 114: past the one-pixel frame and two rows of 18, in the middle of the third entry.
    toolbox::PostDrag(
        { Point { 60 + 18, 80 + 300 }, Point { SInt16(60 + 8 + 1 + 2 * kItemHeight + kItemHeight / 2), 80 + 300 } });
    toolbox::PostKey(kVKEscape);
    NavReplyRecord reply {};
    Run(dialog, reply);
    // The third entry reports 2 because the choice is given as an index into the array, counted
    // from 0.
    EXPECT_EQ(seen.popupChoices, std::vector<OSType> { 2 });
    NavDisposeReply(&reply);
    NavDialogDispose(dialog);
}

TEST_F(NavigationTest, CustomAreaItemsReportTheirHits)
{
    // One button at (10, 10) in the custom area.
    const UInt8 ditl[] = { 0, 0, 0, 0, 0, 0, 0, 10, 0, 10, 0, 30, 0, 90, 4, 7, 'O', 'p', 't', 'i', 'o', 'n', 's', 0 };
    Seen seen;
    // RecordEvent adds these items when it gets kNavCBStart, so the handle must be filled before
    // the run.
    seen.customItems = NewHandle(sizeof ditl);
    std::memcpy(*seen.customItems, ditl, sizeof ditl);
    NavDialogRef dialog = nullptr;
    ASSERT_EQ(NavCreatePutFileDialog(&options, 'TEXT', 'QVX!', RecordEvent, &seen, &dialog), noErr);
    // The custom area starts under the list, 12 from the left; the content at (80, 60).
    toolbox::PostClick(Point { SInt16(60 + 290 + 20), SInt16(80 + 12 + 50) });
    toolbox::PostKey(kVKEscape);
    NavReplyRecord reply {};
    Run(dialog, reply);
    EXPECT_EQ(seen.firstCustom, 5);
    // The hit is numbered after the dialog's own items: 5 plus 1 for the first custom item gives
    // 6.
    EXPECT_EQ(seen.customHits, std::vector<SInt16> { 6 });
    EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), kNavCBCustomize), 2);
    NavDisposeReply(&reply);
    NavDialogDispose(dialog);
    DisposeHandle(seen.customItems);
}


TEST_F(NavigationTest, FolderPopUpGoesUpToAFolderThatHoldsTheList)
{
    std::string inner = folder + "/sub/deeper";
    // Makes "sub" and "deeper" together; create_directory would fail while "sub" is missing.
    std::filesystem::create_directories(inner);
    MakeFile(folder + "/sub", "c.pict", 'PICT');
    toolbox::SetNavDefaultLocation(inner);
    NavDialogRef dialog = nullptr;
    ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
    // The folder pop-up lies at (12, 60) in the content at (80, 60); entry 1 (the folder shown) pops up over it,
    // entry 2 (the folder that holds it) one row lower.
    constexpr short kItemHeight = 18;
    // The press is 10 below the pop-up's top, at 130. The release is at 60 + 60 + 1 + 18 + 9 =
    // 148, the middle of the second entry, which is "sub".
    toolbox::PostDrag(
        { Point { 60 + 70, 80 + 100 }, Point { SInt16(60 + 60 + 1 + kItemHeight + kItemHeight / 2), 80 + 100 } });
    toolbox::PostKey(kVKEscape);
    NavReplyRecord reply {};
    Run(dialog, reply);
    // The list is still readable after the cancel, until the dialog is disposed. It now shows what
    // "sub" holds, where "deeper" itself is empty.
    EXPECT_EQ(toolbox::NavDialogListedNames(dialog), (std::vector<std::string> { "c.pict", "deeper" }));
    NavDisposeReply(&reply);
    NavDialogDispose(dialog);
}

} // namespace
