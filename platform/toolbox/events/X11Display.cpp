#include "toolbox/events/X11Display.h"

#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/appleevents/OpenDocumentsEvent.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacRoman.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/base/UriList.h"
#include "toolbox/events/ApplicationIcon.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/EventQueue.h"
#include "toolbox/events/USKeyboardLayout.h"
#include "toolbox/quickdraw/Screen.h"

// X names its cursor type as the Event Manager names its cursor record.
#define Cursor XCursor
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef Cursor

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

constexpr int kKeyCodeCount = 256;
// How long the server stays quiet with the button held before we ask it whether the button still is.
constexpr UInt64 kHeldButtonCheckMicroseconds = 1000000;
// The wheel's buttons: up, down, left, right.
constexpr unsigned int kWheelUp = 4, kWheelDown = 5, kWheelLeft = 6, kWheelRight = 7;
// The drag-and-drop protocol version we speak, and the property the dropped list is fetched into.
constexpr long kDragVersion = 5;
constexpr const char* kDropProperty = "QUORVEX_DROP";
constexpr const char* kProgramName = "Quorvex";

toolbox::X11Display::FrontTitleSource gFrontTitleSource = nullptr;
toolbox::X11Display::FileDropReceiver gFileDropReceiver = nullptr;

Atom AtomNamed(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

// The window's title: the front document's name before the program's.
std::string WindowTitle()
{
    Str255 title {};
    if (gFrontTitleSource)
        gFrontTitleSource(title);
    std::string name = toolbox::MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(title + 1), title[0]));
    return name.empty() ? kProgramName : name + " - " + kProgramName;
}

// The host name, as file URIs from this machine may name it.
std::string HostName()
{
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

std::unique_ptr<toolbox::X11Display>& OpenDisplay()
{
    static std::unique_ptr<toolbox::X11Display> display;
    return display;
}

// X keys without a character of their own, and their virtual key codes.
struct SpecialKey {
    KeySym sym;
    UInt16 keyCode;
};

constexpr SpecialKey kSpecialKeys[] = {
    { XK_Return, 36 },
    { XK_Tab, 48 },
    { XK_ISO_Left_Tab, 48 },
    { XK_BackSpace, 51 },
    { XK_Escape, 53 },
    { XK_KP_Enter, 76 },
    { XK_Help, 114 },
    { XK_Insert, 114 },
    { XK_Home, 115 },
    { XK_Page_Up, 116 },
    { XK_Delete, 117 },
    { XK_End, 119 },
    { XK_Page_Down, 121 },
    { XK_Left, 123 },
    { XK_Right, 124 },
    { XK_Down, 125 },
    { XK_Up, 126 },
    { XK_F1, 122 },
    { XK_F2, 120 },
    { XK_F3, 99 },
    { XK_F4, 118 },
    { XK_F5, 96 },
    { XK_F6, 97 },
    { XK_F7, 98 },
    { XK_F8, 100 },
    { XK_F9, 101 },
    { XK_F10, 109 },
    { XK_F11, 103 },
    { XK_F12, 111 },
    { XK_F13, 105 },
    { XK_F14, 107 },
    { XK_F15, 113 },
};

// The virtual key code of an X key from its unshifted keysym; false for keys we do not post (the
// modifier keys themselves, and keys the US layout lacks).
bool VirtualKeyCode(KeySym sym, UInt16* keyCode)
{
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.sym == sym) {
            *keyCode = key.keyCode;
            return true;
        }
    }
    UInt16 modifiers = 0;
    return sym >= 0x20 && sym <= 0x7E && toolbox::USKeyboardLayout::KeyForCharacter(UInt8(sym), keyCode, &modifiers)
        && modifiers == 0;
}

UInt16 ModifiersOfState(unsigned int state)
{
    UInt16 modifiers = 0;
    if (state & ShiftMask)
        modifiers |= shiftKey;
    if (state & LockMask)
        modifiers |= alphaLock;
    if (state & ControlMask)
        modifiers |= cmdKey;
    if (state & Mod1Mask)
        modifiers |= optionKey;
    if (state & Mod4Mask)
        modifiers |= controlKey;
    return modifiers;
}

unsigned int ButtonStateMask(unsigned int button)
{
    return button == Button3 ? Button3Mask : Button1Mask;
}

