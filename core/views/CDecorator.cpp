/*
 * Works out where windows go on the main screen and moves them there. Staggering keeps one running
 * position for all windows: StartCycle sets it to the top-left corner, and StaggerWindow uses it
 * and then advances it. The default size is computed once, at construction, from that first
 * position. Centring ignores this state and measures the window and the screen on each call.
 */
#include "views/CDecorator.h"

#include "foundation/Failure.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

CDecorator* gDecorator = nullptr;

namespace {

constexpr short kCycleLeft = 4;
constexpr short kCycleTopBelowMenuBar = 22;
constexpr short kStepRight = 8;
constexpr short kStepDown = 16;
constexpr short kStepsPerCycle = 5;
// Staggering starts afresh while the desktop holds fewer windows than this.
constexpr long kWindowsToKeepStaggering = 3;

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

short Height(const Rect& r)
{
    return short(r.bottom - r.top);
}

} // namespace

CDecorator::CDecorator()
    : wCount(0)
    , staggerStep(1)
    , newWindowWidth(0)
    , newWindowHeight(0)
    , staggerLeft(0)
    , staggerTop(0)
{
    // The cycle must start first, because both sizes are measured from its position. On a 640 by
    // 480 screen with a 20-pixel menu bar the first position is (4, 42), which gives 640 - 4 - 36
    // = 600 by 480 - 42 - 68 = 370.
    StartCycle();
    Rect screen;
    GetMainScreenBoundsRect(&screen);
    newWindowWidth = short(Width(screen) - staggerLeft - 36);
    newWindowHeight = short(Height(screen) - staggerTop - 68);
}

CDecorator::~CDecorator()
{
    if (gDecorator == this)
        gDecorator = nullptr;
}

void CDecorator::StartCycle()
{
    staggerStep = 1;
    staggerLeft = kCycleLeft;
    staggerTop = short(GetMBarHeight() + kCycleTopBelowMenuBar);
}

void CDecorator::PlaceNewWindow(CWindow* window)
{
    StaggerWindow(window);
    window->ChangeSize(newWindowWidth, newWindowHeight);
}

void CDecorator::StaggerWindow(CWindow* window)
{
    if (!gDesktop || gDesktop->GetNumWindows() < kWindowsToKeepStaggering)
        StartCycle();
    // The position is used before it advances. With a 20-pixel menu bar five windows land at (4,
    // 42), (12, 58), (20, 74), (28, 90) and (36, 106), and the sixth is back at (4, 42).
    window->Move(staggerLeft, staggerTop);
    ++wCount;
    if (staggerStep == kStepsPerCycle) {
        StartCycle();
    } else {
        staggerLeft = short(staggerLeft + kStepRight);
        staggerTop = short(staggerTop + kStepDown);
        ++staggerStep;
    }
}

void CDecorator::CenterWindow(CWindow* window)
{
    Rect structure, frame, screen;
    GetWindowStructBoundsRect(window, &structure);
    GetWindowFrameSizes(window, &frame);
    GetMainScreenBoundsRect(&screen);
    short menuBar = GetMBarHeight();
    // A modal window sits a third of the way down, others in the middle.
    int divisor = window->IsModal() ? 3 : 2;
    // Move gets the corner of the content, so the frame's left and top widths are added to the
    // place found for the whole structure. With 480 pixels of height, a 20-pixel menu bar and a
    // structure 200 high, 260 pixels are free: a modal window gets 86 of them above it, another
    // window 130.
    int left = screen.left + frame.left + (Width(screen) - Width(structure)) / 2;
    int top = screen.top + menuBar + frame.top + (Height(screen) - menuBar - Height(structure)) / divisor;
    window->Move(short(left), short(top));
    CView::ForceNextPrepare();
}

void CDecorator::PlaceDocumentWindow(CWindow*)
{
}

short CDecorator::GetWCount()
{
    return wCount;
}

void CDecorator::GetMainScreenBoundsRect(Rect* bounds)
{
    *bounds = (**GetMainDevice()).gdRect;
}

void CDecorator::GetWindowStructBoundsRect(CWindow* window, Rect* bounds)
{
    toolbox::OwnedRegion structure;
    FailIfNull(structure.get());
    window->GetWindowStructureRegion(structure.get());
    GetRegionBounds(structure.get(), bounds);
}

void CDecorator::GetWindowFrameSizes(CWindow* window, Rect* sizes)
{
    GetWindowStructureWidths(window->GetMacWindow(), sizes);
}

void CDecorator::GetWindowGlobalLocation(CWindow* window, short* h, short* v)
{
    Rect structure, frame;
    GetWindowStructBoundsRect(window, &structure);
    GetWindowFrameSizes(window, &frame);
    *h = short(structure.left + frame.left);
    *v = short(structure.top + frame.top);
}
