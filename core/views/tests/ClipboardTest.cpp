/*
 * Drives the clipboard director against the system scrap, its window and its Apple events. Data
 * goes in either through the clipboard's own PutData or straight onto the scrap, as another
 * program would do it, and is read back by the other way round so that the two views must agree.
 * The window builds a picture or text view from the scrap when it is shown, and renews it on idle
 * time, on a put and on resuming. The scrap, windows, event queue, Apple event handlers and memory
 * budget are shared by the whole process, so the fixture resets them around each test. The second
 * fixture adds an event and a reply for the scripting tests.
 */
#include "app/CDoranthClipboard.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/appleevents/AEObjects.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Scrap.h"
#include "toolbox/ui/Windows.h"
#include "views/CAppleEvent.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"
#include "views/CDesktop.h"
#include "views/CEditText.h"
#include "views/CPicture.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

const OSType kText = FOUR_CHAR_CODE("TEXT");
const OSType kStyle = FOUR_CHAR_CODE("styl");
const OSType kPicture = FOUR_CHAR_CODE("PICT");
const OSType kRegion = FOUR_CHAR_CODE("CRGN");

// Answers a new handle that the caller must dispose. Empty input gives a handle of size 0, with
// nothing copied.
Handle HandleOf(const std::string& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::string BytesOf(Handle h)
{
    return std::string(*h, size_t(GetHandleSize(h)));
}

std::string BytesOf(const AEDesc* desc)
{
    std::string bytes(size_t(AEGetDescDataSize(desc)), '\0');
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that answers a string.
    EXPECT_EQ(AEGetDescData(desc, bytes.data(), Size(bytes.size())), noErr);
    return bytes;
}

// A picture of a black width × height rectangle.
std::string BlackPicture(short width, short height)
{
    // Rect lists top, left, bottom, right, so the height comes before the width.
    Rect frame = { 0, 0, height, width };
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    // From here to ClosePicture the drawing calls are recorded into the picture. The resolutions
    // are fixed-point numbers with 16 bits of fraction: 0x00480000 is 0x48, or 72, dots per inch.
    OpenCPicParams params { frame, 0x00480000, 0x00480000, -2, 0, 0 };
    PicHandle picture = OpenCPicture(&params);
    ForeColor(blackColor);
    PaintRect(&frame);
    ClosePicture();
    // The earlier port is put back before the world is disposed; otherwise the current port would
    // be one that no longer exists.
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    // The bytes are copied out before KillPicture releases the handle they lie in.
    std::string bytes = BytesOf(reinterpret_cast<Handle>(picture));
    KillPicture(picture);
    return bytes;
}

// What another program does to the scrap: a new scrap with one flavour.
void OtherProgramPuts(OSType type, const std::string& bytes)
{
    // Clearing starts a new scrap, so the reference has to be fetched afterwards; one taken
    // earlier would stand for the old scrap.
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ScrapRef scrap;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, type, kScrapFlavorMaskNone, Size(bytes.size()), bytes.data()), noErr);
}

// Runs the action and answers the error the failure left in gLastError, or 0 when it ended
// normally. Only CException is caught, so any other exception still ends the test.
long FailureCode(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CException&) {
        return gLastError;
    }
    return 0;
}

// Owns one descriptor and disposes it at the end of its scope. It starts as a null descriptor, so
// one that was never filled can be disposed too. Pass the address of desc on and do not copy the
// struct, since both copies would dispose the same data.
struct Desc {
    AEDesc desc = { typeNull, nullptr };
    ~Desc() { AEDisposeDesc(&desc); }
};

class ClipboardTest : public ::testing::Test {
protected:
    // Compiles the clipboard's resources once for a whole suite, as the windows need them in each
    // test. ClipboardEventTest inherits this function and is a suite of its own, so the file is
    // opened again for it.
    static void SetUpTestSuite()
    {
        std::ifstream in(quorvex_test::TestDataPath("../../resources/Clipboard.r"));
        std::stringstream source;
        source << in.rdbuf();
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("clipboard"), "clipboard", source.str());
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        // Makes the compiled file the current one, where resource lookups begin.
        UseResFile(resources);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::ResetAppleEventManager();
        ASSERT_EQ(ClearCurrentScrap(), noErr);
        // The desktop takes the application as its argument, so the application has to exist
        // first.
        application = std::make_unique<CApplication>(0, 20'000, 8'000, 4'000);
        gDesktop = new CDesktop(application.get());
    }
    void TearDown() override
    {
        // A budget of 0 lifts the limit. It comes first so that a test that ended early, with
        // memory still short, does not disturb the cleaning up.
        toolbox::SetMemoryBudget(0);
        toolbox::ResetAppleEventManager();
        // The application deletes the clipboard, one of its directors.
        application.reset();
        EXPECT_EQ(gClipboard, nullptr);
        // The desktop goes only after the application, because the clipboard's window is taken
        // down together with the application's directors.
        delete gDesktop;
        gDesktop = nullptr;
        gInBackground = false;
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }

    CClipboard* MakeClipboard()
    {
        application->MakeClipboard();
        return gClipboard;
    }
    // Puts the derived clipboard in the place MakeClipboard would fill. The global is set by hand
    // here, and the application still deletes the object.
    CDoranthClipboard* MakeDoranthClipboard()
    {
        auto* clipboard = new CDoranthClipboard(true);
        gClipboard = clipboard;
        return clipboard;
    }

    static std::string Flavor(OSType type)
    {
        ScrapRef scrap;
        EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
        Size size = 0;
        if (GetScrapFlavorSize(scrap, type, &size) != noErr)
            return "<none>";
        std::string bytes(size_t(size), '\0');
        EXPECT_EQ(GetScrapFlavorData(scrap, type, &size, bytes.data()), noErr);
        return bytes;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CApplication> application;
};

// ---- Putting and taking data ---------------------------------------------------------------------------------

TEST_F(ClipboardTest, EveryFlavourRoundTripsThroughTheScrap)
{
    CClipboard* clipboard = MakeClipboard();
    const struct {
        OSType type;
        std::string bytes;
    } cases[] = {
        { kText, "Hello, scrap" },
        { kStyle, std::string("\0\1\0\0\0\0\0\x0c\0\x0a\0\x16\0\0\0\x0a\0\0\0\0\0\0", 22) },
        { kPicture, BlackPicture(30, 20) },
        // A flavour the clipboard does not know: the selection's region.
        { kRegion, std::string("\0\x0a\0\0\0\0\0\x04\0\x04", 10) },
    };
    clipboard->EmptyScrap();
    for (const auto& c : cases) {
        Handle data = HandleOf(c.bytes);
        clipboard->PutData(c.type, data);
        // The handle goes away at once, yet the bytes are read back further down, so PutData has
        // to keep its own copy.
        DisposeHandle(data);
    }
    EXPECT_TRUE(clipboard->IsPrivateChanged());
    for (const auto& c : cases) {
        EXPECT_EQ(clipboard->DataSize(c.type), long(c.bytes.size()));
        Handle data = nullptr;
        ASSERT_TRUE(clipboard->GetData(c.type, &data));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(BytesOf(data), c.bytes);
        // GetData hands out a handle of its own for each call, and the caller disposes it.
        DisposeHandle(data);
    }
    // Panes see the same scrap as every other program.
    EXPECT_EQ(Flavor(kText), "Hello, scrap");
}

TEST_F(ClipboardTest, MissingAndEmptyFlavoursGiveNoData)
{
    CClipboard* clipboard = MakeClipboard();
    // A flavour of 0 bytes is treated like one that is missing: false, a null handle and a size of
    // 0.
    Handle empty = NewHandle(0);
    clipboard->PutData(kRegion, empty);
    DisposeHandle(empty);
    for (OSType type : { kText, kRegion }) {
        // Starts as a value that is not null, so the check below proves that GetData itself sets
        // the handle to null.
        Handle data = reinterpret_cast<Handle>(1);
        EXPECT_FALSE(clipboard->GetData(type, &data));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(clipboard->DataSize(type), 0);
    }
    // Asked for a flavour that is not there, the copy itself fails.
    Handle data = NewHandle(4);
    EXPECT_EQ(FailureCode([&] { clipboard->GetGlobalScrap(kText, data); }), scrapFlavorNotFoundErr);
    DisposeHandle(data);
}

TEST_F(ClipboardTest, FailuresOfPuttingAndTaking)
{
    CClipboard* clipboard = MakeClipboard();
    Handle text = HandleOf("once");
    clipboard->PutData(kText, text);
    // Locked on purpose, so that the failing put has a state to give back.
    HLock(text);
    // The scrap takes each flavour once. Without EmptyScrap in between, the second put fails.
    EXPECT_EQ(FailureCode([&] { clipboard->PutData(kText, text); }), duplicateScrapFlavorErr);
    EXPECT_TRUE(HGetState(text) & kHandleLockedMask) << "the handle's lock is given back as it was";
    HUnlock(text);
    DisposeHandle(text);

    EXPECT_EQ(FailureCode([&] { clipboard->PutGlobalScrap(kText, nullptr); }), 1037);
    EXPECT_EQ(FailureCode([&] { clipboard->GetGlobalScrap(kText, nullptr); }), 1037);

    // With no memory for the copy, taking fails rather than answering with an unfilled handle.
    // More than the application's memory reserve can make up for.
    OtherProgramPuts(kPicture, std::string(100'000, 'p'));
    // Made before memory runs short, because its growing, and not its making, is what should fail
    // below.
    Handle small = NewHandle(0);
    // Leaves 1024 bytes above what is in use now, far too little for a copy of 100,000.
    toolbox::SetMemoryBudget(toolbox::MemoryInUse() + 1024);
    Handle data = nullptr;
    EXPECT_EQ(FailureCode([&] { clipboard->GetData(kPicture, &data); }), memFullErr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(FailureCode([&] { clipboard->GetGlobalScrap(kPicture, small); }), memFullErr);
    toolbox::SetMemoryBudget(0);
    DisposeHandle(small);
}

TEST_F(ClipboardTest, StatusTellsWhetherSomeoneElseChangedTheScrap)
{
    CClipboard* clipboard = MakeClipboard();
    Handle text = HandleOf("mine");
    clipboard->PutData(kText, text);
    DisposeHandle(text);
    // A put of our own is remembered, so it does not count as a change by someone else.
    EXPECT_EQ(clipboard->Status(), CClipboard::kScrapUnchanged);
    OtherProgramPuts(kText, "theirs");
    // Asking for the status does not take note of the new scrap; DataSize below does. The order of
    // these three checks is therefore part of the test.
    EXPECT_EQ(clipboard->Status(), CClipboard::kScrapChanged);
    EXPECT_EQ(clipboard->DataSize(kText), 6);
    EXPECT_EQ(clipboard->Status(), CClipboard::kScrapUnchanged) << "reading remembers the scrap";
}

// ---- The window ----------------------------------------------------------------------------------------------

TEST_F(ClipboardTest, TheApplicationMakesAHiddenClipboardAndCommand22ShowsIt)
{
    CClipboard* clipboard = MakeClipboard();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(clipboard->GetSupervisor(), application.get());
    ASSERT_NE(clipboard->GetWindow(), nullptr);
    EXPECT_FALSE(IsWindowVisible(clipboard->GetWindow()->GetMacWindow()));
    EXPECT_FALSE(clipboard->IsShown());

    OtherProgramPuts(kText, "shown");
    application->DoCommand(CApplication::kToggleClipboardCommand);
    EXPECT_TRUE(clipboard->IsShown());
    EXPECT_TRUE(IsWindowVisible(clipboard->GetWindow()->GetMacWindow()));
    EXPECT_EQ(gDesktop->GetTopWindow(), clipboard->GetWindow());
    // The class of the view tells which flavour was chosen: CEditText for text, CPicture for a
    // picture, and null when there is neither.
    auto* text = dynamic_cast<CEditText*>(clipboard->GetClipView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(BytesOf(text->GetTextHandle()), "shown");
}

TEST_F(ClipboardTest, TheWindowShowsThePictureBeforeTheText)
{
    CClipboard* clipboard = MakeClipboard();
    std::string picture = BlackPicture(30, 20);
    clipboard->EmptyScrap();
    // The text is put first, so the picture wins by its kind and not by being the first on the
    // scrap.
    for (const auto& [type, bytes] : { std::pair { kText, std::string("words") }, std::pair { kPicture, picture } }) {
        Handle data = HandleOf(bytes);
        clipboard->PutData(type, data);
        DisposeHandle(data);
    }
    clipboard->Toggle();
    auto* view = dynamic_cast<CPicture*>(clipboard->GetClipView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(BytesOf(reinterpret_cast<Handle>(view->GetMacPicture())), picture);
    EXPECT_EQ(clipboard->GetScrollPane()->GetPanorama(), view);
    // The picture fills the scroll pane's interior: its frame inset by 1. Both in window coordinates.
    LongRect paneFrame, viewFrame;
    Rect pane, shown;
    clipboard->GetScrollPane()->GetFrame(&paneFrame);
    clipboard->GetScrollPane()->FrameToWindR(&paneFrame, &pane);
    view->GetFrame(&viewFrame);
    view->FrameToWindR(&viewFrame, &shown);
    EXPECT_EQ(pane.right - pane.left, 400);
    EXPECT_EQ(pane.bottom - pane.top, 200);
    // Turns the frame of 400 by 200 into the interior of 398 by 198 that the picture has to fill.
    InsetRect(&pane, 1, 1);
    EXPECT_TRUE(EqualRect(&shown, &pane));
}

TEST_F(ClipboardTest, TextIsShownReadOnlyInsetAndInTheApplicationsFont)
{
    CDoranthClipboard* clipboard = MakeDoranthClipboard();
    OtherProgramPuts(kText, "plain words");
    clipboard->Toggle();
    auto* text = dynamic_cast<CEditText*>(clipboard->GetClipView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(BytesOf(text->GetTextHandle()), "plain words");
    Boolean editable, selectable, styleable;
    text->GetSpecification(&editable, &selectable, &styleable);
    EXPECT_FALSE(editable);
    EXPECT_FALSE(selectable);
    EXPECT_FALSE(styleable);
    short mode = doFont | doSize;
    TextStyle style {};
    text->GetTextStyle(&mode, &style);
    EXPECT_EQ(style.tsFont, 22);
    EXPECT_EQ(style.tsSize, 10);
    // Both in window coordinates.
    LongRect paneFrame, textFrame;
    Rect pane, inset;
    clipboard->GetScrollPane()->GetFrame(&paneFrame);
    clipboard->GetScrollPane()->FrameToWindR(&paneFrame, &pane);
    text->GetFrame(&textFrame);
    text->FrameToWindR(&textFrame, &inset);
    // The scroll pane's interior (its frame inset by 1), inset by 2; a text pane shows whole lines only, so its
    // bottom is cut to the last whole line.
    InsetRect(&pane, 3, 3);
    EXPECT_EQ(inset.left, pane.left);
    EXPECT_EQ(inset.top, pane.top);
    EXPECT_EQ(inset.right, pane.right);
    EXPECT_LE(inset.bottom, pane.bottom);
    EXPECT_GT(inset.bottom, pane.bottom - text->Get1Height(1));
}

TEST_F(ClipboardTest, WithNeitherPictureNorTextTheWindowIsEmpty)
{
    CClipboard* clipboard = MakeClipboard();
    // Style data alone gives nothing to show. The window still opens, but with neither a view nor
    // a panorama in its scroll pane.
    OtherProgramPuts(kStyle, std::string(22, '\0'));
    clipboard->Toggle();
    EXPECT_TRUE(clipboard->IsShown());
    EXPECT_EQ(clipboard->GetClipView(), nullptr);
    EXPECT_EQ(clipboard->GetScrollPane()->GetPanorama(), nullptr);
}

TEST_F(ClipboardTest, ClosingHidesTheWindowAndToggleBringsItBackWithFreshContents)
{
    CClipboard* clipboard = MakeClipboard();
    OtherProgramPuts(kText, "before");
    clipboard->Toggle();
    clipboard->GetWindow()->UserClose();
    EXPECT_EQ(gClipboard, clipboard) << "closing never deletes the clipboard";
    EXPECT_FALSE(clipboard->IsShown());
    EXPECT_FALSE(IsWindowVisible(clipboard->GetWindow()->GetMacWindow()));
    // The window is already hidden here. Closing again for quitting must agree at once, or the
    // application could not quit.
    EXPECT_TRUE(clipboard->Close(true));
    EXPECT_TRUE(application->Quit()) << "a hidden clipboard does not hold up quitting";

    OtherProgramPuts(kText, "after");
    // The view is built anew from the scrap on each showing, so the text from before the close
    // must not come back.
    clipboard->Toggle();
    auto* text = dynamic_cast<CEditText*>(clipboard->GetClipView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(BytesOf(text->GetTextHandle()), "after");
}

TEST_F(ClipboardTest, TheShownWindowFollowsTheScrapWhileIdleAndPutsFromPanes)
{
    CDoranthClipboard* clipboard = MakeDoranthClipboard();
    clipboard->Toggle();
    EXPECT_EQ(clipboard->GetClipView(), nullptr);

    OtherProgramPuts(kText, "from elsewhere");
    SInt32 sleep = 600;
    // Idle time is where a shown window notices that another program has changed the scrap.
    clipboard->Dawdle(&sleep);
    auto* text = dynamic_cast<CEditText*>(clipboard->GetClipView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(BytesOf(text->GetTextHandle()), "from elsewhere");

    clipboard->EmptyScrap();
    Handle picture = HandleOf(BlackPicture(8, 8));
    // A put through the clipboard renews the window by itself, with no idle time in between. The
    // text view found above is replaced, so its pointer must not be used after this.
    clipboard->PutData(kPicture, picture);
    DisposeHandle(picture);
    EXPECT_NE(dynamic_cast<CPicture*>(clipboard->GetClipView()), nullptr);

    // Showing a window that is already shown must keep the picture.
    clipboard->DoShowClipboard();
    EXPECT_NE(dynamic_cast<CPicture*>(clipboard->GetClipView()), nullptr);
}

TEST_F(ClipboardTest, AfterASuspensionTheWindowShowsWhatOthersPutMeanwhile)
{
    CClipboard* clipboard = MakeClipboard();
    OtherProgramPuts(kText, "before");
    clipboard->Toggle();
    EventRecord event;
    // Opening the window only queues activate events, and no event loop runs here to deliver them.
    // The loop takes them out and passes each on: the message holds the window, and activeFlag
    // tells activating from deactivating.
    while (GetNextEvent(activMask, &event)) {
        if (CWindow* window = GetTCLWindowFromMacWindow(reinterpret_cast<WindowRef>(event.message)))
            (event.modifiers & activeFlag) ? window->Activate() : window->Deactivate();
    }
    ASSERT_TRUE(clipboard->IsActive());

    application->Suspend();
    EXPECT_TRUE(clipboard->IsActive()) << "the director stays marked active while the application is away";
    // Put while the application is away. Resume has to notice it without help from a Dawdle call.
    OtherProgramPuts(kText, "meanwhile");
    application->Resume();
    auto* text = dynamic_cast<CEditText*>(clipboard->GetClipView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(BytesOf(text->GetTextHandle()), "meanwhile");
    EXPECT_EQ(gGopher, clipboard);
}

// The clip view reaches the screen in the window's update, and the window is out of sight while the application
// is in the background.
TEST_F(ClipboardTest, TheClipViewIsDrawnAndTheWindowHidesInTheBackground)
{
    CClipboard* clipboard = MakeClipboard();
    OtherProgramPuts(kPicture, BlackPicture(30, 20));
    clipboard->Toggle();
    CWindow* window = clipboard->GetWindow();
    window->Update();
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    // The picture covers 30 by 20 pixels from the top left of the content, so (10, 10) falls on
    // its black. The point (200, 100) lies well outside it and must have stayed white.
    EXPECT_EQ(toolbox::ScreenPixel(short(content.left + 10), short(content.top + 10)), 0u) << "the picture";
    EXPECT_EQ(toolbox::ScreenPixel(short(content.left + 200), short(content.top + 100)), 0xFFFFFFu);

    application->Suspend();
    EXPECT_FALSE(IsWindowVisible(window->GetMacWindow()));
    // Hiding for the background does not change what the clipboard reports. The window still
    // counts as shown, and resuming brings it back.
    EXPECT_TRUE(clipboard->IsShown());
    application->Resume();
    EXPECT_TRUE(IsWindowVisible(window->GetMacWindow()));
}

TEST_F(ClipboardTest, ClipInfoGivesThePicturesSize)
{
    CDoranthClipboard* clipboard = MakeDoranthClipboard();
    // Starting at -1 shows whether a call touched the sizes. Text is present and answers noErr,
    // but has no size, so both stay as they were.
    short width = -1, height = -1;
    EXPECT_EQ(clipboard->GetClipInfo(kPicture, &width, &height), CDoranthClipboard::kNoClipDataErr);
    OtherProgramPuts(kText, "text");
    EXPECT_EQ(clipboard->GetClipInfo(kText, &width, &height), noErr);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    OtherProgramPuts(kPicture, BlackPicture(30, 20));
    EXPECT_EQ(clipboard->GetClipInfo(kPicture, &width, &height), noErr);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 20);
}

// ---- Apple events --------------------------------------------------------------------------------------------

class ClipboardEventTest : public ClipboardTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because MakeClipboard needs the application it creates.
        ClipboardTest::SetUp();
        clipboard = MakeClipboard();
    }

    // A get-data event, with rtyp when given (marked optional, as senders do).
    void MakeGetData(const AEDesc* requested)
    {
        ASSERT_EQ(AECreateAppleEvent(
                      kAECoreSuite, kAEGetData, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event.desc),
            noErr);
        if (!requested)
            return;
        ASSERT_EQ(AEPutParamDesc(&event.desc, keyAERequestedType, requested), noErr);
        MarkOptional(&event.desc, keyAERequestedType);
    }

    // Tells the receiver that it may leave the parameter unread. The attribute is a list of
    // keywords, even for a single one. Without the mark, a handler that skips the parameter can be
    // refused with errAEParamMissed.
    static void MarkOptional(AppleEvent* event, AEKeyword key)
    {
        Desc optional;
        ASSERT_EQ(AECreateList(nullptr, 0, false, &optional.desc), noErr);
        ASSERT_EQ(AEPutPtr(&optional.desc, 0, typeKeyword, &key, sizeof key), noErr);
        ASSERT_EQ(AEPutAttributeDesc(event, keyOptionalKeywordAttr, &optional.desc), noErr);
    }

    // Runs the get-data event; the error it failed with, or 0.
    long GetData(AEDesc* result)
    {
        return FailureCode([&] {
            CAppleEvent wrapped(&event.desc, &reply.desc, 0);
            clipboard->DoAppleEvent(&wrapped, result);
        });
    }

    static void TypeList(std::initializer_list<DescType> types, AEDesc* list)
    {
        ASSERT_EQ(AECreateList(nullptr, 0, false, list), noErr);
        // Index 0 appends, so the list keeps the order of the types given.
        for (DescType type : types)
            ASSERT_EQ(AEPutPtr(list, 0, typeType, &type, sizeof type), noErr);
    }

    static std::string ItemBytes(const AEDesc* list, long index, DescType* type)
    {
        Desc item;
        AEKeyword keyword;
        // The wildcard asks for the item as it is, without coercion, so the type answered is the
        // one it was stored under. Items count from 1.
        EXPECT_EQ(AEGetNthDesc(list, index, typeWildCard, &keyword, &item.desc), noErr);
        *type = item.desc.descriptorType;
        return BytesOf(&item.desc);
    }

    CClipboard* clipboard = nullptr;
    Desc event;
    Desc reply;
};

TEST_F(ClipboardEventTest, SetDataWritesEachItemInEveryTypeItCoercesTo)
{
    clipboard->Toggle();
    // Put there only to be gone later: it proves that the event clears the scrap before writing.
    OtherProgramPuts(kRegion, "old");
    std::string picture = BlackPicture(10, 10);
    Desc items;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &items.desc), noErr);
    std::u16string unicode = u"caf\u00e9";
    // The size is in bytes, two for each UTF-16 unit: 4 characters make 8.
    ASSERT_EQ(AEPutPtr(&items.desc, 0, typeUnicodeText, unicode.data(), Size(unicode.size() * 2)), noErr);
    ASSERT_EQ(AEPutPtr(&items.desc, 0, kPicture, picture.data(), Size(picture.size())), noErr);
    // A second text cannot be written over the first: it is left out, not an error.
    ASSERT_EQ(AEPutPtr(&items.desc, 0, typeChar, "second", 6), noErr);
    ASSERT_EQ(
        AECreateAppleEvent(kAECoreSuite, kAESetData, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event.desc),
        noErr);
    ASSERT_EQ(AEPutParamDesc(&event.desc, keyAEData, &items.desc), noErr);

    EXPECT_EQ(FailureCode([&] {
        CAppleEvent wrapped(&event.desc, &reply.desc, 0);
        clipboard->DoAppleEvent(&wrapped, &reply.desc);
    }),
        0);
    // The Unicode text arrives as Mac Roman, where an e with an acute accent is the single byte
    // 0x8E.
    EXPECT_EQ(Flavor(kText), "caf\x8e");
    EXPECT_EQ(Flavor(kPicture), picture);
    EXPECT_EQ(Flavor(kStyle), "<none>");
    EXPECT_EQ(Flavor(kRegion), "<none>") << "the scrap was cleared first";
    EXPECT_NE(dynamic_cast<CPicture*>(clipboard->GetClipView()), nullptr) << "the window shows the new contents";
}

TEST_F(ClipboardEventTest, SetDataRefusesAMissingOrUnreadList)
{
    ASSERT_EQ(
        AECreateAppleEvent(kAECoreSuite, kAESetData, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event.desc),
        noErr);
    // Wraps the same event afresh on each run, so the first refusal leaves no trace in the second.
    auto run = [&] {
        return FailureCode([&] {
            CAppleEvent wrapped(&event.desc, &reply.desc, 0);
            clipboard->DoAppleEvent(&wrapped, &reply.desc);
        });
    };
    EXPECT_EQ(run(), errAEDescNotFound);
    Desc items;
    TypeList({ kText }, &items.desc);
    ASSERT_EQ(AEPutParamDesc(&event.desc, keyAEData, &items.desc), noErr);
    // Nobody reads this parameter and it is not marked optional, which is what makes the event
    // fail.
    ASSERT_EQ(AEPutParamPtr(&event.desc, FOUR_CHAR_CODE("xtra"), typeChar, "x", 1), noErr);
    OtherProgramPuts(kText, "kept");
    // The check for unread parameters has to come before the scrap is cleared, or the refusal
    // would cost the user the old contents.
    EXPECT_EQ(run(), errAEParamMissed);
    EXPECT_EQ(Flavor(kText), "kept") << "a refused event leaves the scrap alone";
}

TEST_F(ClipboardEventTest, GetDataAnswersTheRequestedTypesThroughCoercion)
{
    OtherProgramPuts(kText, "caf\x8e");
    Desc requested, result;
    // The picture is asked for but not there. It is left out of the answer, and the request does
    // not fail because of it.
    TypeList({ typeUnicodeText, kPicture }, &requested.desc);
    MakeGetData(&requested.desc);
    ASSERT_EQ(GetData(&result.desc), 0);
    long count = 0;
    ASSERT_EQ(AECountItems(&result.desc, &count), noErr);
    ASSERT_EQ(count, 1) << "no picture on the scrap: only the text is answered";
    DescType type;
    std::string bytes = ItemBytes(&result.desc, 1, &type);
    EXPECT_EQ(type, typeUnicodeText);
    std::u16string expected = u"caf\u00e9";
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * 2));
}

TEST_F(ClipboardEventTest, GetDataRefusals)
{
    OtherProgramPuts(kPicture, BlackPicture(4, 4));
    Desc single, number, result;
    DescType text = kText;
    // One type without a list around it is accepted as a request. The error is therefore about the
    // missing text and not about the form, which would give errAEWrongDataType as the number below
    // does.
    ASSERT_EQ(AECreateDesc(typeType, &text, sizeof text, &single.desc), noErr);
    MakeGetData(&single.desc);
    EXPECT_EQ(GetData(&result.desc), errAECantSupplyType) << "a picture is no text";

    SInt32 seven = 7;
    ASSERT_EQ(AECreateDesc(typeSInt32, &seven, sizeof seven, &number.desc), noErr);
    // The fixture's event is used a second time. The first one must be disposed before MakeGetData
    // overwrites its descriptor, or its data would leak.
    AEDisposeDesc(&event.desc);
    MakeGetData(&number.desc);
    EXPECT_EQ(GetData(&result.desc), errAEWrongDataType);
    EXPECT_EQ(result.desc.descriptorType, typeNull);
}

TEST_F(ClipboardEventTest, GetDataWithoutRequestedTypesAnswersWhatTheScrapHolds)
{
    std::string picture = BlackPicture(4, 4);
    clipboard->EmptyScrap();
    // Put in an order other than the one expected back: the answer follows the clipboard's list of
    // supported types, text before picture. The region is not in that list and stays out.
    for (const auto& [type, bytes] : { std::pair { kPicture, picture }, std::pair { kRegion, std::string("rgn") },
             std::pair { kText, std::string("txt") } }) {
        Handle data = HandleOf(bytes);
        clipboard->PutData(type, data);
        DisposeHandle(data);
    }
    Desc result;
    MakeGetData(nullptr);
    ASSERT_EQ(GetData(&result.desc), 0);
    long count = 0;
    ASSERT_EQ(AECountItems(&result.desc, &count), noErr);
    ASSERT_EQ(count, 2) << "only supported types, in the clipboard's order";
    DescType type;
    EXPECT_EQ(ItemBytes(&result.desc, 1, &type), "txt");
    EXPECT_EQ(type, kText);
    EXPECT_EQ(ItemBytes(&result.desc, 2, &type), picture);
    EXPECT_EQ(type, kPicture);
}

TEST_F(ClipboardEventTest, ScriptsReachTheClipboardAsTheApplicationsProperty)
{
    toolbox::ResetObjectSupport();
    // The tests above call DoAppleEvent directly. Here the event is sent to the application itself
    // and has to find the clipboard through the object it names, so the switchboard must exist
    // first.
    application->MakeSwitchboard();
    // From here on application is this null descriptor and hides the fixture's member of the same
    // name. A null container in an object specifier stands for the application.
    Desc application, key, clipboardProperty, address;
    DescType property = FOUR_CHAR_CODE("pcli");
    ASSERT_EQ(AECreateDesc(typeType, &property, sizeof property, &key.desc), noErr);
    ASSERT_EQ(
        CreateObjSpecifier(cProperty, &application.desc, formPropertyID, &key.desc, false, &clipboardProperty.desc),
        noErr);
    CApplication::MakeSelfAddress(&address.desc);
    auto send = [&](AEEventID id, AEKeyword parameter, const AEDesc* value, AEDesc* reply) {
        Desc sent;
        ASSERT_EQ(
            AECreateAppleEvent(kAECoreSuite, id, &address.desc, kAutoGenerateReturnID, kAnyTransactionID, &sent.desc),
            noErr);
        ASSERT_EQ(AEPutParamDesc(&sent.desc, keyDirectObject, &clipboardProperty.desc), noErr);
        ASSERT_EQ(AEPutParamDesc(&sent.desc, parameter, value), noErr);
        // Only the requested type is marked optional. The data of a set-data event is not, so it
        // has to be read.
        if (parameter == keyAERequestedType)
            MarkOptional(&sent.desc, parameter);
        ASSERT_EQ(
            AESend(&sent.desc, reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    };

    Desc items, setReply;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &items.desc), noErr);
    ASSERT_EQ(AEPutPtr(&items.desc, 0, typeChar, "scripted", 8), noErr);
    send(kAESetData, keyAEData, &items.desc, &setReply.desc);
    EXPECT_EQ(Flavor(kText), "scripted");

    Desc requested, getReply, result;
    TypeList({ kText }, &requested.desc);
    send(kAEGetData, keyAERequestedType, &requested.desc, &getReply.desc);
    // The answer travels as the direct object of the reply, and it is a list even when one type
    // was asked for.
    ASSERT_EQ(AEGetParamDesc(&getReply.desc, keyDirectObject, typeAEList, &result.desc), noErr);
    DescType type;
    EXPECT_EQ(ItemBytes(&result.desc, 1, &type), "scripted");
    EXPECT_EQ(type, kText);
}

TEST_F(ClipboardEventTest, TheClipboardIsTheApplicationsPropertyWithoutElements)
{
    EXPECT_EQ(clipboard->GetClassID(), FOUR_CHAR_CODE("pcli"));
    EXPECT_EQ(clipboard->GetDefaultType(), typeAEList);
    EXPECT_EQ(clipboard->GetContainer(), static_cast<CAppleEventObject*>(application.get()));
    DescType form = 0;
    Desc key;
    clipboard->MakeSelfDescriptor(&form, &key.desc);
    EXPECT_EQ(form, formPropertyID);
    EXPECT_EQ(key.desc.descriptorType, typeType);
    DescType property = 0;
    ASSERT_EQ(AEGetDescData(&key.desc, &property, sizeof property), noErr);
    EXPECT_EQ(property, FOUR_CHAR_CODE("pcli"));
    Desc token;
    // The clipboard has no elements, so asking it for a window fails whatever key is given.
    EXPECT_EQ(FailureCode([&] { clipboard->AccessObject(cWindow, formAbsolutePosition, &key.desc, &token.desc); }),
        errAENotAnElement);
    const CClipboard::SupportedTypes* supported = clipboard->GetSupportedTypes();
    // This order matters beyond the count: a get-data event without requested types answers in it.
    ASSERT_EQ(supported->count, 3);
    EXPECT_EQ(supported->types[0], kText);
    EXPECT_EQ(supported->types[1], kStyle);
    EXPECT_EQ(supported->types[2], kPicture);
}

} // namespace