Point GlobalPoint(int x, int y)
{
    Point size = toolbox::ScreenSize();
    return Point { SInt16(std::clamp(y, 0, size.v - 1)), SInt16(std::clamp(x, 0, size.h - 1)) };
}

const UInt32* ScreenRow(short v)
{
    const BitMap* bits = toolbox::ScreenBits();
    return reinterpret_cast<const UInt32*>(bits->baseAddr + long(v - bits->bounds.top) * (bits->rowBytes & 0x7FFF));
}

// The root window's property of 32-bit items, or an empty list.
std::vector<long> RootProperty(Display* display, int screen, const char* name, Atom type)
{
    Atom property = XInternAtom(display, name, True);
    if (property == None)
        return {};
    Atom actualType;
    int format;
    unsigned long count;
    unsigned long after;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(display, RootWindow(display, screen), property, 0, 64, False, type, &actualType, &format,
            &count, &after, &data)
            == Success
        && data && format == 32 && actualType == type) {
        auto longs = reinterpret_cast<const long*>(data);
        items.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return items;
}

// The desktop's work area (the root window less panels and docks), else the whole root window.
Point WorkAreaSize(Display* display, int screen)
{
    std::vector<long> area = RootProperty(display, screen, "_NET_WORKAREA", XA_CARDINAL);
    if (area.size() >= 4 && area[2] > 0 && area[3] > 0)
        return Point { SInt16(std::min<long>(area[3], kMaxPixelMapSide)),
            SInt16(std::min<long>(area[2], kMaxPixelMapSide)) };
    return Point { SInt16(std::min(DisplayHeight(display, screen), int(kMaxPixelMapSide))),
        SInt16(std::min(DisplayWidth(display, screen), int(kMaxPixelMapSide))) };
}

