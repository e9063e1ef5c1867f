#include "toolbox/events/X11Display.h"

#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Drag.h"
#include "toolbox/ui/FileDrops.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"

#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"
#include "support/XdndSource.h"
#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/storage/Files.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/storage/Aliases.h"

#include <gtest/gtest.h>

#define Cursor XCursor
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef Cursor

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

// The X11 window checked against a private Xvfb server, never the user's own display.

namespace {

using namespace std::chrono_literals;

// An Xvfb server of our own; it picks a free display number and tells it through a pipe. Servers started at the
// same moment by other programs can race for one number, and the loser exits: it is then started again.
class VirtualServer {
public:
    VirtualServer()
    {
        for (int attempt = 0; attempt < 10 && mName.empty(); ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50 + (getpid() * 37 + attempt * 91) % 200));
            Start();
        }
    }
    ~VirtualServer()
    {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    VirtualServer(const VirtualServer&) = delete;
    VirtualServer& operator=(const VirtualServer&) = delete;

    const std::string& Name() const { return mName; }

private:
    void Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        mPid = fork();
        if (mPid == 0) {
            close(fds[0]);
            std::freopen("/dev/null", "w", stderr);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd ready { fds[0], POLLIN, 0 };
        char number[16] = {};
        if (mPid > 0 && poll(&ready, 1, 30000) == 1 && read(fds[0], number, sizeof number - 1) > 0)
            mName = ":" + std::to_string(std::atoi(number));
        close(fds[0]);
        WaitUntilAccepting();
        if (mName.empty() && mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
            mPid = -1;
        }
    }

    // The number can come a moment before the server takes connections; a loaded machine can take seconds.
    void WaitUntilAccepting()
    {
        for (int attempt = 0; !mName.empty() && attempt < 600; ++attempt) {
            if (Display* probe = XOpenDisplay(mName.c_str())) {
                XCloseDisplay(probe);
                // A server that lost the number to another exits after telling it: the one that answered
                // is then somebody else's.
                std::this_thread::sleep_for(100ms);
                if (waitpid(mPid, nullptr, WNOHANG) == 0)
                    return;
                mPid = -1;
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
        mName.clear();
    }

    pid_t mPid = -1;
    std::string mName;
};

class X11DisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Whatever happens here must never reach a real display.
        unsetenv("DISPLAY");
        if (quorvex_test::HaveTool("Xvfb"))
            sServer = new VirtualServer;
    }
    static void TearDownTestSuite()
    {
        toolbox::X11Display::Close();
        delete sServer;
        sServer = nullptr;
    }

    void SetUp() override
    {
        if (!sServer)
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the X11 window is not checked";
        ASSERT_FALSE(sServer->Name().empty()) << "Xvfb did not start";
        toolbox::UseVirtualClock(false);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        ASSERT_TRUE(toolbox::X11Display::Open(sServer->Name().c_str()));
        mWindow = toolbox::X11Display::Current()->WindowID();
        mClient = XOpenDisplay(sServer->Name().c_str());
        ASSERT_NE(mClient, nullptr);
        Settle();
    }
    void TearDown() override
    {
        if (mClient)
            XCloseDisplay(mClient);
        toolbox::X11Display::Close();
        toolbox::ResetEvents();
        toolbox::ResetAppleEventManager();
    }

    // Pumps until the screen has the size asked, or a while has passed.
    void PumpUntilScreen(short width, short height)
    {
        for (int i = 0; i < 500; ++i) {
            toolbox::X11Display::Current()->Pump();
            Point size = toolbox::ScreenSize();
            if (size.h == width && size.v == height)
                return;
            std::this_thread::sleep_for(10ms);
        }
    }

    // Lets the window be mapped and exposed (a loaded machine can take a while), then shows the screen as it is now.
    void Settle()
    {
        for (int i = 0; i < 500 && !Viewable(); ++i) {
            toolbox::X11Display::Current()->Pump();
            std::this_thread::sleep_for(10ms);
        }
        for (int i = 0; i < 10; ++i) {
            toolbox::X11Display::Current()->Pump();
            std::this_thread::sleep_for(10ms);
        }
        toolbox::X11Display::Current()->Refresh();
    }

    bool Viewable() const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes(mClient, mWindow, &attributes) && attributes.map_state == IsViewable;
    }

    // Writes the screen's PNG, lets the window catch up and captures it with xwd: the number of pixels
    // where the two differ, as ImageMagick counts them.
    std::string CapturedDifference(const std::string& folder)
    {
        std::string screen = folder + "/screen.png";
        std::string shot = folder + "/window.xwd";
        if (toolbox::WriteScreenPNG(screen.c_str()) != noErr)
            return "no screen PNG";
        toolbox::X11Display::Current()->Refresh();
        std::string capture
            = "xwd -silent -display " + sServer->Name() + " -id " + std::to_string(mWindow) + " -out " + shot;
        if (std::system(capture.c_str()) != 0)
            return "xwd failed";
        return quorvex_test::CommandOutput("compare -metric AE xwd:" + shot + " " + screen + " null:" + " 2>&1");
    }

    void Send(int type, unsigned int detail, unsigned int state, int x = 0, int y = 0)
    {
        XEvent event {};
        if (type == KeyPress || type == KeyRelease) {
            event.xkey = XKeyEvent { type, 0, True, mClient, mWindow, DefaultRootWindow(mClient), 0, CurrentTime, x, y,
                x, y, state, detail, True };
        } else {
            event.xbutton = XButtonEvent { type, 0, True, mClient, mWindow, DefaultRootWindow(mClient), 0, CurrentTime,
                x, y, x, y, state, detail, True };
        }
        XSendEvent(mClient, mWindow, False, 0, &event);
        XFlush(mClient);
    }

    unsigned int KeyCode(KeySym sym) { return XKeysymToKeycode(mClient, sym); }

    // Drags the source's offer onto the window to (x, y) on the root window and drops it there, serving both sides
    // until the source hears that the window is done with it.
    void DragAndDrop(quorvex_test::XdndSource& source, int x, int y)
    {
        auto pumpUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 500 && !done(); ++i) {
                toolbox::X11Display::Current()->Pump();
                source.Serve();
                std::this_thread::sleep_for(5ms);
            }
        };
        source.Enter(mWindow);
        source.Position(mWindow, x, y);
        pumpUntil([&] { return source.statusCount > 0; });
        ASSERT_GT(source.statusCount, 0) << "the window answers where the drag is";
        source.Drop(mWindow);
        pumpUntil([&] { return source.finished; });
    }

    // The next event of the kinds the window posts, taken by the program's own loop.
    static std::optional<EventRecord> NextEvent(EventMask mask)
    {
        auto giveUp = std::chrono::steady_clock::now() + 5s;
        EventRecord event;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (WaitNextEvent(mask, &event, 1, nullptr))
                return event;
        }
        return std::nullopt;
    }

    static inline VirtualServer* sServer = nullptr;
    Display* mClient = nullptr;
    Window mWindow = 0;
};

