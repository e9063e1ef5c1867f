#include "toolbox/events/X11Display.h"

#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/EventQueue.h"
#include "toolbox/events/USKeyboardLayout.h"
#include "toolbox/quickdraw/Screen.h"

// X names its cursor type as the Event Manager names its cursor record.
#define Cursor XCursor
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef Cursor

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr auto kRefreshInterval = std::chrono::milliseconds(15);
constexpr int kKeyCodeCount = 256;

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

// The event loop's pass: opens the window on the first one when DISPLAY is set, then reads its input.
bool PumpX11()
{
    static bool tried = false;
    if (!tried) {
        tried = true;
        const char* name = std::getenv("DISPLAY");
        if (name && *name && !toolbox::X11Display::Current())
            toolbox::X11Display::Open(name);
    }
    toolbox::X11Display* display = toolbox::X11Display::Current();
    if (display)
        display->Pump();
    return display;
}

const bool gPumpInstalled = [] {
    toolbox::SetEventSourcePump(PumpX11);
    return true;
}();

} // namespace

namespace toolbox {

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
    std::unique_ptr<X11Display> display(new X11Display(connection, DefaultScreen(connection)));
    if (!display->CreateImage()) {
        LogOnce(displayName, "no 24-bit TrueColor visual");
        return false;
    }
    OpenDisplay() = std::move(display);
    OpenDisplay()->Refresh();
    return true;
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
    if (mImage) {
        mImage->data = nullptr; // the pixels belong to mPixels
        XDestroyImage(mImage);
    }
    if (mGC)
        XFreeGC(mDisplay, mGC);
    if (mWindow)
        XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
}

bool X11Display::CreateImage()
{
    XVisualInfo visual;
    if (!XMatchVisualInfo(mDisplay, mScreen, 24, TrueColor, &visual))
        return false;
    mRedShift = ChannelShift(visual.red_mask);
    mGreenShift = ChannelShift(visual.green_mask);
    mBlueShift = ChannelShift(visual.blue_mask);

    XSetWindowAttributes attributes {};
    attributes.colormap = XCreateColormap(mDisplay, RootWindow(mDisplay, mScreen), visual.visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.event_mask
        = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask;
    mWindow = XCreateWindow(mDisplay, RootWindow(mDisplay, mScreen), 0, 0, unsigned(mWidth), unsigned(mHeight), 0, 24,
        InputOutput, visual.visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);

    // The window keeps the screen's size: it shows the screen pixel for pixel.
    XSizeHints hints {};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = mWidth;
    hints.min_height = hints.max_height = mHeight;
    XSetWMNormalHints(mDisplay, mWindow, &hints);
    XStoreName(mDisplay, mWindow, "Quorvex");
    Atom deleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(mDisplay, mWindow, &deleteWindow, 1);
    mDeleteWindowAtom = deleteWindow;
    // Held keys repeat as presses only, so a repeat can be told from a new stroke.
    XkbSetDetectableAutoRepeat(mDisplay, True, nullptr);

    size_t count = size_t(mWidth) * size_t(mHeight);
    mShown.assign(count, 0);
    mPixels.assign(count, 0);
    // The pixels are kept in this processor's byte order; Xlib swaps them when the server differs.
    mImage = XCreateImage(mDisplay, visual.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(mPixels.data()),
        unsigned(mWidth), unsigned(mHeight), 32, mWidth * 4);
    if (!mImage)
        return false;
    mImage->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    // Everything differs from the start, so the first refresh draws the whole screen.
    for (short v = 0; v < mHeight; ++v) {
        const UInt32* screen = ScreenRow(v);
        std::transform(screen, screen + mWidth, &mShown[size_t(v) * size_t(mWidth)], [](UInt32 w) { return ~w; });
    }
    XMapWindow(mDisplay, mWindow);
    XFlush(mDisplay);
    return true;
}

void X11Display::Pump()
{
    while (XPending(mDisplay)) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        Handle(event);
    }
    auto now = std::chrono::steady_clock::now();
    if (now - mLastRefresh >= kRefreshInterval)
        Refresh();
}

