/*
 * Turns pane clicks into window coordinates for the Control Manager, either to find the part hit
 * or to track it with a timer running. The timer is installed before tracking starts and removed
 * once it ends.
 */
#include "shared/widgets/ThumbTracking.h"

#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "views/CControl.h"

namespace {

constexpr EventTimerInterval kTickInterval = 0.01;

Point InWindow(CControl& control, Point hitPt)
{
    LongPt inFrame;
    control.QDToFrame(hitPt, &inFrame);
    Point inWindow;
    control.FrameToWind(&inFrame, &inWindow);
    return inWindow;
}

} // namespace

ControlPartCode ThumbTrackingPart(CControl& control, Point hitPt)
{
    const Point inWindow = InWindow(control, hitPt);
    control.Prepare(true);
    const ControlPartCode part = TestControl(control.GetMacControl(), inWindow);
    PenNormal();
    return part;
}

short TrackThumbWithTimer(
    CControl& control, Point hitPt, ControlActionUPP action, EventLoopTimerProcPtr tick, void* data)
{
    EventLoopTimerRef timer = nullptr;
    if (OSStatus error = InstallEventLoopTimer(
            GetCurrentEventLoop(), kEventDurationNoWait, kTickInterval, NewEventLoopTimerUPP(tick), data, &timer))
        Failure(error, 0);
    // The guard also removes the timer when tracking throws, so tick is not called with data the
    // caller may have given up.
    ScopeGuard removeTimer([timer] { RemoveEventLoopTimer(timer); });
    ControlRef macControl = control.GetMacControl();
    // Read first, because tracking can change the control's value.
    const short before = GetControlValue(macControl);
    HandleControlClick(macControl, InWindow(control, hitPt), 0, action);
    return before;
}
