#include "CFullScreenProjector.h"

#include "CPlaybackEngine.h"

#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Windows.h"

#include <algorithm>

namespace {

enum : short { kSmallestSide = 200, kLargestSide = 3000 };

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

short Height(const Rect& r)
{
    return short(r.bottom - r.top);
}

} // namespace

CFullScreenProjector::CFullScreenProjector(CDirector* owner, short monitor)
    : CPlugInWindow(kWindowResource, false, owner)
{
    GDHandle device = GetDeviceList();
    for (short n = CPlaybackEngine::UsableMonitor(monitor); n > 0 && device; --n)
        device = GetNextDevice(device);
    Rect screen = device ? (**device).gdRect : Rect { 0, 0, 480, 640 };
    const short width = std::clamp<short>(Width(screen), kSmallestSide, kLargestSide);
    const short height = std::clamp<short>(Height(screen), kSmallestSide, kLargestSide);
    WindowRef window = GetMacWindow();
    MoveWindow(window, screen.left, screen.top, false);
    SizeWindow(window, width, height, true);
    screenRect = Rect { 0, 0, height, width };
    ShowWindow(window);
    SelectWindow(window);
    ObscureCursor();
}

void CFullScreenProjector::SetDisplayLayer(CLayer* layer)
{
    displayLayer = layer;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(GetMacWindow());
    ScopeGuard restore([saved] {
        SetPort(saved);
        CView::ForceNextPrepare();
    });
    DrawContents();
}

void CFullScreenProjector::CalcDisplayRect()
{
    short width = Width(displayRect), height = Height(displayRect);
    if (displayLayer) {
        Rect bounds;
        displayLayer->GetLayerBounds(&bounds);
        width = std::min(Width(bounds), Width(screenRect));
        height = std::min(Height(bounds), Height(screenRect));
    }
    const short left = short((Width(screenRect) - width) / 2), top = short((Height(screenRect) - height) / 2);
    displayRect = Rect { top, left, short(top + height), short(left + width) };
}

Rect CFullScreenProjector::SourceRect() const
{
    Rect bounds;
    displayLayer->GetLayerBounds(&bounds);
    const short width = Width(displayRect), height = Height(displayRect);
    short left = short((bounds.left + bounds.right - width) / 2),
          top = short((bounds.top + bounds.bottom - height) / 2);
    left = std::clamp<short>(left, bounds.left, short(bounds.right - width));
    top = std::clamp<short>(top, bounds.top, short(bounds.bottom - height));
    return Rect { top, left, short(top + height), short(left + width) };
}

void CFullScreenProjector::DrawContents()
{
    CalcDisplayRect();
    RgnHandle outside = NewRgn();
    RgnHandle inside = NewRgn();
    ScopeGuard regions([outside, inside] {
        DisposeRgn(outside);
        DisposeRgn(inside);
    });
    RectRgn(outside, &screenRect);
    RectRgn(inside, &displayRect);
    DiffRgn(outside, inside, outside);
    ForeColor(blackColor);
    PaintRgn(outside);
    DrawImage();
}

void CFullScreenProjector::DrawImage()
{
    if (!displayLayer)
        return;
    // Rendering and the fast copy show the same pixels here: both copy the layer's image into the window.
    Rect source = SourceRect();
    Rect destination = displayRect;
    displayLayer->CopyToPixMap(GetPortPixMap(GetWindowPort(GetMacWindow())), &source, &destination, srcCopy, nullptr);
}

void CFullScreenProjector::Update()
{
    WindowRef window = GetMacWindow();
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    BeginUpdate(window);
    ScopeGuard ends([&] {
        EndUpdate(window);
        SetPort(saved);
        CView::ForceNextPrepare();
    });
    DrawContents();
}
