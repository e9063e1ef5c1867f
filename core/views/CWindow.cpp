#include "views/CWindow.h"

#include "foundation/CDesktop.h"
#include "foundation/CDirector.h"
#include "foundation/Failure.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/Resources.h"
#include "views/CPane.h"

#include <map>

namespace {

constexpr short kMinWindowSide = 64;

// The framework windows by the key in their reference constant.
std::map<SInt32, CWindow*>& WindowsByKey()
{
    static std::map<SInt32, CWindow*> windows;
    return windows;
}

SInt32 NextWindowKey()
{
    static SInt32 lastKey = 0;
    do {
        lastKey = lastKey == 0x7FFFFFFF ? 1 : lastKey + 1;
    } while (WindowsByKey().count(lastKey));
    return lastKey;
}

bool IsModalClass(WindowClass windowClass)
{
    return windowClass == kModalWindowClass || windowClass == kMovableModalWindowClass
        || windowClass == kAlertWindowClass || windowClass == kMovableAlertWindowClass;
}

} // namespace

CWindow::CWindow(short windowID, Boolean isFloating, CDirector* supervisor)
    : CView(nullptr, supervisor)
    , eraseOnUpdate(true)
    , bufferedUpdate(false)
    , macWindow(nullptr)
    , floating(isFloating)
    , actClick(false)
    , hiddenOnSuspend(false)
    , windowKey(0)
    , updateBuffer(nullptr)
{
    macWindow = GetNewCWindow(windowID, nullptr, reinterpret_cast<WindowRef>(-1));
    if (!macWindow)
        FailIfNoResource(nullptr);
    Register();
}

CWindow::CWindow(WindowClass windowClass, const Rect& contentBounds, ConstStr255Param title, CDirector* supervisor)
    : CView(nullptr, supervisor)
    , eraseOnUpdate(true)
    , bufferedUpdate(false)
    , macWindow(nullptr)
    , floating(windowClass == kFloatingWindowClass)
    , actClick(false)
    , hiddenOnSuspend(false)
    , windowKey(0)
    , updateBuffer(nullptr)
{
    WindowAttributes attributes = windowClass == kDocumentWindowClass ? kWindowStandardDocumentAttributes
        : windowClass == kFloatingWindowClass                         ? kWindowStandardFloatingAttributes
                                                                      : kWindowNoAttributes;
    FailIfOSErr(CreateNewWindow(windowClass, attributes, &contentBounds, &macWindow));
    if (title)
        SetWTitle(macWindow, title);
    Register();
}

void CWindow::Register()
{
    windowKey = NextWindowKey();
    WindowsByKey()[windowKey] = this;
    SetWindowKind(macWindow, kFrameworkWindowKind);
    SetWRefCon(macWindow, windowKey);
    visible = IsWindowVisible(macWindow);
    wantsClicks = true;
    itsEnclosure = gDesktop;
    if (gDesktop)
        gDesktop->AddWind(this);
}

CWindow::~CWindow()
{
    if (CDirector::cTaskWindow == this)
        CDirector::cTaskWindow = nullptr;
    // The desktop may delete a window before its director does.
    if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
        director->ForgetWindow(this);
    if (gDesktop)
        gDesktop->RemoveWind(this);
    // The window is no subview of the desktop: it is listed there as a window.
    itsEnclosure = nullptr;
    while (CountSubviews() > 0)
        delete GetNthSubview(1);
    WindowsByKey().erase(windowKey);
    DisposeWindow(macWindow);
    macWindow = nullptr;
}

void CWindow::Show()
{
    if (gDesktop)
        gDesktop->ShowWind(this);
    else
        ShowWindow(macWindow);
    visible = true;
    if (floating)
        Activate();
}

void CWindow::Hide()
{
    if (gDesktop)
        gDesktop->HideWind(this);
    else
        HideWindow(macWindow);
    visible = false;
    if (floating)
        Deactivate();
}

void CWindow::Activate()
{
    if (active)
        return;
    CView::Activate();
    if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
        director->ActivateWind(this);
}

void CWindow::Deactivate()
{
    if (!active)
        return;
    CView::Deactivate();
    if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
        director->DeactivateWind(this);
}

void CWindow::HideSuspend()
{
    if (floating && visible) {
        HideWindow(macWindow);
        hiddenOnSuspend = true;
    }
}

void CWindow::ShowResume()
{
    if (hiddenOnSuspend) {
        ShowWindow(macWindow);
        hiddenOnSuspend = false;
    }
}

void CWindow::Update()
{
    CGrafPtr port = GetWindowPort(macWindow);
    Rect bounds;
    GetPortBounds(port, &bounds);
    BeginUpdate(macWindow);
    // Without a buffer the update is drawn straight into the window.
    if (bufferedUpdate && !QDIsPortBuffered(port)
        && NewGWorld(&updateBuffer, 32, &bounds, nullptr, nullptr, 0) != noErr)
        updateBuffer = nullptr;
    try {
        DrawPanes(&bounds);
    } catch (...) {
        CopyUpdateBuffer(nullptr);
        EndUpdate(macWindow);
        throw;
    }
    CopyUpdateBuffer(&bounds);
    EndUpdate(macWindow);
}

