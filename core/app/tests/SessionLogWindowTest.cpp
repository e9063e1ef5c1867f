// The session log's window: how it is made, where messages are placed and how each kind is drawn, the warnings
// for missing libraries, and the window opening by itself from idle time after an error.

#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "app/CSessionLogPanorama.h"
#include "app/CWindowStacker.h"
#include "app/tests/AppTestResources.h"
#include "controls/CBetterScrollPane.h"
#include "controls/CCheckBox.h"
#include "documents/CBetterWindow.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "foundation/SystemChecks.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CDecorator.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// An application whose event loop the test says runs.
class RunningApp : public CDoranthApp {
public:
    void SetRunning(bool on) { running = on; }
};

// Owns one shown window, as a document or a palette's dock does.
class WindowOwner : public CDirector {
public:
    using CDirector::CDirector;
    CWindow* Make(WindowClass kind, Rect content)
    {
        const Str255 title = { 4, 'T', 'e', 's', 't' };
        itsWindow = new CWindow(kind, content, title, this);
        itsWindow->Select();
        return itsWindow;
    }
};

class SessionLogWindowTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("session-log-window"); }

    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::ResetEvents();
        toolbox::DisposeAllWindows();
        ClearPreferences();
        app = std::make_unique<RunningApp>();
        gDesktop = new CDesktop(app.get());
        log = new CSessionLog;
        gSessionLog = log;
        log->NewFile();
    }
    void TearDown() override
    {
        delete log;
        app.reset();
        delete gDesktop;
        gDesktop = nullptr;
        gGopher = nullptr;
        toolbox::DisposeAllWindows();
        ClearPreferences();
    }

    CSessionLogPanorama* Panorama() const { return dynamic_cast<CSessionLogPanorama*>(log->GetMainPane()); }

    std::vector<std::string> Lines(short level) const
    {
        std::vector<std::string> lines;
        for (long n = 1; n <= log->CountMessages(); ++n) {
            if (log->GetMessage(n)->GetLevel() == UInt16(level))
                lines.emplace_back(log->GetMessage(n)->GetText().View());
        }
        return lines;
    }

    // The screen pixels of a message's block whose colour passes test.
    long PixelsOfMessage(long index, bool (*test)(UInt32 pixel))
    {
        CTimeStampMsg* message = log->GetMessage(index);
        LongRect block { SInt32(message->GetTop()), 0, SInt32(message->GetTop() + message->GetHeight()), 406 };
        Rect global;
        Panorama()->FrameToGlobalR(&block, &global);
        long count = 0;
        for (short v = global.top; v < global.bottom; ++v) {
            for (short h = global.left; h < global.right; ++h)
                count += test(toolbox::ScreenPixel(h, v)) ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<RunningApp> app;
    CSessionLog* log = nullptr;
};

TEST_F(SessionLogWindowTest, WindowIsAFixedWidthBaseWindowWithTheDebugCheckBoxAndTheSessionsFirstLines)
{
    auto* window = dynamic_cast<CBetterWindow*>(log->GetWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsVisible());
    Rect limits;
    window->GetSizeRect(&limits);
    EXPECT_EQ(limits.top, 100);
    EXPECT_EQ(limits.left, 406);
    EXPECT_EQ(limits.bottom, 1024);
    EXPECT_EQ(limits.right, 406);
    ASSERT_NE(Panorama(), nullptr);
    EXPECT_NE(dynamic_cast<CBetterScrollPane*>(Panorama()->GetScrollPane()), nullptr);
    Rect best;
    Panorama()->BestDataSize(&best);
    EXPECT_EQ(best.right - best.left, 406);

    // Without the user information the owner and organisation lines carry their captions only.
    const std::vector<std::string> owner = { "Owner: ", "Organisation: " };
    EXPECT_EQ(Lines(4096), owner);
    ASSERT_EQ(Lines(1024).size(), 1u);
    EXPECT_TRUE(std::regex_match(Lines(1024)[0], std::regex(R"(Framework built on \d\d-[A-Z][a-z][a-z]-20\d\d\.)")))
        << Lines(1024)[0];
}

TEST_F(SessionLogWindowTest, MessagesArePlacedBelowTheHeaderAsTheyArrive)
{
    CSessionLogPanorama* panorama = Panorama();
    const long lineHeight = panorama->GetLineHeight();
    ASSERT_GT(lineHeight, 0);
    EXPECT_EQ(log->GetMessage(1)->GetTop(), 5 * lineHeight);
    const long oneLine = std::max(17L, lineHeight) + 6;
    for (long n = 1; n <= log->CountMessages(); ++n)
        EXPECT_EQ(log->GetMessage(n)->GetHeight(), oneLine) << n;

    std::string paragraph;
    for (int word = 0; word < 60; ++word)
        paragraph += "wrapped ";
    log->AddMessage(paragraph.c_str(), long(paragraph.size()), 1024);
    CTimeStampMsg* last = log->GetMessage(log->CountMessages());
    CTimeStampMsg* before = log->GetMessage(log->CountMessages() - 1);
    EXPECT_EQ(last->GetTop(), before->GetTop() + before->GetHeight());
    EXPECT_GT(last->GetHeight(), 2 * lineHeight);
    EXPECT_EQ((last->GetHeight() - 8) % lineHeight, 0);

    // The bounds end at the last message, in rows of 17 pixels, and the view shows the bottom.
    LongRect bounds;
    panorama->GetBounds(&bounds);
    EXPECT_EQ(bounds.bottom, (last->GetTop() + last->GetHeight()) / 17);
    short hSpan = 0;
    short vSpan = 0;
    panorama->GetFrameSpan(&hSpan, &vSpan);
    LongPt position;
    panorama->GetPosition(&position);
    EXPECT_EQ(position.v, std::max<SInt32>(0, bounds.bottom - vSpan));
}

TEST_F(SessionLogWindowTest, EachKindHasItsColourAndIcon)
{
    struct Case {
        UInt16 level;
        long colour;
        short icon;
    } const cases[] = {
        { 0x0100, redColor, 230 },
        { 0x0101, redColor, 230 }, // the low byte is only the text style
        { 0x0200, blueColor, 231 },
        { 0x0400, blackColor, 232 },
        { 0x0000, blackColor, 232 },
        { 0x1000, blackColor, 233 },
        { 0x2000, blackColor, 234 },
        { 0x4000, greenColor, 235 },
        { 0x0300, blackColor, 232 }, // a combination of kinds is plain
        { 0x0900, blackColor, 0 }, // an error with the no-icon bit: plain and without an icon
        { 0x0800, blackColor, 0 },
    };
    for (const Case& c : cases) {
        CSessionLogPanorama::Look look = CSessionLogPanorama::LookOf(c.level);
        EXPECT_EQ(look.colour, c.colour) << std::hex << c.level;
        EXPECT_EQ(look.icon, c.icon) << std::hex << c.level;
    }
}

TEST_F(SessionLogWindowTest, ShownWindowDrawsErrorsInRedAndWarningsInBlue)
{
    log->AddMessage("Camera failed", 256);
    log->AddMessage("Calibration missing", 512);
    log->Show();
    log->GetWindow()->Update();
    // Strong red or blue alone (the dotted rules are cyan).
    auto red = [](UInt32 pixel) { return (pixel >> 16 & 0xFF) > 0x80 && (pixel >> 8 & 0xFF) < 0x40; };
    auto blue = [](UInt32 pixel) { return (pixel & 0xFF) > 0x80 && (pixel >> 8 & 0xFF) < 0x40; };
    const long error = log->CountMessages() - 1;
    const long warning = log->CountMessages();
    EXPECT_GT(PixelsOfMessage(error, red), 20);
    EXPECT_EQ(PixelsOfMessage(error, blue), 0);
    EXPECT_GT(PixelsOfMessage(warning, blue), 20);
    EXPECT_EQ(PixelsOfMessage(warning, red), 0);
}

// A message that wraps is drawn in as many lines as its block was given: none of its text reaches into the next
// message's block, whatever the text holds (long words, a line feed) and whether it came before the window was
// first shown or after.
TEST_F(SessionLogWindowTest, WrappedMessagesStayInsideTheirOwnBlocks)
{
    const char* const texts[] = {
        "The layers \"Nuclei stained with DAPI\" and \"Membranes of the second channel\" are of different image "
        "types: no layers were made between them.",
        "Could not read /home/scientist/experiments/2026-12-19/plate-7/well-B4/timelapse/stack-0042.liff: the file "
        "is damaged.\nIt was left as it was.",
        "wrapped wrapped wrapped wrapped wrapped wrapped wrapped wrapped wrapped wrapped wrapped wrapped wrapped",
    };
    auto red = [](UInt32 pixel) { return (pixel >> 16 & 0xFF) > 0x80 && (pixel >> 8 & 0xFF) < 0x40; };
    for (bool shownFirst : { false, true }) {
        SCOPED_TRACE(shownFirst ? "added to the shown window" : "added before the window was shown");
        if (shownFirst)
            log->Show();
        for (const char* text : texts) {
            log->AddMessage(text, long(std::strlen(text)), 256);
            log->AddMessage("Next", 512);
        }
        log->Show();
        log->GetWindow()->Update();
        for (long n = log->CountMessages(); n > log->CountMessages() - 6; n -= 2) {
            EXPECT_GT(PixelsOfMessage(n - 1, red), 20) << n - 1;
            EXPECT_EQ(PixelsOfMessage(n, red), 0) << "the message after " << n - 1;
        }
        log->GetWindow()->Hide();
    }
}

TEST_F(SessionLogWindowTest, MissingLibrariesAreWarnedAbout)
{
    const dllFlags saved = gImportFlags;
    struct Case {
        UInt8 drag, drawing, imaging;
        std::vector<std::string> warnings;
    } const cases[] = {
        { 1, 1, 1, {} },
        { 0, 1, 1, { "Drag and drop is not available." } },
        { 0, 0, 0,
            { "Drag and drop is not available.", "Drawing libraries are missing: some images may not show.",
                "Image libraries are missing: some commands are not available." } },
    };
    for (const Case& c : cases) {
        CSessionLog fresh;
        gImportFlags.dragAvailable = c.drag;
        gImportFlags.libraryFlag2 = c.drawing;
        gImportFlags.libraryFlag3 = c.imaging;
        fresh.CheckDLLLoading();
        std::vector<std::string> warnings;
        for (long n = 1; n <= fresh.CountMessages(); ++n) {
            EXPECT_EQ(fresh.GetMessage(n)->GetLevel(), 512);
            warnings.emplace_back(fresh.GetMessage(n)->GetText().View());
        }
        EXPECT_EQ(warnings, c.warnings);
    }
    gImportFlags = saved;
}

TEST_F(SessionLogWindowTest, AnErrorOpensTheWindowFromIdleTimeAndClosingOnlyHidesIt)
{
    log->AddMessage("Camera failed", 256);
    log->DoAutoOpen();
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    // The window opens on the third idle pass of the process at the latest.
    for (int pass = 0; pass < 3 && !log->GetWindow()->IsVisible(); ++pass)
        app->Idle();
    EXPECT_TRUE(log->GetWindow()->IsVisible());
    EXPECT_EQ(toolbox::LastAlert().alertID, 157);
    EXPECT_EQ(app->CountRegisteredWindows(), 1);
    EXPECT_FALSE(log->IsAutoOpenPending());

    log->CloseWind(log->GetWindow());
    ASSERT_NE(log->GetWindow(), nullptr);
    EXPECT_FALSE(log->GetWindow()->IsVisible());
    EXPECT_EQ(app->CountRegisteredWindows(), 0);
    log->Show();
    EXPECT_TRUE(log->GetWindow()->IsVisible());
}

TEST_F(SessionLogWindowTest, AnErrorWhileTheProgramRunsOpensTheWindowWithoutASecondAlert)
{
    // The failure that logged the error shows its own alert; the log's alert on top would only repeat it.
    app->SetRunning(true);
    toolbox::ForgetLastAlert();
    log->AddMessage("The file could not be opened", 256);
    for (int pass = 0; pass < 3 && !log->GetWindow()->IsVisible(); ++pass)
        app->Idle();
    EXPECT_TRUE(log->GetWindow()->IsVisible());
    EXPECT_EQ(toolbox::LastAlert().alertID, 0);
    EXPECT_FALSE(log->IsAutoOpenPending());
    EXPECT_EQ(FrontNonFloatingWindow(), log->GetWindow()->GetMacWindow()) << "no other window is open";
    app->SetRunning(false);
}

// Over a window the user works in, the log opens behind it: that window stays in front and active once the
// failure's alert is gone, and Ctrl+L brings the log forward.
TEST_F(SessionLogWindowTest, AnErrorWhileTheUserWorksOpensTheWindowBehindTheirs)
{
    app->SetRunning(true);
    CWindow* document = (new WindowOwner(app.get()))->Make(kDocumentWindowClass, Rect { 100, 500, 400, 900 });
    log->AddMessage("The file could not be opened", 256);
    for (int pass = 0; pass < 3 && !log->GetWindow()->IsVisible(); ++pass)
        app->Idle();
    EXPECT_TRUE(log->GetWindow()->IsVisible());
    EXPECT_EQ(app->CountRegisteredWindows(), 1);
    EXPECT_EQ(FrontNonFloatingWindow(), document->GetMacWindow());
    EXPECT_TRUE(IsWindowHilited(document->GetMacWindow()));
    EXPECT_FALSE(IsWindowHilited(log->GetWindow()->GetMacWindow()));

    app->DoCommand(CDoranthApp::kShowSessionLogCommand);
    EXPECT_EQ(FrontNonFloatingWindow(), log->GetWindow()->GetMacWindow());
    app->SetRunning(false);
}

// The window first shows clear of the shown palettes, whatever brings it forward; after that it stays where the user
// leaves it.
TEST_F(SessionLogWindowTest, TheWindowFirstShowsClearOfThePalettesAndThenStaysWhereItIsLeft)
{
    CWindowStacker stacker;
    CDecorator* before = std::exchange(gDecorator, &stacker);
    ScopeGuard restore([before] { gDecorator = before; });
    CWindow* palette = (new WindowOwner(app.get()))->Make(kFloatingWindowClass, Rect { 40, 6, 700, 300 });
    Rect paletteFrame, frame, common;
    CDecorator::GetWindowStructBoundsRect(palette, &paletteFrame);
    CWindow* window = log->GetWindow();
    CDecorator::GetWindowStructBoundsRect(window, &frame);
    ASSERT_TRUE(SectRect(&frame, &paletteFrame, &common)) << "the template's place is under the palette";

    log->Show();
    EXPECT_TRUE(window->IsVisible());
    CDecorator::GetWindowStructBoundsRect(window, &frame);
    EXPECT_FALSE(SectRect(&frame, &paletteFrame, &common));
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    EXPECT_EQ(content.right - content.left, 406) << "its fixed width kept";

    window->Move(320, 80);
    log->CloseWind(window);
    log->Show();
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    EXPECT_EQ(content.left, 320);
    EXPECT_EQ(content.top, 80);
}

} // namespace
