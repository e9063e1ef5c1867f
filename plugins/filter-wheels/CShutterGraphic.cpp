/*
 * Renders a shutter into an offscreen buffer and copies the finished picture to the destination,
 * so half-drawn blades are not seen. SetState notes the new state and the starting tick; each
 * Animate call turns the time elapsed into a frame number and redraws, until the last frame shows
 * the resting face. The buffer lives for one DrawShutter call only. Callers must keep calling
 * Animate while ShutterStatePending is true.
 */
#include "CShutterGraphic.h"

#include "FilterColours.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CPane.h"
#include "views/CSavedGWorld.h"

#include <algorithm>

using namespace filter_colours;

namespace {

constexpr short kScale = 4;
constexpr short kBufferDepth = 8;

// The large pen of 8 shrinks by the scale of 4 to about 2 pixels on screen; small graphics are not
// scaled and keep 3.
short PenOf(bool large)
{
    return large ? 8 : 3;
}

// Between OpenRgn and CloseRgn the oval is recorded as an outline instead of being drawn. The
// caller disposes of the region.
RgnHandle OvalRegion(const Rect& r)
{
    RgnHandle region = NewRgn();
    OpenRgn();
    FrameOval(&r);
    CloseRgn(region);
    return region;
}

} // namespace

CShutterGraphic::CShutterGraphic(CPane* pane, const Rect* destination, unsigned char large)
    : itsDestRect(*destination)
    , itsLarge(large)
    , itsPane(pane)
{
}

CShutterGraphic::~CShutterGraphic()
{
    delete itsBuffer;
}

void CShutterGraphic::SetDestRect(const Rect* destination)
{
    itsDestRect = *destination;
}

unsigned char CShutterGraphic::GetState()
{
    return itsState;
}

void CShutterGraphic::SetState(unsigned char state, unsigned char animate)
{
    // Without this test, repeating the same state would restart its animation from frame 0.
    if (state == itsState)
        return;
    itsState = state;
    itsFrame = 0;
    itsAnimationStart = TickCount();
    if (animate)
        DrawShutter();
}

void CShutterGraphic::SetAnimationTime(long ticks)
{
    // The time divides the elapsed ticks in Animate, so it must stay above 0.
    if (ticks > 0)
        itsAnimationTime = ticks;
}

bool CShutterGraphic::ShutterStatePending()
{
    return itsFrame < kLastFrame;
}

bool CShutterGraphic::Animate()
{
    if (!ShutterStatePending())
        return false;
    // Unsigned subtraction keeps the difference right even when the tick counter wraps round.
    const long elapsed = long(TickCount() - itsAnimationStart);
    // With the default 6 ticks, 3 elapsed ticks give 3 * 10 / 6 = frame 5. Late calls skip frames
    // and stop at 10, so the duration holds however seldom this runs.
    itsFrame = short(std::min<long>(elapsed * kLastFrame / itsAnimationTime, kLastFrame));
    DrawShutter();
    CGrafPtr port = nullptr;
    GetPort(&port);
    if (port)
        QDFlushPortBuffer(port, nullptr);
    return true;
}

void CShutterGraphic::SetUpBuffer()
{
    delete itsBuffer;
    // Cleared before the allocation, so a failure can't leave a freed pointer for the destructor
    // to delete again.
    itsBuffer = nullptr;
    if (EmptyRect(&itsDestRect))
        return;
    const short scale = itsLarge ? kScale : 1;
    Rect bounds = { 0, 0, short((itsDestRect.bottom - itsDestRect.top) * scale),
        short((itsDestRect.right - itsDestRect.left) * scale) };
    try {
        itsBuffer = new CGWorld(&bounds, kBufferDepth, nullptr, 0);
    } catch (...) {
        itsBuffer = nullptr;
        Failure(memFullErr, 0);
    }
}

void CShutterGraphic::DrawShutter()
{
    if (itsPane)
        itsPane->Prepare(false);
    SetUpBuffer();
    // An empty destination gets no buffer, and nothing is drawn.
    if (!itsBuffer)
        return;
    ScopeGuard release([this] {
        delete itsBuffer;
        itsBuffer = nullptr;
    });
    {
        // The block ends before the copy below, so that the copy goes to the port that was current
        // before and not into the buffer.
        CSavedGWorld saved;
        CGWLocker drawing(itsBuffer, true);
        RenderAShutterFrame();
    }
    Rect from;
    itsBuffer->GetSize(&from);
    itsBuffer->CopyToCurrent(&from, &itsDestRect, itsLarge ? short(ditherCopy) : short(srcCopy), nullptr);
}

// A plate three times the window's size, with a hole of the window's shape, moved by (dh, dv) from the window.
void CShutterGraphic::PaintBlade(const Rect& window, short dh, short dv, const RGBColor& colour)
{
    Rect hole = window;
    OffsetRect(&hole, dh, dv);
    Rect plate = hole;
    // Negative insets grow the plate by one window width or height on each side. In a square
    // window it therefore still covers the glass when shifted by the full height.
    InsetRect(&plate, short(-(window.right - window.left)), short(-(window.bottom - window.top)));
    RgnHandle blade = NewRgn();
    RgnHandle opening = OvalRegion(hole);
    ScopeGuard dispose([&] {
        DisposeRgn(blade);
        DisposeRgn(opening);
    });
    RectRgn(blade, &plate);
    DiffRgn(blade, opening, blade);
    RGBForeColor(&colour);
    PaintRgn(blade);
    RGBForeColor(&kBlack);
    FrameOval(&hole);
}

// Needs the buffer set up and current, as DrawShutter arranges.
void CShutterGraphic::RenderAShutterFrame()
{
    Rect bounds;
    itsBuffer->GetSize(&bounds);
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    EraseRect(&bounds);
    const short pen = PenOf(itsLarge);
    PenSize(pen, pen);
    FrameOval(&bounds);
    PenNormal();
    Rect window = bounds;
    InsetRect(&window, pen, pen);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle clip = OvalRegion(window);
    // Restores the clip and frees both regions on the early return of the animation as well.
    ScopeGuard restore([&] {
        SetClip(saved);
        DisposeRgn(saved);
        DisposeRgn(clip);
    });
    SetClip(clip);
    if (ShutterStatePending()) {
        // Closing covers the window as the frames go on; opening uncovers it.
        const short f = itsState ? short(kLastFrame - itsFrame) : itsFrame;
        const short d = short((window.bottom - window.top) * f / kLastFrame);
        PaintBlade(window, 0, short(-d), kNavyBlue);
        PaintBlade(window, short(-d), d, kVeryLightGrey);
        PaintBlade(window, d, d, kLightGrey);
        return;
    }
    const RGBColor& face = itsState ? (itsPressed ? kVeryLightGrey : kWhite) : (itsPressed ? kDarkSlateGrey : kLightGrey);
    RGBForeColor(&face);
    PaintOval(&window);
    RGBForeColor(&kBlack);
}

bool CShutterGraphic::TrackShutter(Point)
{
    // The caller has already found the click inside, so the point isn't used. The test while
    // dragging takes the whole rectangle, corners included, and redraws only on a crossing.
    bool inside = true;
    itsPressed = 1;
    DrawShutter();
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        const bool now = PtInRect(mouse, &itsDestRect);
        if (now != inside) {
            inside = now;
            itsPressed = inside ? 1 : 0;
            DrawShutter();
        }
    }
    if (itsPressed) {
        itsPressed = 0;
        DrawShutter();
    }
    return inside;
}
