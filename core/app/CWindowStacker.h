#pragma once

#include "toolbox/base/MacTypes.h"
#include "views/CDecorator.h"

class CDocker;
class CWindow;

// How the windows are arranged, kept by the application for the whole process.
struct StackingInfo {
    enum : SInt16 { kStack = 0, kStackAndResize = 1, kTileAbove = 2, kTileBeside = 3 };
    // 0 stack, 1 stack and resize, 2 tile (above each other when fewer than four), 3 tile (side by side).
    SInt16 mode;
    SInt16 placed;
    // The next window's content top-left, global.
    SInt16 h;
    SInt16 v;
    SInt16 hStep;
    SInt16 vStep;
    SInt16 rows;
    SInt16 columns;
    // Also arrange the visible palette docks.
    UInt8 stackFloaters;
    UInt8 spare1;
    UInt32 spare2;
    // The size given to each arranged window.
    SInt16 height;
    SInt16 width;
};

// The application's decorator: new windows are placed in staggered columns, and on command every visible document
// window is stacked from the top left (each 18 pixels right and 16 down from the one behind it) or tiled in a grid
// over the screen.
class CWindowStacker : public CDecorator {
public:
    CWindowStacker();

    virtual void StackWindows(StackingInfo* info);
    // Dialog dialogID chooses the mode and whether the docks follow; false when cancelled or not made.
    virtual Boolean DoStackingDialog(short dialogID, StackingInfo* info);
    // The visible windows of the desktop that are neither modal nor floating.
    virtual short CountVisibleWindows();
    virtual void StackFloaters(StackingInfo* info);
    // The docks of the application's docker that are in use, neither iconised nor hidden.
    virtual short CountVisibleDocks();

    // Only staggers: the window keeps its size.
    void PlaceNewWindow(CWindow* window) override;
    void StaggerWindow(CWindow* window) override;
    // Keeps the window clear of the shown palettes, shrinking it when it does not fit beside them; with the
    // new-window preference to centre new windows, it is centred in the room the palettes leave. Windows opened
    // one after another cascade in that room, each down and right of the one before and made smaller when the
    // room is too small for the step.
    void PlaceDocumentWindow(CWindow* window) override;

    // The part of the screen where windows may stand that the shown palettes leave free: between them, else the
    // largest band above, below, left or right of them all, else the largest gap among them (the whole of it when
    // they leave too little anywhere).
    static Rect RoomBesidePalettes();
    // Whether the new-window preferences ask to centre new windows.
    static bool CentreNewWindows();

    // The grid and window size of a tiling of count windows over area; at least one column and one row.
    static void PlanTiling(StackingInfo* info, short count, const Rect& area);

protected:
    short columnCount;

private:
    // Moves (and in mode 1 sizes) one window to the next stacking place.
    static void StackStep(CWindow* window, StackingInfo* info);
    static Rect AvailableArea();
    static CDocker* Docker();
    // How far down and right of the room's corner a new window goes: the place of a centred window in its
    // cascade, or what its stagger gave it.
    Point CascadeOffset(CWindow* window, const Rect& room, const Rect& borders);
    static Point StaggerOffset(const Rect& structure, const Rect& room);
    static Point LimitedOffset(Point offset, const Rect& room);
};