// A window manager that follows the desktop conventions names its check window on the root window.
bool HasWindowManager(Display* display, int screen)
{
    return !RootProperty(display, screen, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

// The screen's size when the window opens. Beside other programs it is the program's usual size, as far as the
// work area has room for it, and the user sizes it from there. Without a window manager nobody can move or size
// the window, and the program is all the display shows: its screen is the whole display, as a Mac's is.
Point OpeningScreenSize(Display* display, int screen)
{
    Point room = WorkAreaSize(display, screen);
    if (!HasWindowManager(display, screen))
        return room;
    return Point { std::min(kMainDeviceHeight, room.v), std::min(kMainDeviceWidth, room.h) };
}

// The shift that puts an 8-bit channel into a TrueColor mask (whose top 8 bits receive it).
int ChannelShift(unsigned long mask)
{
    return mask ? int(std::bit_width(mask)) - 8 : 0;
}

void LogOnce(const char* displayName, const char* reason)
{
    static bool logged = false;
    if (logged)
        return;
    logged = true;
    std::fprintf(
        stderr, "X11 window: %s on display \"%s\"; running without a window\n", reason, displayName ? displayName : "");
}

// A refused request costs a redraw at most: log it instead of ending the program, as Xlib would.
int LogProtocolError(Display*, XErrorEvent* error)
{
    std::fprintf(
        stderr, "X11 window: request %d refused (error %d)\n", int(error->request_code), int(error->error_code));
    return 0;
}

bool gTriedEnvironment = false;

// The event loop's pass: opens the window on the first one when DISPLAY is set, then reads its input.
int PumpX11()
{
    toolbox::X11Display::OpenNamedByEnvironment();
    toolbox::X11Display* display = toolbox::X11Display::Current();
    return display ? display->Pump() : -1;
}

const bool gPumpInstalled = [] {
    toolbox::SetEventSourcePump(PumpX11);
    return true;
}();

} // namespace

namespace toolbox {

namespace {

bool gFullScreen = false;

} // namespace

void X11Display::SetFullScreen(bool on)
{
    if (gFullScreen == on)
        return;
    gFullScreen = on;
    if (X11Display* display = Current())
        display->ApplyFullScreen(on);
}

bool X11Display::IsFullScreen()
{
    return gFullScreen;
}

void X11Display::ApplyFullScreen(bool on)
{
    const Atom state = XInternAtom(mDisplay, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(mDisplay, "_NET_WM_STATE_FULLSCREEN", False);
    if (HasWindowManager(mDisplay, mScreen)) {
        XEvent message {};
        message.xclient.type = ClientMessage;
        message.xclient.window = mWindow;
        message.xclient.message_type = state;
        message.xclient.format = 32;
        message.xclient.data.l[0] = on ? 1 : 0; // add or remove
        message.xclient.data.l[1] = long(fullScreen);
        message.xclient.data.l[3] = 1; // a normal application
        XSendEvent(mDisplay, RootWindow(mDisplay, mScreen), False, SubstructureRedirectMask | SubstructureNotifyMask,
            &message);
        XFlush(mDisplay);
        return;
    }
    if (on) {
        Window root = 0, child = 0;
        unsigned int border = 0, depth = 0;
        XGetGeometry(mDisplay, mWindow, &root, &mSavedX, &mSavedY, &mSavedWidth, &mSavedHeight, &border, &depth);
        XTranslateCoordinates(mDisplay, mWindow, root, 0, 0, &mSavedX, &mSavedY, &child);
        const unsigned long atom = fullScreen;
        XChangeProperty(
            mDisplay, mWindow, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&atom), 1);
        XMoveResizeWindow(mDisplay, mWindow, 0, 0, unsigned(DisplayWidth(mDisplay, mScreen)),
            unsigned(DisplayHeight(mDisplay, mScreen)));
    } else {
        XDeleteProperty(mDisplay, mWindow, state);
        if (mSavedWidth > 0 && mSavedHeight > 0)
            XMoveResizeWindow(mDisplay, mWindow, mSavedX, mSavedY, mSavedWidth, mSavedHeight);
    }
    XFlush(mDisplay);
}

X11Display* X11Display::Current()
{
    return OpenDisplay().get();
}

bool X11Display::Open(const char* displayName)
{
    Close();
    XSetErrorHandler(LogProtocolError);
    _XDisplay* connection = XOpenDisplay(displayName);
    if (!connection) {
        LogOnce(displayName, "cannot connect");
        return false;
    }
    Point size = OpeningScreenSize(connection, DefaultScreen(connection));
    toolbox::ResizeScreen(size.h, size.v);
    std::unique_ptr<X11Display> display(new X11Display(connection, DefaultScreen(connection)));
    if (!display->CreateWindow()) {
        LogOnce(displayName, "no 24-bit TrueColor visual");
        return false;
    }
    OpenDisplay() = std::move(display);
    OpenDisplay()->Refresh();
    return true;
}

void X11Display::OpenNamedByEnvironment()
{
    if (gTriedEnvironment)
        return;
    gTriedEnvironment = true;
    const char* name = std::getenv("DISPLAY");
    if (name && *name && !Current())
        Open(name);
}

void X11Display::Close()
{
    OpenDisplay().reset();
}

X11Display::X11Display(_XDisplay* display, int screen)
    : mDisplay(display)
    , mScreen(screen)
    , mWidth(toolbox::ScreenSize().h)
    , mHeight(toolbox::ScreenSize().v)
    , mKeysDown(kKeyCodeCount)
{
}

X11Display::~X11Display()
{
    DestroyImage();
    if (mGC)
        XFreeGC(mDisplay, mGC);
    if (mWindow)
        XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
}

bool X11Display::CreateWindow()
{
    XVisualInfo visual;
    if (!XMatchVisualInfo(mDisplay, mScreen, 24, TrueColor, &visual))
        return false;
    mVisual = visual.visual;
    mRedShift = ChannelShift(visual.red_mask);
    mGreenShift = ChannelShift(visual.green_mask);
    mBlueShift = ChannelShift(visual.blue_mask);

    XSetWindowAttributes attributes {};
    attributes.colormap = XCreateColormap(mDisplay, RootWindow(mDisplay, mScreen), visual.visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    // What stays in the window when it changes size stays where it was, as it does on the screen.
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask
        | KeyPressMask | KeyReleaseMask | FocusChangeMask | LeaveWindowMask;
    mWindow = XCreateWindow(mDisplay, RootWindow(mDisplay, mScreen), 0, 0, unsigned(mWidth), unsigned(mHeight), 0, 24,
        InputOutput, visual.visual, CWColormap | CWBackPixel | CWBorderPixel | CWBitGravity | CWEventMask, &attributes);
    mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);
    NameWindow();
    Atom deleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(mDisplay, mWindow, &deleteWindow, 1);
    mDeleteWindowAtom = deleteWindow;
    // Files can be dropped on the window.
    long dragVersion = kDragVersion;
    XChangeProperty(mDisplay, mWindow, AtomNamed(mDisplay, "XdndAware"), XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&dragVersion), 1);
    // Held keys repeat as presses only, so a repeat can be told from a new stroke.
    XkbSetDetectableAutoRepeat(mDisplay, True, nullptr);
    if (!CreateImage())
        return false;
    // The window shows all of the screen from the start.
    Rect screen = ScreenBounds();
    NoteDrawn(ScreenBits(), screen);
    XMapWindow(mDisplay, mWindow);
    XFlush(mDisplay);
    return true;
}

// Tells the desktop which program the window belongs to: title, class, host, process and icon.
void X11Display::NameWindow()
{
    char title[] = "Quorvex";
    char instanceName[] = "quorvex";
    XTextProperty name {};
    char* names[] = { title };
    XStringListToTextProperty(names, 1, &name);
    mTitle = title;
    XSizeHints size {};
    size.flags = PMinSize;
    size.min_width = size.min_height = kMinScreenSide;
    XWMHints hints {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XClassHint classHint { instanceName, title };
    // Also names the host (WM_CLIENT_MACHINE).
    XSetWMProperties(mDisplay, mWindow, &name, &name, nullptr, 0, &size, &hints, &classHint);
    XFree(name.value);

    SetTitle(title);
    long pid = long(getpid());
    XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&pid), 1);
    std::vector<UInt32> icon = ApplicationIcon::Pixels();
    if (!icon.empty()) {
        // Xlib takes 32-bit items as longs.
        std::vector<long> items { ApplicationIcon::kSide, ApplicationIcon::kSide };
        items.insert(items.end(), icon.begin(), icon.end());
        XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, "_NET_WM_ICON", False), XA_CARDINAL, 32,
            PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
    }
}

