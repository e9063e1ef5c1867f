/*
 * Keeps the list of framework windows and routes mouse-downs and cursor tracking to them. Two
 * orders are in play: indexes count places in the list, while the top window is found by walking
 * the Window Manager's stacking from the front. GetTopWindow decides which window is activated,
 * whether a modal window blocks a click and which area is left to the desktop's cursor. A
 * mouse-down goes through DispatchClick, which settles the desk, the menu bar and the frame parts
 * itself and hands content clicks on.
 */
#include "views/CDesktop.h"

#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Menus.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CWindow.h"

#include <cstdlib>

CDesktop* gDesktop = nullptr;

namespace {

constexpr short kDragInset = 4;
constexpr int kClickDistance = 4;
constexpr short kBeepDuration = 3;

WindowClass ClassOf(WindowRef window)
{
    // The result code is not looked at: if no class is stored, the 0 set here remains, and it
    // matches none of the classes tested below.
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    return windowClass;
}

// The layers from which the top window is taken: documents, and the modal windows above them.
bool IsTopWindowClass(WindowRef window)
{
    const WindowClass windowClass = ClassOf(window);
    return windowClass == kDocumentWindowClass || windowClass == kModalWindowClass
        || windowClass == kMovableModalWindowClass;
}

// A window of those layers that is not modal: a framework window that is no modal dialog, or a document window.
bool IsWorkWindow(WindowRef window)
{
    // For a framework window its own IsModal decides, whatever its Window Manager class; the class
    // counts for other windows alone.
    if (CWindow* object = GetTCLWindowFromMacWindow(window))
        return !object->IsModal();
    return ClassOf(window) == kDocumentWindowClass;
}

void ShowWindowObject(CWindow* window)
{
    window->Show();
}

void HideWindowObject(CWindow* window)
{
    window->Hide();
}

void UpdateWindowObject(CWindow* window)
{
    window->Update();
}

} // namespace

CDesktop::CDesktop(CBureaucrat* supervisor)
    : CView(nullptr, supervisor)
    , desktopBounds {}
    , itsWindows(nullptr)
{
    visible = true;
    enabled = true;
    wantsClicks = true;
    // Window drags are limited to this area: it must not be left empty.
    GetRegionBounds(GetGrayRgn(), &desktopBounds);
    itsWindows = new CList<CWindow>(CArray::kDefaultBlockSize);
}

CDesktop::~CDesktop()
{
    // Each window leaves the list as it is deleted.
    while (itsWindows->GetNumItems() > 0) {
        CWindow* window = itsWindows->FirstItem();
        delete window;
        itsWindows->Remove(window);
    }
    // The list and gDesktop are kept until the windows are gone, so that a window being destroyed
    // can still take itself out through them.
    delete itsWindows;
    itsWindows = nullptr;
    if (gDesktop == this)
        gDesktop = nullptr;
}

void CDesktop::AddWind(CWindow* window)
{
    itsWindows->Add(window);
}

void CDesktop::RemoveWind(CWindow* window)
{
    if (IsWindowVisible(window->GetMacWindow()))
        HideWind(window);
    itsWindows->Remove(window);
}

void CDesktop::SelectWind(CWindow* window)
{
    window->Show();
    SelectWindow(window->GetMacWindow());
}

void CDesktop::ShowWind(CWindow* window)
{
    ShowWindow(window->GetMacWindow());
}

void CDesktop::HideWind(CWindow* window)
{
    HideWindow(window->GetMacWindow());
}

void CDesktop::DragWind(CWindow* window, EventRecord* event)
{
    Rect limit { short(desktopBounds.top + kDragInset), short(desktopBounds.left + kDragInset),
        short(desktopBounds.bottom - kDragInset), short(desktopBounds.right - kDragInset) };
    DragWindow(window->GetMacWindow(), event->where, &limit);
}

void CDesktop::UpdateWindows()
{
    itsWindows->DoForEach(UpdateWindowObject);
}

CWindow* CDesktop::GetTopWindow()
{
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        if (IsWindowVisible(window) && IsTopWindowClass(window))
            return GetTCLWindowFromMacWindow(window);
    }
    return nullptr;
}

CWindow* CDesktop::GetTopDocumentWindow()
{
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        // Modal windows are skipped, but a document window that has no framework object ends the
        // search with null instead of uncovering a framework window behind it.
        if (IsWindowVisible(window) && IsTopWindowClass(window) && IsWorkWindow(window))
            return GetTCLWindowFromMacWindow(window);
    }
    return nullptr;
}