TEST_F(X11DisplayTest, WindowShowsTheScreenAndFollowsItsChanges)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("x11-screen");
    toolbox::ScreenPixel(0, 0); // the desktop and the menu bar are painted on first look
    toolbox::FillScreenRect(Rect { 100, 150, 300, 500 }, 0x00C03020);
    toolbox::FillScreenRect(Rect { 400, 0, 420, toolbox::ScreenSize().h }, 0x0010E0F0);
    EXPECT_EQ(CapturedDifference(folder), "0");

    // Only small parts change, one of them on the window's last column: the window follows there too.
    toolbox::FillScreenRect(Rect { 200, 1000, 203, 1003 }, 0x00FFFF00);
    toolbox::FillScreenRect(Rect { 120, 160, 130, 170 }, toolbox::DesktopPixel());
    toolbox::FillScreenRect(Rect { 600, short(toolbox::ScreenSize().h - 1), 700, toolbox::ScreenSize().h }, 0x00FF00FF);
    EXPECT_EQ(CapturedDifference(folder), "0");
}

TEST_F(X11DisplayTest, MouseAndKeysArriveAsEvents)
{
    struct Case {
        int type;
        KeySym sym; // or the button number
        unsigned int state;
        EventKind what;
        UInt16 modifiers;
        UInt32 message; // key code and character, for keys
    };
    const Case cases[] = {
        { ButtonPress, Button1, 0, mouseDown, 0, 0 },
        { ButtonRelease, Button1, 0, mouseUp, 0, 0 },
        { ButtonPress, Button3, Mod1Mask, mouseDown, optionKey | controlKey, 0 },
        { ButtonRelease, Button3, Mod1Mask, mouseUp, optionKey | controlKey, 0 },
        { KeyPress, XK_q, ControlMask, keyDown, cmdKey, (12 << 8) | 'q' },
        { KeyPress, XK_q, ControlMask, autoKey, cmdKey, (12 << 8) | 'q' },
        { KeyRelease, XK_q, ControlMask, keyUp, cmdKey, (12 << 8) | 'q' },
        { KeyPress, XK_a, ShiftMask, keyDown, shiftKey, (0 << 8) | 'A' },
        { KeyRelease, XK_a, ShiftMask, keyUp, shiftKey, (0 << 8) | 'A' },
        { KeyPress, XK_a, Mod4Mask, keyDown, controlKey, (0 << 8) | 0x01 },
        { KeyRelease, XK_a, Mod4Mask, keyUp, controlKey, (0 << 8) | 0x01 },
        { KeyPress, XK_Left, 0, keyDown, 0, (123 << 8) | 0x1C },
    };
    constexpr UInt16 kModifierKeys = cmdKey | shiftKey | optionKey | controlKey;
    int x = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event kind " << c.what << ", X type " << c.type);
        bool key = c.type == KeyPress || c.type == KeyRelease;
        Send(c.type, key ? KeyCode(c.sym) : unsigned(c.sym), c.state, ++x, 300);
        std::optional<EventRecord> event = NextEvent(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->what, c.what);
        EXPECT_EQ(event->modifiers & kModifierKeys, c.modifiers);
        if (key) {
            EXPECT_EQ(event->message, c.message);
        } else {
            EXPECT_EQ(event->where.h, x);
            EXPECT_EQ(event->where.v, 300);
        }
    }
}