void CWindow::DrawPanes(const Rect* area)
{
    Prepare(true);
    if (eraseOnUpdate)
        EraseRect(area);
    for (long n = 1; n <= CountSubviews(); ++n) {
        auto* pane = dynamic_cast<CPane*>(GetNthSubview(n));
        if (pane && pane->ReallyVisible()) {
            pane->Prepare(true);
            pane->Draw(area);
        }
    }
}

// Copies the buffered update (when area is given) to the window and disposes of the buffer.
void CWindow::CopyUpdateBuffer(const Rect* area)
{
    if (updateBuffer) {
        GWorldPtr buffer = updateBuffer;
        updateBuffer = nullptr;
        if (area) {
            Prepare(true);
            CopyBits(
                GetPortBitMapForCopyBits(buffer), GetPortBitMapForCopyBits(GetMacPort()), area, area, srcCopy, nullptr);
        }
        DisposeGWorld(buffer);
    }
    ForceNextPrepare();
}

Boolean CWindow::IsFloating()
{
    return floating;
}

Boolean CWindow::IsModal()
{
    WindowClass windowClass = 0;
    GetWindowClass(macWindow, &windowClass);
    return IsModalClass(windowClass);
}

CGrafPtr CWindow::GetMacPort()
{
    return updateBuffer ? updateBuffer : GetWindowPort(macWindow);
}

void CWindow::Prepare(Boolean force)
{
    if (!force && cPreparedView == this)
        return;
    SetPort(GetMacPort());
    SetOrigin(0, 0);
    Rect bounds;
    ClipRect(GetPortBounds(GetMacPort(), &bounds));
    cPreparedView = this;
}

void CWindow::Select()
{
    if (gDesktop) {
        gDesktop->SelectWind(this);
        return;
    }
    ShowWindow(macWindow);
    visible = true;
    SelectWindow(macWindow);
}

Boolean CWindow::WantsActClick()
{
    return actClick;
}

void CWindow::DispatchClick(EventRecord* event)
{
    Point local = GlobalToWindow(event->where);
    CView* target = this;
    for (long n = CountSubviews(); n >= 1; --n) {
        auto* pane = dynamic_cast<CPane*>(GetNthSubview(n));
        if (CView* hit = pane ? pane->FindClickTarget(local) : nullptr) {
            target = hit;
            break;
        }
    }
    CountClicks(target, event);
    gLastViewHit = target;
    target->DoClick(local, short(event->modifiers), long(event->when));
}

void CWindow::DispatchCursor(Point where, RgnHandle mouseRgn)
{
    Point local = GlobalToWindow(where);
    if (CPane* pane = CPane::VisibleSubpaneAt(this, local))
        pane->DispatchCursor(where, mouseRgn);
    else
        AdjustCursor(where, mouseRgn);
}

void CWindow::UserDrag(EventRecord* event)
{
    if (gDesktop)
        gDesktop->DragWind(this, event);
    else
        DragWindow(macWindow, event->where, nullptr);
    ForceNextPrepare();
}

void CWindow::UserResize(EventRecord* event)
{
    Rect limits { kMinWindowSide, kMinWindowSide, 32767, 32767 };
    long size = GrowWindow(macWindow, event->where, &limits);
    if (size != 0)
        ChangeSize(short(size & 0xFFFF), short(size >> 16));
}

void CWindow::UserClose()
{
    if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
        director->CloseWind(this);
}

void CWindow::UserZoom(short part)
{
    ZoomWindow(macWindow, part, false);
    ForceNextPrepare();
}

void CWindow::Move(short h, short v)
{
    MoveWindow(macWindow, h, v, false);
    ForceNextPrepare();
}

void CWindow::ChangeSize(short width, short height)
{
    SizeWindow(macWindow, width, height, true);
    ForceNextPrepare();
}

void CWindow::SetTitle(ConstStr255Param title)
{
    SetWTitle(macWindow, title);
}

void CWindow::GetTitle(Str255 title)
{
    GetWTitle(macWindow, title);
}

CCollaborator* CWindow::GetSelection()
{
    return nullptr;
}

void CWindow::GetWindowStructureRegion(RgnHandle region)
{
    GetWindowRegion(macWindow, kWindowStructureRgn, region);
}

void CWindow::GetWindowContentRegion(RgnHandle region)
{
    GetWindowRegion(macWindow, kWindowContentRgn, region);
}

Point CWindow::GlobalToWindow(Point global) const
{
    Rect content;
    GetWindowBounds(macWindow, kWindowContentRgn, &content);
    return Point { short(global.v - content.top), short(global.h - content.left) };
}

CWindow* GetTCLWindowFromMacWindow(WindowRef window)
{
    if (!window || GetWindowKind(window) != kFrameworkWindowKind)
        return nullptr;
    auto found = WindowsByKey().find(GetWRefCon(window));
    if (found == WindowsByKey().end() || found->second->GetMacWindow() != window)
        return nullptr;
    return found->second;
}
