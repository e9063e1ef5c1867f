#pragma once

// The screen shown in one X11 window, for a person using the program on an X desktop. The window is
// redrawn where the screen changed, and its mouse and keys are posted as events (EventDriver.h) at the
// matching global points. Modifier keys: Shift is shift, Caps Lock is caps lock, Control is command
// (so Control-Q quits and Control-C copies, as Linux users expect), Alt (Mod1) is option and Super
// (Mod4) is control. The right mouse button is a control-click (a contextual-menu click); the wheel is
// ignored. Closing the window asks the program to quit with a 'quit' Apple event.
//
// The event loop opens the window by itself on its first pass when DISPLAY names an X server; without
// DISPLAY, or when the server cannot be reached (logged once), the program runs headless. Everything
// here runs on the main thread.

#include "toolbox/base/MacTypes.h"

#include <chrono>
#include <memory>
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
    static void Close();

    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // Posts the X events waiting and, at most once a tick, redraws what changed on the screen.
    void Pump();
    // Redraws every part of the window whose screen pixels changed since they were last shown, and waits
    // until the server has drawn them.
    void Refresh();
    // The X window's id (for tools that capture it).
    unsigned long WindowID() const { return mWindow; }

private:
    X11Display(_XDisplay* display, int screen);

    bool CreateImage();
    void Handle(const _XEvent& event);
    void HandleButton(const _XEvent& event, bool press);
    void HandleKey(const _XEvent& event, bool press);
    void HandleClientMessage(const _XEvent& event);
    // Copies the changed pixels of row v into the image: their columns [left, right), or false for none.
    bool TakeChangedRow(short v, short* left, short* right);
    void PutArea(short top, short left, short bottom, short right);

    _XDisplay* mDisplay;
    int mScreen;
    unsigned long mWindow = 0;
    _XGC* mGC = nullptr;
    _XImage* mImage = nullptr;
    unsigned long mDeleteWindowAtom = 0;
    short mWidth;
    short mHeight;
    int mRedShift = 16;
    int mGreenShift = 8;
    int mBlueShift = 0;
    // What the window shows: the screen's 0x00RRGGBB words, and the same pixels in the visual's layout.
    std::vector<UInt32> mShown;
    std::vector<UInt32> mPixels;
    bool mButtonDown = false;
    std::vector<bool> mKeysDown;
    std::chrono::steady_clock::time_point mLastRefresh {};
};

} // namespace toolbox