// A release that never reaches the window (here: presses sent without the button held) still reaches the program,
// so that no tracking loop waits for it forever: from a quiet server asked about the button, from a movement made
// with the button up, or from a second press of the same button.
TEST_F(X11DisplayTest, ALostReleaseStillReachesTheProgram)
{
    Send(ButtonPress, Button1, 0, 100, 200);
    std::optional<EventRecord> press = NextEvent(mDownMask);
    ASSERT_TRUE(press);
    auto giveUp = std::chrono::steady_clock::now() + 10s;
    bool held = true;
    while ((held = StillDown()) && std::chrono::steady_clock::now() < giveUp) { }
    EXPECT_FALSE(held) << "the tracking loop still waits for the release";
    EXPECT_FALSE(WaitMouseUp());

    XEvent motion {};
    motion.xmotion = XMotionEvent { MotionNotify, 0, True, mClient, mWindow, DefaultRootWindow(mClient), 0,
        CurrentTime, 150, 250, 150, 250, 0, NotifyNormal, True };
    struct Case {
        const char* what;
        std::function<void()> after;
    };
    const Case cases[] = {
        { "a movement with the button up",
            [&] {
                XSendEvent(mClient, mWindow, False, 0, &motion);
                XFlush(mClient);
            } },
        { "a second press", [&] { Send(ButtonPress, Button1, 0, 160, 260); } },
    };
    for (const Case& c : cases) {
        toolbox::ResetEvents();
        Send(ButtonPress, Button1, 0, 100, 200);
        ASSERT_TRUE(NextEvent(mDownMask)) << c.what;
        c.after();
        std::optional<EventRecord> next = NextEvent(mDownMask | mUpMask);
        ASSERT_TRUE(next) << c.what;
        EXPECT_EQ(next->what, mouseUp) << c.what;
    }
    std::optional<EventRecord> again = NextEvent(mDownMask);
    ASSERT_TRUE(again) << "the second press follows its lost release";
    EXPECT_EQ(again->where.h, 160);
}