Boolean CDesktop::GetTopWindowIsModal()
{
    CWindow* top = GetTopWindow();
    // With no framework window on top the answer is false, even when the frontmost window is a
    // modal one that has no framework object.
    return top && top->IsModal();
}

void CDesktop::GetBounds(Rect* bounds)
{
    *bounds = desktopBounds;
}

CWindow* CDesktop::GetLastModal(Boolean* anyVisible)
{
    *anyVisible = false;
    CWindow* lastModal = nullptr;
    for (long n = 1; n <= GetNumWindows(); ++n) {
        CWindow* window = NthWindow(n);
        // The first window that is not modal ends the walk. For a list of modal A, modal B, plain
        // C and modal D the result is B, and D has no say in anyVisible.
        if (!window->IsModal())
            break;
        lastModal = window;
        if (window->IsVisible())
            *anyVisible = true;
    }
    return lastModal;
}

CWindow* CDesktop::NthWindow(long n)
{
    return n >= 1 && n <= GetNumWindows() ? itsWindows->NthItem(n) : nullptr;
}

long CDesktop::GetWindowIndex(CWindow* window)
{
    // Offset counts from 0 and gives -1 for an absent window, which become 1 and 0 here.
    return itsWindows->Offset(window) + 1;
}

long CDesktop::GetNumWindows()
{
    return itsWindows->GetNumItems();
}

void CDesktop::DoForEachWindow(void (*routine)(CWindow* window, long argument), long argument)
{
    itsWindows->DoForEach1(routine, argument);
}

CWindow* CDesktop::FirstSuccessWindow(Boolean (*test)(CWindow* window, long argument), long argument)
{
    return itsWindows->FindItem1(test, argument);
}

Boolean CDesktop::SetIndex(CWindow* window, long index)
{
    long current = GetWindowIndex(window);
    if (current == index)
        return true;
    long count = GetNumWindows();
    // An index out of range is pulled to the nearest end: with five windows 9 becomes 5 and -2
    // becomes 1. The comparison with the current place is then repeated, since the pulled index
    // may be the place the window already has.
    index = index < 1 ? 1 : index > count ? count : index;
    if (index == current)
        return true;
    CWindow* there = NthWindow(index);
    // The window now at that place decides: a plain window may not take the place of a modal one.
    if (!there || (there->IsModal() && !window->IsModal()))
        return false;
    if (index == 1) {
        SelectWind(window);
        return true;
    }
    // Taking the window out shifts the ones after it forward, so the neighbour depends on the
    // direction. From place 2 to 4 it goes behind window 4; from 4 to 2 it goes behind window 1.
    // Index 1 was handled above, so index - 1 is at least 1.
    CWindow* behind = NthWindow(index >= current ? index : index - 1);
    SendBehind(window->GetMacWindow(), behind->GetMacWindow());
    return true;
}

void CDesktop::GetAperture(LongRect* aperture) const
{
    QDToLongRect(&desktopBounds, aperture);
}

Boolean CDesktop::Contains(Point where)
{
    return CRect(desktopBounds).Contains(where);
}

void CDesktop::Show()
{
    if (visible)
        return;
    visible = true;
    itsWindows->DoForEach(ShowWindowObject);
}

void CDesktop::Hide()
{
    if (!visible)
        return;
    visible = false;
    itsWindows->DoForEach(HideWindowObject);
    // A hidden desktop does not stay the gopher: the role goes up to its supervisor.
    if (gGopher == this && itsSupervisor)
        itsSupervisor->BecomeGopher(true);
}

void CDesktop::Activate()
{
    if (CWindow* top = GetTopWindow())
        top->Activate();
}

void CDesktop::Deactivate()
{
    if (CWindow* top = GetTopWindow())
        top->Deactivate();
}

Boolean CDesktop::ReallyVisible()
{
    // The desktop is built without an enclosure, so its own flag settles the matter.
    return visible;
}