bool X11Display::CreateImage()
{
    mPixels.assign(size_t(mWidth) * size_t(mHeight), 0);
    // The pixels are kept in this processor's byte order; Xlib swaps them when the server differs.
    mImage = XCreateImage(mDisplay, static_cast<Visual*>(mVisual), 24, ZPixmap, 0,
        reinterpret_cast<char*>(mPixels.data()), unsigned(mWidth), unsigned(mHeight), 32, mWidth * 4);
    if (!mImage)
        return false;
    mImage->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return true;
}

void X11Display::DestroyImage()
{
    if (!mImage)
        return;
    mImage->data = nullptr; // the pixels belong to mPixels
    XDestroyImage(mImage);
    mImage = nullptr;
}

int X11Display::Pump()
{
    // Sending may make Xlib read events that arrive meanwhile: they are taken too before the loop waits.
    do {
        while (XPending(mDisplay)) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            mLastEventTime = UpTimeMicroseconds();
            Handle(event);
        }
        CheckHeldButton();
        FollowWindowSize();
        FollowTitle();
        ShowChanges();
        XFlush(mDisplay);
    } while (XQLength(mDisplay) > 0);
    return ConnectionNumber(mDisplay);
}

void X11Display::Refresh()
{
    ShowChanges();
    XSync(mDisplay, False);
}

void X11Display::FollowWindowSize()
{
    if (!mWindowResized)
        return;
    mWindowResized = false;
    // Out of memory, the screen keeps its size and the window shows what fits of it.
    ResizeScreen(short(std::clamp(mWindowWidth, int(kMinScreenSide), int(kMaxPixelMapSide))),
        short(std::clamp(mWindowHeight, int(kMinScreenSide), int(kMaxPixelMapSide))));
}

bool X11Display::MatchScreenSize()
{
    Point size = ScreenSize();
    if (mImage && size.h == mWidth && size.v == mHeight)
        return true;
    DestroyImage();
    mWidth = size.h;
    mHeight = size.v;
    return CreateImage();
}

void X11Display::ShowChanges()
{
    if (!MatchScreenSize())
        return;
    for (const Rect& area : TakeScreenChanges()) {
        for (short v = area.top; v < area.bottom; ++v) {
            const UInt32* screen = ScreenRow(v);
            UInt32* pixels = &mPixels[size_t(v) * size_t(mWidth)];
            for (short h = area.left; h < area.right; ++h) {
                UInt32 word = screen[h];
                pixels[h] = (Red32(word) << mRedShift) | (Green32(word) << mGreenShift) | (Blue32(word) << mBlueShift);
            }
        }
        PutArea(area);
    }
}