TEST_F(X11DisplayTest, ClosingTheWindowAsksToQuit)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = mWindow;
    event.xclient.message_type = XInternAtom(mClient, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(mClient, "WM_DELETE_WINDOW", False));
    XSendEvent(mClient, mWindow, False, 0, &event);
    XFlush(mClient);
    std::optional<EventRecord> arrived = NextEvent(highLevelEventMask);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->message, UInt32(kCoreEventClass));
    EXPECT_EQ(UInt32(UInt16(arrived->where.v)) << 16 | UInt16(arrived->where.h), UInt32(kAEQuitApplication));
}

// Alone on the display (nothing can move or size the window) the screen is the whole display, as a Mac's is;
// beside a window manager it opens at the program's usual size and the user sizes it from there.
TEST_F(X11DisplayTest, TheOpeningScreenFillsADisplayWithoutAWindowManager)
{
    const Window root = DefaultRootWindow(mClient);
    const Rect device = (**GetMainDevice()).gdRect;
    EXPECT_EQ(device.right, DisplayWidth(mClient, DefaultScreen(mClient)));
    EXPECT_EQ(device.bottom, DisplayHeight(mClient, DefaultScreen(mClient)));
    Rect gray;
    GetRegionBounds(GetGrayRgn(), &gray);
    EXPECT_EQ(gray.bottom, device.bottom) << "the desk reaches the display's foot";
    Rect available;
    ASSERT_EQ(GetAvailableWindowPositioningBounds(GetMainDevice(), &available), noErr);
    EXPECT_EQ(available.bottom, device.bottom);
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(mClient, mWindow, &attributes));
    EXPECT_EQ(attributes.width, device.right);
    EXPECT_EQ(attributes.height, device.bottom);

    // A window manager announces itself on the root window (its check window names itself too).
    const Atom check = XInternAtom(mClient, "_NET_SUPPORTING_WM_CHECK", False);
    const Window manager = XCreateSimpleWindow(mClient, root, 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(mClient, root, check, XA_WINDOW, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&manager), 1);
    XSync(mClient, False);
    ASSERT_TRUE(toolbox::X11Display::Open(sServer->Name().c_str()));
    mWindow = toolbox::X11Display::Current()->WindowID();
    XDeleteProperty(mClient, root, check);
    XDestroyWindow(mClient, manager);
    XSync(mClient, False);
    EXPECT_EQ(toolbox::ScreenSize().h, kMainDeviceWidth);
    EXPECT_EQ(toolbox::ScreenSize().v, kMainDeviceHeight);
}

