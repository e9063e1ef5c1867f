/*
 * Draws one of four owned colour icons, chosen from the pressed flag and the value, and turns
 * mouse clicks into a routine call and a broadcast. DoClick follows the mouse through TrackPress
 * when tracking is on, flips the value if the pane toggles, and then reports. Without tracking it
 * reports at once and leaves the value alone. SetValue changes the value from code and can
 * broadcast, but does not call the click routine.
 */
#include "controls/CClickIconPane.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/events/Events.h"
#include "views/CApplication.h"
#include "views/CDrawingEnvironment.h"

namespace {

enum : short { kOffPressed = 1, kOn = 2, kOnPressed = 3 };

CIconHandle LoadIcon(short id)
{
    // GetCIcon gives null for a missing resource as well as for lack of memory; both fail here as
    // memFullErr.
    CIconHandle icon = GetCIcon(id);
    if (!icon)
        Failure(memFullErr, 0);
    return icon;
}

} // namespace

CClickIconPane::CClickIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing, short baseIconID, short argument)
    : CPane(enclosure, supervisor, 0, 0, hEncl, vEncl, aHSizing, aVSizing)
{
    SetBaseIcon(baseIconID);
    if (offIcon) {
        const Rect& bounds = (**offIcon).iconPMap.bounds;
        // The pane starts at 0 by 0 and only its bottom and right edges move, so a 32 by 32 icon
        // gives a delta of 0, 0, 32, 32. With base 0 there is no icon and the pane stays empty.
        Rect delta { 0, 0, short(bounds.bottom - bounds.top), short(bounds.right - bounds.left) };
        ChangeSize(&delta, false);
    }
    callbackArgument = argument != 0 ? std::intptr_t(argument) : reinterpret_cast<std::intptr_t>(enclosure);
    SetWantsClicks(true);
}

CClickIconPane::~CClickIconPane()
{
    DisposeIcons();
}

void CClickIconPane::DisposeIcons()
{
    for (CIconHandle* icon : { &offIcon, &offPressedIcon, &onIcon, &onPressedIcon }) {
        if (*icon)
            DisposeCIcon(*icon);
        *icon = nullptr;
    }
}

void CClickIconPane::SetBaseIcon(short baseIconID)
{
    if (baseIconID == 0)
        return;
    // All four or none: the pane keeps its old icons when one is missing.
    CIconHandle loaded[4] {};
    ScopeGuard release([&loaded] {
        for (CIconHandle icon : loaded)
            if (icon)
                DisposeCIcon(icon);
    });
    for (short n = 0; n < 4; ++n)
        loaded[n] = LoadIcon(short(baseIconID + n));
    DisposeIcons();
    offIcon = loaded[0];
    offPressedIcon = loaded[kOffPressed];
    onIcon = loaded[kOn];
    onPressedIcon = loaded[kOnPressed];
    // The pane owns the icons from here on, so the guard must no longer dispose of them. Neither
    // size nor screen is updated; that is left to the caller.
    release.Dismiss();
}

CIconHandle CClickIconPane::CurrentIcon() const
{
    if (toggles && value)
        return pressed ? onPressedIcon : onIcon;
    return pressed ? offPressedIcon : offIcon;
}

void CClickIconPane::Draw(const Rect*)
{
    CIconHandle icon = CurrentIcon();
    if (!icon)
        return;
    CDrawingEnvironment saved;
    // Icon plotting can be tinted by the port's colours, so they are set to black on white until
    // the saved environment returns.
    BackColor(whiteColor);
    ForeColor(blackColor);
    Rect box;
    FrameToQDR(&frame, &box);
    // The transforms are added, not combined by bits: an extra of 1 on a disabled pane would give
    // 1 + 1 = 2, a different transform.
    short transform = short((IsActive() && GetEnabled() ? kTransformNone : kTransformDisabled) + extraTransform);
    PlotCIconHandle(&box, kAlignAbsoluteCenter, IconTransformType(transform), icon);
}

void CClickIconPane::DrawNow()
{
    if (!ReallyVisible())
        return;
    Prepare(true);
    Draw(nullptr);
}

bool CClickIconPane::TrackPress()
{
    Rect box;
    FrameToQDR(&frame, &box);
    bool inside = true;
    pressed = true;
    DrawNow();
    while (WaitMouseUp()) {
        Point mouse;
        GetMouse(&mouse);
        // Redraws only when the mouse crosses the edge. On other passes the tracking routine runs,
        // whether the mouse is inside or out.
        if (bool now = PtInRect(mouse, &box); now != inside) {
            inside = now;
            pressed = now;
            DrawNow();
        } else if (trackingRoutine) {
            trackingRoutine(callbackArgument);
        }
        CThread::Yield(0);
        // Other threads may have changed the port during the yield.
        Prepare(true);
    }
    pressed = false;
    DrawNow();
    return inside;
}

void CClickIconPane::DoClick(Point, short, long)
{
    if (!GetEnabled())
        return;
    Prepare(true);
    if (tracks) {
        bool inside = TrackPress();
        if (toggles) {
            // A one-way pane that is already on stops here, so clicking it again reports nothing.
            if (!inside || (oneWay && value))
                return;
            value = !value;
            DrawNow();
        } else if (!inside) {
            return;
        }
    }
    ReportClick();
}

void CClickIconPane::ReportClick()
{
    Rect saved = gDialogZoomRect;
    ScopeGuard restore([&saved] { gDialogZoomRect = saved; });
    FrameToGlobalR(&frame, &gDialogZoomRect);
    // The routine must not delete the pane, which still has to broadcast afterwards.
    if (clickRoutine)
        clickRoutine(callbackArgument);
    BroadcastChange(kClickIconClicked, nullptr);
}

void CClickIconPane::SetValue(Boolean newValue, Boolean broadcast)
{
    if (bool(newValue) == bool(value))
        return;
    value = newValue;
    DrawNow();
    if (broadcast && !(oneWay && !value))
        BroadcastChange(kClickIconClicked, nullptr);
}