void X11Display::PutArea(const Rect& area)
{
    Rect r = { std::max<short>(area.top, 0), std::max<short>(area.left, 0), std::min(area.bottom, mHeight),
        std::min(area.right, mWidth) };
    if (r.left < r.right && r.top < r.bottom)
        XPutImage(mDisplay, mWindow, mGC, mImage, r.left, r.top, r.left, r.top, unsigned(r.right - r.left),
            unsigned(r.bottom - r.top));
}

void X11Display::Handle(const XEvent& event)
{
    switch (event.type) {
    case Expose: {
        const XExposeEvent& area = event.xexpose;
        if (mImage)
            PutArea(Rect { SInt16(std::clamp(area.y, 0, 32767)), SInt16(std::clamp(area.x, 0, 32767)),
                SInt16(std::clamp(area.y + area.height, 0, 32767)),
                SInt16(std::clamp(area.x + area.width, 0, 32767)) });
        break;
    }
    case ConfigureNotify:
        mWindowResized = mWindowResized || event.xconfigure.width != mWidth || event.xconfigure.height != mHeight;
        mWindowWidth = event.xconfigure.width;
        mWindowHeight = event.xconfigure.height;
        break;
    case ButtonPress:
    case ButtonRelease:
        HandleButton(event, event.type == ButtonPress);
        break;
    case MotionNotify:
        HandleMotion(event);
        break;
    case KeyPress:
    case KeyRelease:
        HandleKey(event, event.type == KeyPress);
        break;
    case ClientMessage:
        HandleClientMessage(event);
        break;
    case SelectionNotify:
        HandleDroppedData(event);
        break;
    case FocusIn:
    case FocusOut:
        HandleFocus(event, event.type == FocusIn);
        break;
    case LeaveNotify:
        // Another client took the pointer while a button was held: no release will come, so the press ends here.
        if (event.xcrossing.mode == NotifyGrab && mButtonHeld)
            PostRelease(event.xcrossing.x, event.xcrossing.y, event.xcrossing.state);
        break;
    default:
        break;
    }
}

void X11Display::HandleFocus(const XEvent& event, bool in)
{
    const XFocusChangeEvent& focus = event.xfocus;
    // Grabs and focus that only follows the pointer move no keyboard focus between programs.
    if (focus.mode != NotifyNormal || focus.detail == NotifyPointer || focus.detail == NotifyInferior)
        return;
    if (in != mInBackground)
        return;
    mInBackground = !in;
    toolbox::PostSuspendResume(in);
}

void X11Display::HandleButton(const XEvent& event, bool press)
{
    const XButtonEvent& button = event.xbutton;
    if (button.button >= kWheelUp && button.button <= kWheelRight) {
        // A turn is a press; its release says nothing more.
        if (press) {
            bool sideways = button.button >= kWheelLeft || (button.state & ShiftMask);
            bool back = button.button == kWheelUp || button.button == kWheelLeft;
            toolbox::PostMouseWheel(
                GlobalPoint(button.x, button.y), SInt16(back ? -1 : 1), sideways, ModifiersOfState(button.state));
        }
        return;
    }
    if (button.button != Button1 && button.button != Button3)
        return;
    if (!press) {
        if (button.button == mButtonHeld)
            PostRelease(button.x, button.y, button.state);
        return;
    }
    // A second press of the held button means its release was lost on the way: the hand let go before it.
    if (mButtonHeld == button.button)
        PostRelease(button.x, button.y, button.state);
    else if (mButtonHeld)
        return; // one button at a time, as on a one-button mouse
    mButtonHeld = button.button;
    UInt16 modifiers = ModifiersOfState(button.state);
    if (button.button == Button3)
        modifiers |= controlKey;
    toolbox::PostMouseDown(GlobalPoint(button.x, button.y), modifiers);
}

void X11Display::HandleMotion(const XEvent& event)
{
    const XMotionEvent& motion = event.xmotion;
    if (mButtonHeld && !(motion.state & ButtonStateMask(mButtonHeld)))
        PostRelease(motion.x, motion.y, motion.state);
    toolbox::PostMouseMove(GlobalPoint(motion.x, motion.y));
}

