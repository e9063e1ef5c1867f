#pragma once

// The screen shown in one X11 window, for a person using the program on an X desktop. The screen takes the
// window's size: at first the program's usual size within the desktop's work area (the whole display when no
// window manager runs, since nothing could size the window then), then whatever size the window is given. Only the
// areas drawn since they were last shown are sent to the server. The window's mouse and keys are posted as events
// (EventDriver.h) at the matching global points. Modifier keys: Shift is shift, Caps Lock is caps lock, Control is
// command (so Control-Q quits and Control-C copies, as Linux users expect), Alt (Mod1) is option and Super (Mod4) is
// control. The right mouse button is a control-click (a contextual-menu click); the wheel turns are posted as wheel
// turns (EventDriver.h; with Shift, or the sideways buttons, horizontal). Closing the window asks the program to quit
// with a 'quit' Apple event. The window names its program to the desktop (class "quorvex" / "Quorvex", process id, host
// and icon) and its title names the front document
// ("probe - Quorvex"). Files dropped on the window from a file manager (the XDND protocol, version 5, as
// "text/uri-list") reach the program as an open-documents Apple event, as files named on the command line do.
//
// The event loop opens the window by itself on its first pass when DISPLAY names an X server; without
// DISPLAY, or when the server cannot be reached (logged once), the program runs headless. Everything
// here runs on the main thread.

#include "toolbox/base/MacTypes.h"

#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
struct _XImage;
struct _XGC;
union _XEvent;

namespace toolbox {

class X11Display {
public:
    // The open window, or null when headless.
    static X11Display* Current();
    // Opens the window on the named X display (null: DISPLAY), replacing one already open. False, with
    // the reason logged, when there is no server or it offers no 24-bit TrueColor visual.
    static bool Open(const char* displayName);
    // Opens the window once on the display DISPLAY names, unless one is open or it was tried before. The event
    // loop's first pass does it; a program calls it first when its screen's size must be known from the start
    // (the places of its first windows).
    static void OpenNamedByEnvironment();
    static void Close();

    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // Posts the X events waiting, follows a new window size and sends what changed on the screen. Answers
    // the descriptor on which the server's next events arrive.
    int Pump();
    // Sends every area of the screen drawn since it was last shown, and waits until the server has drawn it.
    void Refresh();
    // The X window's id (for tools that capture it).
    unsigned long WindowID() const { return mWindow; }

    // Puts the window into the desktop's full-screen state (_NET_WM_STATE_FULLSCREEN) or takes it out again;
    // without a window manager the window takes that state and the whole display itself, and gets its former
    // place back when it leaves. Headless only the state is kept.
    static void SetFullScreen(bool on);
    static bool IsFullScreen();

    // Where the window's title finds the name of the front document (Mac Roman; empty: none). The window
    // manager installs it.
    typedef void (*FrontTitleSource)(Str255 title);
    static void SetFrontTitleSource(FrontTitleSource source);

    // Who is offered files another program drops on the window, with where they were dropped (global): true when
    // it took them. The drag layer installs it; files nobody takes open as documents.
    typedef bool (*FileDropReceiver)(const std::vector<std::string>& paths, Point where);
    static void SetFileDropReceiver(FileDropReceiver receiver);

private:
    X11Display(_XDisplay* display, int screen);

    bool CreateWindow();
    void NameWindow();
    bool CreateImage();
    void DestroyImage();
    void Handle(const _XEvent& event);
    void HandleButton(const _XEvent& event, bool press);
    // The pointer moved with the held button up: its release never reached the window.
    void HandleMotion(const _XEvent& event);
    // While the button is held and the server has been quiet for a while, asks it whether the button still is:
    // a release can fail to reach the window (the window unmapped or its grab broken mid-press, a press sent
    // without the button). The program then sees the release it missed instead of waiting for it forever.
    void CheckHeldButton();
    // Posts the release of the held button at (x, y) in the window.
    void PostRelease(int x, int y, unsigned int state);
    void HandleKey(const _XEvent& event, bool press);
    void HandleClientMessage(const _XEvent& event);
    // A drag from another program: entering, moving over, leaving and dropping on the window.
    void HandleDragEnter(const _XEvent& event);
    void HandleDragPosition(const _XEvent& event);
    void HandleDrop(const _XEvent& event);
    // The dropped list arrived (or could not be had): its files are opened, and the source is told.
    void HandleDroppedData(const _XEvent& event);
    // Offers dropped files to the windows under the point, then opens what none took as documents.
    static bool TakeDroppedFiles(const std::vector<std::string>& paths, Point where);
    static bool OpenDroppedFiles(const std::vector<std::string>& paths);
    void FinishDrop(bool accepted);
    // A client message to the drag's source: our window, then the message's items 1, 2 and 4.
    void SendDragAnswer(unsigned long source, const char* type, long l1, long l2, long l4);
    void ForgetDrag();
    // Names the front document in the window's title when it changed.
    void FollowTitle();
    void SetTitle(const std::string& utf8);
    // The window losing the keyboard focus to another one sends the program to the background (a suspend
    // event); getting it back brings it forward again (a resume event).
    void HandleFocus(const _XEvent& event, bool in);
    // Gives the screen the window's size when the window changed size.
    void FollowWindowSize();
    void ApplyFullScreen(bool on);
    // Gives the image the screen's size; false when it could not be made.
    bool MatchScreenSize();
    // Converts the changed screen areas into the image and sends them.
    void ShowChanges();
    void PutArea(const Rect& area);

    _XDisplay* mDisplay;
    int mScreen;
    unsigned long mWindow = 0;
    _XGC* mGC = nullptr;
    _XImage* mImage = nullptr;
    void* mVisual = nullptr;
    unsigned long mDeleteWindowAtom = 0;
    short mWidth;
    short mHeight;
    // The window's size as the server last told it, and whether the screen has yet to follow it.
    int mWindowWidth = 0;
    int mWindowHeight = 0;
    bool mWindowResized = false;
    int mRedShift = 16;
    int mGreenShift = 8;
    int mBlueShift = 0;
    // What the window shows, in the visual's layout.
    std::vector<UInt32> mPixels;
    // The X button held (Button1 or Button3), 0 for none; when the server last sent us an event.
    unsigned int mButtonHeld = 0;
    UInt64 mLastEventTime = 0;
    bool mInBackground = false;
    std::vector<bool> mKeysDown;
    std::string mTitle;
    // The drag under way: its source window (0: none), the protocol version it speaks, whether it offers files.
    unsigned long mDragSource = 0;
    int mDragVersion = 0;
    bool mDragHasFiles = false;
    // The window's place before it went full screen without a window manager.
    int mSavedX = 0, mSavedY = 0;
    unsigned int mSavedWidth = 0, mSavedHeight = 0;
    // Where the drag's pointer last was on the window (global).
    Point mDragPoint {};
};

} // namespace toolbox
