#pragma once

#include "toolbox/ui/Windows.h"

class CWindow;

// Places windows: staggers new windows down and to the right from the top-left corner of the main screen in
// cycles of five, gives them a default size, or centres a window.
class CDecorator {
public:
    CDecorator();
    virtual ~CDecorator();
    CDecorator(const CDecorator&) = delete;
    CDecorator& operator=(const CDecorator&) = delete;

    void IDecorator() { }

    // StaggerWindow, then the default size.
    virtual void PlaceNewWindow(CWindow* window);
    virtual void StaggerWindow(CWindow* window);
    // Centred across the main screen; a modal window a third of the way down.
    virtual void CenterWindow(CWindow* window);
    virtual short GetWCount();
    // A new document window that was staggered and has taken its size: the application's decorator moves it where
    // the user sees it best; here it stays where it was staggered.
    virtual void PlaceDocumentWindow(CWindow* window);

    static void GetMainScreenBoundsRect(Rect* bounds);
    // The whole window with its frame, global; fails with -108 when no region can be made.
    static void GetWindowStructBoundsRect(CWindow* window, Rect* bounds);
    // The frame's width on each side.
    static void GetWindowFrameSizes(CWindow* window, Rect* sizes);
    // The global position of the window's content.
    static void GetWindowGlobalLocation(CWindow* window, short* h, short* v);

protected:
    short wCount;
    short staggerStep;
    short newWindowWidth;
    short newWindowHeight;
    short staggerLeft;
    short staggerTop;

private:
    void StartCycle();
};

extern CDecorator* gDecorator;