void CDesktop::DispatchClick(EventRecord* event)
{
    WindowRef macWindow = nullptr;
    WindowPartCode part = FindWindow(event->where, &macWindow);
    CWindow* window = GetTCLWindowFromMacWindow(macWindow);
    // While a modal window is on top, a click in any other window just beeps. FindWindow gives no
    // window for the desk and the menu bar, so they pass this test: the desk beeps below, and the
    // menu bar keeps working.
    if (macWindow && GetTopWindowIsModal() && window != GetTopWindow()) {
        SysBeep(kBeepDuration);
        return;
    }
    switch (part) {
    case inDesk:
        if (GetTopWindowIsModal())
            SysBeep(kBeepDuration);
        else
            ClickOnDesk(event);
        return;
    case inMenuBar:
        ClickInMenuBar(event);
        return;
    default:
        break;
    }
    // What remains are parts of a window; one without a framework object gets nothing from here
    // on.
    if (!window)
        return;
    switch (part) {
    case inContent:
        ClickInContent(window, event);
        break;
    case inDrag:
        window->UserDrag(event);
        break;
    case inGrow:
        window->UserResize(event);
        break;
    case inGoAway:
        // TrackGoAway follows the mouse until the button is released and is true if that happened
        // inside the box, so the user can still back out by moving away. TrackBox below works the
        // same way.
        if (TrackGoAway(macWindow, event->where))
            window->UserClose();
        break;
    case inZoomIn:
    case inZoomOut:
        if (TrackBox(macWindow, event->where, part))
            window->UserZoom(part);
        break;
    default:
        break;
    }
}

void CDesktop::ClickInContent(CWindow* window, EventRecord* event)
{
    bool inFront = FrontWindow() == window->GetMacWindow();
    // A click on a window that is inactive, or floating but not in front, first selects it. That
    // uses the click up unless the window wants activating clicks too; then it is activated here,
    // so that it is active before the click reaches it.
    if (!window->IsActive() || (window->IsFloating() && !inFront)) {
        window->Select();
        if (!window->WantsActClick())
            return;
        window->Activate();
    }
    if (window->GetWantsClicks()) {
        // Windows are updated before the click is passed on, so that a handler that tracks the
        // mouse does not start with updates still waiting.
        UpdateWindows();
        window->DispatchClick(event);
    } else {
        ClickOnDesk(event);
    }
}

void CDesktop::ClickInMenuBar(EventRecord* event)
{
    // Menus are brought up to date before MenuSelect shows them, so that the user chooses from the
    // current state.
    if (gBartender)
        gBartender->UpdateAllMenus();
    SInt32 choice = MenuSelect(event->where);
    // The high half of the choice is the menu and the low half the item: 0x00810003 is item 3 of
    // menu 129. A menu of 0 means that nothing was chosen.
    short menuID = short(choice >> 16);
    if (menuID != 0 && gGopher && gBartender)
        gGopher->DoCommand(gBartender->FindCmdNumber(menuID, short(choice & 0xFFFF)));
    // MenuSelect leaves the chosen title highlighted; clearing it last keeps it lit while the
    // command runs.
    HiliteMenu(0);
}

void CDesktop::ClickOnDesk(EventRecord* event)
{
    CountClicks(this, event);
    DoClick(event->where, short(event->modifiers), long(event->when));
}

void CDesktop::DoMouseUp(EventRecord*)
{
}

Boolean CDesktop::HitSamePart(Point pointA, Point pointB)
{
    return std::abs(pointA.h - pointB.h) <= kClickDistance && std::abs(pointA.v - pointB.v) <= kClickDistance;
}

void CDesktop::DispatchCursor(Point where, RgnHandle mouseRgn)
{
    if (gInBackground)
        return;
    WindowRef macWindow = nullptr;
    WindowPartCode part = FindWindow(where, &macWindow);
    if (part == inContent || part == inGrow) {
        CWindow* window = GetTCLWindowFromMacWindow(macWindow);
        // An inactive window gets no say over the cursor; the mouse over it is treated like the
        // mouse over the desktop.
        if (window && window->IsActive()) {
            window->DispatchCursor(where, mouseRgn);
            return;
        }
    }
    if (part == inMenuBar) {
        SetThemeCursor(kThemeArrowCursor);
        const Rect& screen = (**GetMainDevice()).gdRect;
        // The region covers just the menu bar strip, the area for which this arrow was chosen.
        SetRectRgn(mouseRgn, screen.left, screen.top, screen.right, short(screen.top + GetMBarHeight()));
        return;
    }
    AdjustCursor(where, mouseRgn);
}

void CDesktop::AdjustCursor(Point, RgnHandle mouseRgn)
{
    SetThemeCursor(kThemeArrowCursor);
    // The region ends up as the desktop without the top window's content. The mouse leaves it on
    // entering that content, where the window may want another cursor.
    CopyRgn(GetGrayRgn(), mouseRgn);
    if (CWindow* top = GetTopWindow()) {
        toolbox::OwnedRegion content;
        FailIfNull(content.get());
        top->GetWindowContentRegion(content.get());
        DiffRgn(mouseRgn, content.get(), mouseRgn);
    }
}