TEST_F(X11DisplayTest, ScreenFollowsTheWindowSize)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("x11-resize");
    Point original = toolbox::ScreenSize();
    // A window near the right edge: it must come back when the screen narrows.
    Rect bounds = { 300, 1000, 500, 1250 };
    const unsigned char title[] = { 3, 'F', 'a', 'r' };
    WindowRef window = NewCWindow(nullptr, &bounds, title, true, documentProc, WindowRef(-1), false, 0);
    ASSERT_NE(window, nullptr);
    toolbox::ScreenPixel(0, 0);

    XResizeWindow(mClient, mWindow, 900, 640);
    XFlush(mClient);
    PumpUntilScreen(900, 640);
    ASSERT_EQ(toolbox::ScreenSize().h, 900);
    ASSERT_EQ(toolbox::ScreenSize().v, 640);
    Rect device = (**GetMainDevice()).gdRect;
    EXPECT_EQ(device.right, 900);
    EXPECT_EQ(device.bottom, 640);
    Rect gray;
    GetRegionBounds(GetGrayRgn(), &gray);
    EXPECT_EQ(gray.right, 900);
    EXPECT_EQ(gray.bottom, 640);
    EXPECT_EQ(gray.top, GetMBarHeight());
    // The menu bar spans the new width: white with its black line under it.
    EXPECT_EQ(toolbox::ScreenPixel(899, 0), 0x00FFFFFFu);
    EXPECT_EQ(toolbox::ScreenPixel(899, GetMBarHeight() - 1), 0u);
    // The window is back on the screen, its title bar whole, its size kept.
    Rect structure;
    ASSERT_EQ(GetWindowBounds(window, kWindowStructureRgn, &structure), noErr);
    EXPECT_LE(structure.right, 900);
    EXPECT_GE(structure.left, 0);
    EXPECT_GE(structure.top, GetMBarHeight());
    Rect content;
    ASSERT_EQ(GetWindowBounds(window, kWindowContentRgn, &content), noErr);
    EXPECT_EQ(content.right - content.left, 250);
    EXPECT_EQ(content.top, 300);
    // Its pixels lay partly off the smaller screen: all of its content is to be drawn again.
    RgnHandle update = NewRgn();
    ASSERT_EQ(GetWindowRegion(window, kWindowUpdateRgn, update), noErr);
    RgnHandle whole = NewRgn();
    RectRgn(whole, &content);
    EXPECT_TRUE(EqualRgn(update, whole));
    DisposeRgn(whole);
    DisposeRgn(update);
    // A window whose title bar stayed on the screen but whose bottom did not comes back whole too.
    Rect tallBounds = { 400, 100, 700, 300 };
    WindowRef tall = NewCWindow(nullptr, &tallBounds, title, true, documentProc, WindowRef(-1), false, 0);
    XResizeWindow(mClient, mWindow, 900, 600);
    XFlush(mClient);
    PumpUntilScreen(900, 600);
    Rect tallStructure;
    ASSERT_EQ(GetWindowBounds(tall, kWindowStructureRgn, &tallStructure), noErr);
    EXPECT_LE(tallStructure.bottom, 600);
    DisposeWindow(tall);
    // And the window shows the screen as it now is.
    EXPECT_EQ(CapturedDifference(folder), "0");

    XResizeWindow(mClient, mWindow, unsigned(original.h), unsigned(original.v));
    XFlush(mClient);
    PumpUntilScreen(original.h, original.v);
    EXPECT_EQ(toolbox::ScreenSize().h, original.h);
    EXPECT_EQ(CapturedDifference(folder), "0");
    DisposeWindow(window);
}

TEST_F(X11DisplayTest, WindowNamesItsProgramToTheDesktop)
{
    if (!quorvex_test::HaveTool("xprop"))
        GTEST_SKIP() << "xprop is not installed (Debian package x11-utils)";
    std::string properties = quorvex_test::CommandOutput("xprop -display " + sServer->Name() + " -id "
        + std::to_string(mWindow) + " WM_CLASS _NET_WM_PID WM_CLIENT_MACHINE WM_NAME _NET_WM_ICON 2>&1");
    EXPECT_NE(properties.find("WM_CLASS(STRING) = \"quorvex\", \"Quorvex\""), std::string::npos) << properties;
    EXPECT_NE(properties.find("_NET_WM_PID(CARDINAL) = " + std::to_string(getpid())), std::string::npos) << properties;
    EXPECT_NE(properties.find("WM_CLIENT_MACHINE(STRING) = \""), std::string::npos) << properties;
    EXPECT_NE(properties.find("WM_NAME(STRING) = \"Quorvex\""), std::string::npos) << properties;
    EXPECT_NE(properties.find("Icon (32 x 32)"), std::string::npos) << properties;
}