void X11Display::Refresh()
{
    mLastRefresh = std::chrono::steady_clock::now();
    short band = 0;
    short left = mWidth;
    short right = 0;
    for (short v = 0; v <= mHeight; ++v) {
        short rowLeft;
        short rowRight;
        if (v < mHeight && TakeChangedRow(v, &rowLeft, &rowRight)) {
            if (left > right)
                band = v;
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
            continue;
        }
        if (left < right)
            PutArea(band, left, v, right);
        left = mWidth;
        right = 0;
    }
    XSync(mDisplay, False);
}

bool X11Display::TakeChangedRow(short v, short* left, short* right)
{
    const UInt32* screen = ScreenRow(v);
    UInt32* shown = &mShown[size_t(v) * size_t(mWidth)];
    if (std::memcmp(screen, shown, size_t(mWidth) * 4) == 0)
        return false;
    short first = 0;
    while (screen[first] == shown[first])
        ++first;
    short last = mWidth;
    while (screen[last - 1] == shown[last - 1])
        --last;
    UInt32* pixels = &mPixels[size_t(v) * size_t(mWidth)];
    for (short h = first; h < last; ++h) {
        UInt32 word = screen[h];
        shown[h] = word;
        pixels[h]
            = ((word >> 16 & 0xFF) << mRedShift) | ((word >> 8 & 0xFF) << mGreenShift) | ((word & 0xFF) << mBlueShift);
    }
    *left = first;
    *right = last;
    return true;
}

void X11Display::PutArea(short top, short left, short bottom, short right)
{
    XPutImage(mDisplay, mWindow, mGC, mImage, left, top, left, top, unsigned(right - left), unsigned(bottom - top));
}

void X11Display::Handle(const XEvent& event)
{
    switch (event.type) {
    case Expose: {
        const XExposeEvent& area = event.xexpose;
        short left = short(std::clamp(area.x, 0, int(mWidth)));
        short top = short(std::clamp(area.y, 0, int(mHeight)));
        short right = short(std::clamp(area.x + area.width, 0, int(mWidth)));
        short bottom = short(std::clamp(area.y + area.height, 0, int(mHeight)));
        if (left < right && top < bottom)
            PutArea(top, left, bottom, right);
        break;
    }
    case ButtonPress:
    case ButtonRelease:
        HandleButton(event, event.type == ButtonPress);
        break;
    case MotionNotify:
        toolbox::PostMouseMove(GlobalPoint(event.xmotion.x, event.xmotion.y));
        break;
    case KeyPress:
    case KeyRelease:
        HandleKey(event, event.type == KeyPress);
        break;
    case ClientMessage:
        HandleClientMessage(event);
        break;
    default:
        break;
    }
}

void X11Display::HandleButton(const XEvent& event, bool press)
{
    const XButtonEvent& button = event.xbutton;
    if (button.button != Button1 && button.button != Button3)
        return;
    if (press == mButtonDown)
        return; // one button at a time, as on a one-button mouse
    mButtonDown = press;
    UInt16 modifiers = ModifiersOfState(button.state);
    if (button.button == Button3)
        modifiers |= controlKey;
    Point where = GlobalPoint(button.x, button.y);
    if (press)
        toolbox::PostMouseDown(where, modifiers);
    else
        toolbox::PostMouseUp(where, modifiers);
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
    record.modifiers = UInt16(modifiers | (mButtonDown ? 0 : btnState));
    toolbox::EventQueue::Shared().Post(record);
}

void X11Display::HandleClientMessage(const XEvent& event)
{
    if (event.xclient.format == 32 && (unsigned long)event.xclient.data.l[0] == mDeleteWindowAtom)
        toolbox::PostQuitAppleEventToSelf();
}

} // namespace toolbox