void X11Display::CheckHeldButton()
{
    UInt64 now = UpTimeMicroseconds();
    if (!mButtonHeld || now - mLastEventTime < kHeldButtonCheckMicroseconds)
        return;
    mLastEventTime = now;
    Window root;
    Window child;
    int rootX;
    int rootY;
    int x;
    int y;
    unsigned int state;
    if (!XQueryPointer(mDisplay, mWindow, &root, &child, &rootX, &rootY, &x, &y, &state))
        return;
    // Events that came before the answer (the release itself, perhaps) are read first.
    if (XQLength(mDisplay) > 0 || (state & ButtonStateMask(mButtonHeld)))
        return;
    PostRelease(x, y, state);
}

void X11Display::PostRelease(int x, int y, unsigned int state)
{
    UInt16 modifiers = ModifiersOfState(state);
    if (mButtonHeld == Button3)
        modifiers |= controlKey;
    mButtonHeld = 0;
    toolbox::PostMouseUp(GlobalPoint(x, y), modifiers);
}

void X11Display::HandleKey(const XEvent& event, bool press)
{
    XKeyEvent key = event.xkey;
    UInt16 keyCode;
    if (!VirtualKeyCode(XLookupKeysym(&key, 0), &keyCode))
        return;
    unsigned x11Code = key.keycode % kKeyCodeCount;
    EventKind what = press ? (mKeysDown[x11Code] ? autoKey : keyDown) : keyUp;
    if (!press && !mKeysDown[x11Code])
        return;
    mKeysDown[x11Code] = press;
    UInt16 modifiers = ModifiersOfState(key.state);
    EventRecord record;
    record.what = what;
    record.message = (UInt32(keyCode) << 8) | toolbox::USKeyboardLayout::Character(keyCode, modifiers);
    record.when = TickCount();
    record.where = GlobalPoint(key.x, key.y);
    record.modifiers = UInt16(modifiers | (mButtonHeld ? 0 : btnState));
    toolbox::EventQueue::Shared().Post(record);
}

void X11Display::HandleClientMessage(const XEvent& event)
{
    const XClientMessageEvent& message = event.xclient;
    if (message.format != 32)
        return;
    if (message.message_type == AtomNamed(mDisplay, "WM_PROTOCOLS")
        && (unsigned long)message.data.l[0] == mDeleteWindowAtom)
        toolbox::PostQuitAppleEventToSelf();
    else if (message.message_type == AtomNamed(mDisplay, "XdndEnter"))
        HandleDragEnter(event);
    else if (message.message_type == AtomNamed(mDisplay, "XdndPosition"))
        HandleDragPosition(event);
    else if (message.message_type == AtomNamed(mDisplay, "XdndDrop"))
        HandleDrop(event);
    else if (message.message_type == AtomNamed(mDisplay, "XdndLeave"))
        ForgetDrag();
}

void X11Display::HandleDragEnter(const XEvent& event)
{
    const XClientMessageEvent& message = event.xclient;
    ForgetDrag();
    mDragSource = (unsigned long)message.data.l[0];
    mDragVersion = int((unsigned long)message.data.l[1] >> 24);
    const Atom files = AtomNamed(mDisplay, "text/uri-list");
    std::vector<long> types;
    if (message.data.l[1] & 1) {
        // More than three types: the source lists them in a property of its window.
        Atom actualType;
        int format;
        unsigned long count;
        unsigned long after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mDisplay, mDragSource, AtomNamed(mDisplay, "XdndTypeList"), 0, 256, False, XA_ATOM,
                &actualType, &format, &count, &after, &data)
                == Success
            && data && format == 32)
            types.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
        if (data)
            XFree(data);
    } else {
        types.assign(message.data.l + 2, message.data.l + 5);
    }
    mDragHasFiles = std::find(types.begin(), types.end(), long(files)) != types.end();
}

void X11Display::HandleDragPosition(const XEvent& event)
{
    const XClientMessageEvent& message = event.xclient;
    unsigned long source = (unsigned long)message.data.l[0];
    if (source != mDragSource)
        return;
    // The pointer in the root window's coordinates, packed as x << 16 | y.
    const unsigned long packed = (unsigned long)message.data.l[2];
    int x = 0;
    int y = 0;
    Window child;
    if (XTranslateCoordinates(mDisplay, RootWindow(mDisplay, mScreen), mWindow, int((packed >> 16) & 0xFFFF),
            int(packed & 0xFFFF), &x, &y, &child))
        mDragPoint = GlobalPoint(x, y);
    // Accepted anywhere on the window (an empty rectangle: ask again at every move), as a copy.
    SendDragAnswer(source, "XdndStatus", mDragHasFiles ? 1 : 0, 0,
        mDragHasFiles ? long(AtomNamed(mDisplay, "XdndActionCopy")) : long(None));
}