// The window's title names the front document, and only the program once no document is open.
TEST_F(X11DisplayTest, TitleNamesTheFrontDocument)
{
    auto title = [this] {
        toolbox::X11Display::Current()->Pump();
        XSync(mClient, False);
        char* name = nullptr;
        std::string text;
        if (XFetchName(mClient, mWindow, &name) && name)
            text = name;
        if (name)
            XFree(name);
        return text;
    };
    EXPECT_EQ(title(), "Quorvex");
    Rect bounds = { 100, 100, 300, 400 };
    const unsigned char probe[] = { 5, 'p', 'r', 'o', 'b', 'e' };
    WindowRef document = NewCWindow(nullptr, &bounds, probe, true, documentProc, WindowRef(-1), true, 0);
    EXPECT_EQ(title(), "probe - Quorvex");
    const unsigned char renamed[] = { 5, 'c', 'e', 'l', 'l', 's' };
    SetWTitle(document, renamed);
    EXPECT_EQ(title(), "cells - Quorvex");
    DisposeWindow(document);
    EXPECT_EQ(title(), "Quorvex");
}

// Files dragged from a file manager arrive as one open-documents Apple event listing them, as files named on the
// command line do; a drag that offers no files is refused, and a list without a file that exists opens nothing.
TEST_F(X11DisplayTest, FilesDroppedOnTheWindowArriveAsOpenDocuments)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("x11-drop");
    const std::string probe = folder + "/probe one.liff";
    std::ofstream(probe) << "image";
    struct Case {
        const char* what;
        std::vector<std::string> uris;
        bool offerFiles;
        bool taken;
    } const cases[] = {
        { "a file", { "file://" + folder + "/probe%20one.liff", "http://example.org/x" }, true, true },
        { "no file offered", { "file://" + probe }, false, false },
        { "only a missing file", { "file://" + folder + "/missing.liff" }, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toolbox::ResetAppleEventManager();
        quorvex_test::XdndSource source(mClient, c.uris, c.offerFiles);
        DragAndDrop(source, 200, 200);
        EXPECT_EQ(source.statusAccepted, c.offerFiles);
        ASSERT_TRUE(source.finished) << "the window tells the source it is done";
        EXPECT_EQ(source.finishedAccepted, c.taken);
        EXPECT_EQ(toolbox::PendingAppleEventCount(), c.taken ? 1u : 0u);
        if (!c.taken)
            continue;
        std::optional<EventRecord> arrived = NextEvent(highLevelEventMask);
        ASSERT_TRUE(arrived);
        EXPECT_EQ(UInt32(UInt16(arrived->where.v)) << 16 | UInt16(arrived->where.h), UInt32(kAEOpenDocuments));
        static std::vector<std::string> opened;
        opened.clear();
        auto handler = [](const AppleEvent* event, AppleEvent*, long) -> OSErr {
            AEDescList files = { typeNull, nullptr };
            OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &files);
            long count = 0;
            AECountItems(&files, &count);
            for (long n = 1; err == noErr && n <= count; ++n) {
                FSRef ref;
                AEKeyword keyword;
                DescType type;
                Size size;
                UInt8 path[1024];
                if (AEGetNthPtr(&files, n, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) == noErr
                    && FSRefMakePath(&ref, path, sizeof path) == noErr)
                    opened.emplace_back(reinterpret_cast<const char*>(path));
            }
            AEDisposeDesc(&files);
            return err;
        };
        ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, handler, 0, false), noErr);
        EXPECT_EQ(AEProcessAppleEvent(&*arrived), noErr);
        EXPECT_EQ(opened, std::vector<std::string> { probe });
    }
}

// Files dropped on one of the program's windows go to that window's drag receivers, as the Drag Manager's file
// items; only files no window takes open as documents.
TEST_F(X11DisplayTest, FilesDroppedOnAWindowGoToItsReceivers)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("x11-window-drop");
    const std::string probe = folder + "/cells.liff";
    std::ofstream(probe) << "image";
    Rect content = { 150, 150, 250, 350 };
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
    ShowWindow(window);
    static std::vector<std::string> received;
    received.clear();
    auto receive = [](WindowRef, void*, DragRef drag) -> OSErr {
        DragItemRef item = 0;
        UInt8 flavor[10 + sizeof(FSSpec)];
        Size size = sizeof flavor;
        FSSpec spec;
        FSRef ref;
        UInt8 path[1024];
        if (GetDragItemReferenceNumber(drag, 1, &item) != noErr
            || GetFlavorData(drag, item, toolbox::kFileSystemFlavor, flavor, &size, 0) != noErr)
            return cantGetFlavorErr;
        std::memcpy(&spec, flavor + 10, sizeof spec);
        if (FSpMakeFSRef(&spec, &ref) == noErr && FSRefMakePath(&ref, path, sizeof path) == noErr)
            received.emplace_back(reinterpret_cast<const char*>(path));
        return noErr;
    };
    ASSERT_EQ(InstallReceiveHandler(receive, window, nullptr), noErr);
    {
        quorvex_test::XdndSource source(mClient, { "file://" + probe });
        DragAndDrop(source, 200, 200);
        ASSERT_TRUE(source.finished);
        EXPECT_TRUE(source.finishedAccepted);
        EXPECT_EQ(received, std::vector<std::string> { probe });
        EXPECT_EQ(toolbox::PendingAppleEventCount(), 0u) << "the window took the file: it does not open as well";
    }
    {
        quorvex_test::XdndSource source(mClient, { "file://" + probe });
        DragAndDrop(source, 600, 500);
        ASSERT_TRUE(source.finished);
        EXPECT_TRUE(source.finishedAccepted);
        EXPECT_EQ(received.size(), 1u) << "dropped beside the window";
        EXPECT_EQ(toolbox::PendingAppleEventCount(), 1u);
    }
    DisposeWindow(window);
}

// A wheel turn is a press of buttons 4 to 7 (up, down, left, right); Shift turns the vertical wheel sideways.
TEST_F(X11DisplayTest, WheelTurnsArriveAsWheelTurns)
{
    struct Turn {
        Point where;
        SInt16 notches;
        bool sideways;
    };
    static std::vector<Turn> turns;
    turns.clear();
    toolbox::SetMouseWheelHandler(
        [](Point where, SInt16 notches, bool sideways, UInt16) { turns.push_back({ where, notches, sideways }); });
    Send(ButtonPress, 5, 0, 120, 300);
    Send(ButtonRelease, 5, 0, 120, 300);
    Send(ButtonPress, 4, ShiftMask, 121, 300);
    Send(ButtonPress, 7, 0, 122, 300);
    Send(ButtonPress, 6, 0, 123, 300);
    for (int i = 0; i < 500 && turns.size() < 4; ++i) {
        EventRecord event;
        WaitNextEvent(everyEvent, &event, 1, nullptr);
    }
    toolbox::SetMouseWheelHandler(nullptr);
    ASSERT_EQ(turns.size(), 4u);
    const Turn expected[] = { { { 300, 120 }, 1, false }, { { 300, 121 }, -1, true }, { { 300, 122 }, 1, true },
        { { 300, 123 }, -1, true } };
    for (size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(turns[n].where.h, expected[n].where.h) << n;
        EXPECT_EQ(turns[n].where.v, expected[n].where.v) << n;
        EXPECT_EQ(turns[n].notches, expected[n].notches) << n;
        EXPECT_EQ(turns[n].sideways, expected[n].sideways) << n;
    }
}

} // namespace