void X11Display::HandleDrop(const XEvent& event)
{
    const XClientMessageEvent& message = event.xclient;
    if ((unsigned long)message.data.l[0] != mDragSource)
        return;
    if (!mDragHasFiles) {
        FinishDrop(false);
        return;
    }
    Time when = mDragVersion >= 1 ? Time(message.data.l[2]) : CurrentTime;
    XConvertSelection(mDisplay, AtomNamed(mDisplay, "XdndSelection"), AtomNamed(mDisplay, "text/uri-list"),
        AtomNamed(mDisplay, kDropProperty), mWindow, when);
}

void X11Display::HandleDroppedData(const XEvent& event)
{
    const XSelectionEvent& selection = event.xselection;
    if (!mDragSource || selection.selection != AtomNamed(mDisplay, "XdndSelection"))
        return;
    std::string list;
    if (selection.property != None) {
        Atom actualType;
        int format;
        unsigned long count;
        unsigned long after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mDisplay, mWindow, selection.property, 0, 1 << 20, True, AnyPropertyType, &actualType,
                &format, &count, &after, &data)
                == Success
            && data && format == 8)
            list.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
    }
    std::vector<std::string> paths = FilePathsOfUriList(list, HostName());
    // The drag is over for the source before the files are handed on: taking them may run the event loop.
    const unsigned long source = mDragSource;
    const int version = mDragVersion;
    ForgetDrag();
    bool opened = !paths.empty() && (TakeDroppedFiles(paths, mDragPoint) || OpenDroppedFiles(paths));
    mDragSource = source;
    mDragVersion = version;
    FinishDrop(opened);
}

bool X11Display::TakeDroppedFiles(const std::vector<std::string>& paths, Point where)
{
    return gFileDropReceiver && gFileDropReceiver(paths, where);
}

bool X11Display::OpenDroppedFiles(const std::vector<std::string>& paths)
{
    std::vector<std::string> leftOut;
    bool opened = PostOpenDocumentsToSelf(paths, &leftOut) == noErr && leftOut.size() < paths.size();
    for (const std::string& path : leftOut)
        std::fprintf(stderr, "Quorvex: \"%s\" is not a file that can be opened\n", path.c_str());
    return opened;
}

void X11Display::FinishDrop(bool accepted)
{
    if (mDragVersion >= 2) {
        SendDragAnswer(mDragSource, "XdndFinished", accepted ? 1 : 0,
            accepted ? long(AtomNamed(mDisplay, "XdndActionCopy")) : long(None), 0);
    }
    ForgetDrag();
}

void X11Display::SendDragAnswer(unsigned long source, const char* type, long l1, long l2, long l4)
{
    XEvent reply {};
    reply.xclient.type = ClientMessage;
    reply.xclient.display = mDisplay;
    reply.xclient.window = source;
    reply.xclient.message_type = AtomNamed(mDisplay, type);
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = long(mWindow);
    reply.xclient.data.l[1] = l1;
    reply.xclient.data.l[2] = l2;
    reply.xclient.data.l[4] = l4;
    XSendEvent(mDisplay, source, False, NoEventMask, &reply);
}

void X11Display::ForgetDrag()
{
    mDragSource = 0;
    mDragVersion = 0;
    mDragHasFiles = false;
}

void X11Display::SetFrontTitleSource(FrontTitleSource source)
{
    gFrontTitleSource = source;
}

void X11Display::SetFileDropReceiver(FileDropReceiver receiver)
{
    gFileDropReceiver = receiver;
}

void X11Display::FollowTitle()
{
    std::string title = WindowTitle();
    if (title != mTitle)
        SetTitle(title);
}

void X11Display::SetTitle(const std::string& utf8)
{
    mTitle = utf8;
    // The old property in Latin-1 as far as it goes; the desktop's in UTF-8.
    std::string latin1;
    for (char c : utf8)
        latin1 += (c & 0x80) ? '?' : c;
    XStoreName(mDisplay, mWindow, latin1.c_str());
    Atom utf8Type = AtomNamed(mDisplay, "UTF8_STRING");
    for (const char* property : { "_NET_WM_NAME", "_NET_WM_ICON_NAME" })
        XChangeProperty(mDisplay, mWindow, AtomNamed(mDisplay, property), utf8Type, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
}

} // namespace toolbox
