/*
 * Draws a position bar with a thumb and three buttons, and turns clicks and drags into change
 * reports. Positions and limits come in through ProviderChanged and end in SetValue or
 * SetMaxValue, which clamp, redraw and report nothing; user actions change the value first and are
 * then broadcast. The value and its two limits drive everything: the thumb's place, whether the
 * bar is enabled and how far a step can go. Drawing relies on the offscreen picture, so MakeBar
 * must have run before the first Draw.
 */
#include "CQTController.h"

#include "CPresModule.h"

#include "shared/widgets/CNewIconButton.h"

#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/COffscreenBuffer.h"

#include <algorithm>

namespace {

// The bar starts where the 14-wide play button ends, and 42 is the width of all three buttons;
// these must change together with kButtonWidth.
enum : short { kBarLeft = 14, kBarDepth = 8, kButtonsWidth = 42 };
// The icons, from the icon base.
constexpr short kPlayPressed = 1, kPause = 2, kPausePressed = 3, kBack = 4, kBackPressed = 5, kForward = 6;
constexpr short kForwardPressed = 7, kLeftEnd = 8, kRightEnd = 9, kTile = 10, kThumb = 11;

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

// The icon's width, or its frame's when it has none.
short IconWidth(CIconHandle icon, short otherwise)
{
    const Rect& bounds = (**icon).iconPMap.bounds;
    const short width = Width(bounds);
    return width > 0 ? width : otherwise;
}

} // namespace

CQTController::CQTController(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    MakeButtons();
    MakeBar();
    SetWantsClicks(true);
    // The starting range of 0 to 100 counts as enabled; a later limit that leaves no range dims
    // the buttons.
    DoSubsidiaryDimming();
}

CQTController::~CQTController()
{
    if (thumbIcon)
        DisposeCIcon(thumbIcon);
}

void CQTController::MakeButtons()
{
    short width = 0, height = 0;
    GetLengths(&width, &height);
    playButton = new CNewIconButton(this, this, kButtonWidth, height, 0, 0, sizFIXEDLEFT, sizFIXEDTOP,
        CIconButton::kToggleButton, 0, 0, kIconBase, short(kIconBase + kPlayPressed), short(kIconBase + kPause),
        short(kIconBase + kPausePressed));
    playButton->SetID(kPlayID);
    playButton->SetClickCmd(kPlayCommand);
    playButton->SetAuxClickCmd(kPlayCommand);
    // The step buttons get no click command: their press, hold and release come in through
    // ProviderChanged. In a pane 168 wide they sit at 140 and 154.
    backButton = new CNewIconButton(this, this, kButtonWidth, height, short(width - 2 * kButtonWidth), 0, sizFIXEDRIGHT,
        sizFIXEDTOP, CIconButton::kPlainButton, 0, 0, short(kIconBase + kBack), short(kIconBase + kBackPressed),
        short(kIconBase + kBack), short(kIconBase + kBackPressed));
    backButton->SetID(kBackID);
    forwardButton = new CNewIconButton(this, this, kButtonWidth, height, short(width - kButtonWidth), 0, sizFIXEDRIGHT,
        sizFIXEDTOP, CIconButton::kPlainButton, 0, 0, short(kIconBase + kForward), short(kIconBase + kForwardPressed),
        short(kIconBase + kForward), short(kIconBase + kForwardPressed));
    forwardButton->SetID(kForwardID);
}

void CQTController::MakeBar()
{
    short width = 0, height = 0;
    GetLengths(&width, &height);
    if (thumbIcon)
        DisposeCIcon(thumbIcon);
    // GetCIcon makes a new copy at each call, so the bar owns this one and disposes of it before a
    // rebuild and at the end.
    thumbIcon = GetCIcon(short(kIconBase + kThumb));
    if (!thumbIcon)
        Failure(memFullErr, 0);
    // Never narrower than the thumb, so the track length cannot go negative: a pane 45 wide would
    // give 3 and gets 10.
    barWidth = std::max<short>(short(width - kButtonsWidth), kThumbWidth);
    barHeight = height;
    // The top half is the clean bar; the bottom half a scratch copy the thumb is drawn into before it shows.
    bar = std::make_unique<COffscreenBuffer>(Rect { 0, 0, short(2 * height), barWidth }, kBarDepth);
    // From here to the end of the method all drawing goes into the offscreen picture.
    const auto restore = DrawIntoBar();
    const Rect all { 0, 0, short(2 * height), barWidth };
    EraseRect(&all);
    auto plot = [height](CIconHandle icon, short left, short width) {
        const Rect where { 0, left, height, short(left + width) };
        PlotCIconHandle(&where, kAlignNone, kTransformNone, icon);
    };
    if (CIconHandle tile = GetCIcon(short(kIconBase + kTile))) {
        // The step must be above zero or the loop would not end, hence the bar's width for an icon
        // without one. With a 16-wide tile and a bar of 126, eight tiles are drawn, the last from
        // 112 running past the edge.
        const short step = IconWidth(tile, barWidth);
        for (short left = 0; left < barWidth; left = short(left + step))
            plot(tile, left, step);
        DisposeCIcon(tile);
    }
    // The ends go over the tiles, so they are drawn after them. A missing tile or end is left out,
    // while a missing thumb fails.
    if (CIconHandle left = GetCIcon(short(kIconBase + kLeftEnd))) {
        plot(left, 0, IconWidth(left, 4));
        DisposeCIcon(left);
    }
    if (CIconHandle right = GetCIcon(short(kIconBase + kRightEnd))) {
        const short endWidth = IconWidth(right, 4);
        plot(right, short(barWidth - endWidth), endWidth);
        DisposeCIcon(right);
    }
}

void CQTController::ResizeFrame(const Rect* delta)
{
    // The pane must take its new size first, since the lengths read below decide whether the
    // picture is rebuilt.
    CPane::ResizeFrame(delta);
    short width = 0, height = 0;
    GetLengths(&width, &height);
    // An iconised palette leaves the bar no room: its picture waits for the next size that has some.
    if (width <= 0 || height <= 0)
        return;
    if (bar && (width - kButtonsWidth != barWidth || height != barHeight)) {
        // The dock resizes its palettes with whichever resources are current: the bar's icons are the plug-in's.
        CPlugLoader own(gModule);
        MakeBar();
    }
}

ScopeGuard<std::function<void()>> CQTController::DrawIntoBar()
{
    GWorldPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    bar->MakeCurrent(&savedPort, &savedDevice);
    bar->Lock();
    // The caller must keep the guard in a named variable: a discarded one would unlock the picture
    // and restore the port before anything is drawn.
    return ScopeGuard<std::function<void()>>([this, savedPort, savedDevice] {
        bar->Unlock();
        SetGWorld(savedPort, savedDevice);
    });
}

Rect CQTController::PaneBox()
{
    Rect box;
    FrameToQDR(&frame, &box);
    return box;
}

void CQTController::CalcThumbRect(Rect* thumb)
{
    const Rect box = PaneBox();
    short left = 0;
    // Maps the range onto the track, in long so the product does not overflow a short. In a pane
    // 168 wide the track is 116, so 50 of 0 to 100 gives 14 + 58 = 72, and 100 gives 130, where
    // the thumb's right edge meets the back button. Equal limits would divide by zero and leave
    // the thumb at 0, where it is neither drawn nor clickable.
    if (maximum != minimum)
        left = short(kBarLeft + long(value - minimum) * TrackLength() / (maximum - minimum));
    *thumb = Rect { box.top, short(box.left + left), short(box.top + barHeight), short(box.left + left + kThumbWidth) };
}

void CQTController::PlotThumb(unsigned char pressed)
{
    Rect thumb;
    CalcThumbRect(&thumb);
    const Rect box = PaneBox();
    const IconTransformType transform = pressed ? kTransformSelected : kTransformNone;
    if (!doubleBuffered) {
        if (IsEnabled())
            PlotCIconHandle(&thumb, kAlignNone, transform, thumbIcon);
        return;
    }
    const auto restore = DrawIntoBar();
    const Rect clean { 0, 0, barHeight, barWidth };
    const Rect scratch { barHeight, 0, short(2 * barHeight), barWidth };
    // CopyBits tints its result with the port's colours, so the copy needs black on white; Draw
    // sets the same in the pane's port.
    ForeColor(blackColor);
    BackColor(whiteColor);
    // Copying the clean half wipes the thumb's last place. It comes before the enabled test, so a
    // disabled bar shows without a thumb.
    CopyBits(GetPortBitMapForCopyBits(bar->GetPort()), GetPortBitMapForCopyBits(bar->GetPort()), &clean, &scratch,
        srcCopy, nullptr);
    if (!IsEnabled())
        return;
    // Moves the thumb from the pane to the scratch half: in a box at 0, 0 and 16 high, a left edge
    // of 72 becomes 58 and the top becomes 16.
    OffsetRect(&thumb, short(-box.left - kBarLeft), short(barHeight - box.top));
    PlotCIconHandle(&thumb, kAlignNone, transform, thumbIcon);
}

void CQTController::Draw(const Rect* area)
{
    if (!ReallyVisible())
        return;
    CPane::Draw(area);
    RGBColor background;
    GetBackColor(&background);
    ScopeGuard restore([&background] { RGBBackColor(&background); });
    const Rect box = PaneBox();
    const Rect onScreen { box.top, short(box.left + kBarLeft), short(box.top + barHeight),
        short(box.left + kBarLeft + barWidth) };
    CGrafPtr port = nullptr;
    GetPort(&port);
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (doubleBuffered) {
        PlotThumb(thumbPressed);
        const Rect scratch { barHeight, 0, short(2 * barHeight), barWidth };
        bar->CopyOut(GetPortBitMapForCopyBits(port), scratch, onScreen, srcCopy);
        return;
    }
    bar->CopyOut(GetPortBitMapForCopyBits(port), Rect { 0, 0, barHeight, barWidth }, onScreen, srcCopy);
    // Without the buffer the thumb goes straight to the screen, so it must follow the bar or be
    // covered by it.
    PlotThumb(thumbPressed);
}

void CQTController::DrawBar()
{
    if (!ReallyVisible())
        return;
    // Draws at once and not by way of an update, so the thumb keeps up inside the drag loop.
    Prepare(true);
    Draw(nullptr);
}

void CQTController::Announce(long reason)
{
    // Receivers get a pointer to the current value, so it must be set before the call. They may
    // draw elsewhere, hence the Prepare afterwards.
    BroadcastChange(reason, &value);
    Prepare(true);
}

void CQTController::SetValue(short newValue)
{
    // std::clamp needs its upper bound no lower than its lower one; with the maximum below the
    // minimum the value becomes the minimum. Nothing is broadcast, so a position reported by the
    // engine is not sent back as a user's action.
    value = std::clamp(newValue, minimum, std::max(minimum, maximum));
    if (IsEnabled())
        DrawBar();
}

void CQTController::SetMaxValue(short newMaximum)
{
    maximum = newMaximum;
    // A value above the new limit comes down with it: 7 becomes 5 when the maximum drops to 5.
    value = std::clamp(value, minimum, std::max(minimum, maximum));
    DoSubsidiaryDimming();
    Refresh();
}

void CQTController::SetMinValue(short newMinimum)
{
    minimum = newMinimum;
    value = std::clamp(value, minimum, std::max(minimum, maximum));
    DoSubsidiaryDimming();
    Refresh();
}

void CQTController::DoSubsidiaryDimming()
{
    const bool enabled = IsEnabled();
    SetWantsClicks(enabled);
    for (CNewIconButton* button : { playButton, backButton, forwardButton }) {
        if (!button)
            continue;
        if (enabled)
            button->Enable();
        else
            button->Disable();
    }
}

void CQTController::ForceStop()
{
    if (playButton)
        playButton->SetValue(0);
}

void CQTController::DoClick(Point hitPt, short, long)
{
    if (!IsEnabled())
        return;
    Rect thumb;
    CalcThumbRect(&thumb);
    if (!PtInRect(hitPt, &thumb)) {
        Point where = hitPt;
        // Paging passes the click's Point, not the value as the thumb reports do, and leaves the
        // value alone: moving is up to the receiver. The pointer is good only during the call.
        BroadcastChange(hitPt.h >= thumb.right ? kPageForward : kPageBack, &where);
        Prepare(true);
        return;
    }
    thumbPressed = true;
    // Receivers hear the press first, then a report for each new position, then the release with
    // the final value.
    Announce(kThumbPressed);
    DrawBar();
    DragThumb(hitPt);
    thumbPressed = false;
    DrawBar();
    Announce(kThumbReleased);
}

void CQTController::DragThumb(Point start)
{
    Rect thumb;
    CalcThumbRect(&thumb);
    const short grab = short(start.h - thumb.left);
    const short left = PaneBox().left;
    Point last = start;
    while (StillDown()) {
        // GetMouse answers in the current port's coordinates, so the pane must be prepared before
        // each reading.
        Prepare(true);
        Point now;
        GetMouse(&now);
        if (now.h == last.h && now.v == last.v)
            continue;
        last = now;
        // The reverse of CalcThumbRect. With a track of 116 and a range of 0 to 100, a thumb
        // grabbed 4 in and a pointer 76 from the pane's left give 76 - 4 - 14 = 58, so position
        // 50.
        const long offset = long(now.h - grab - kBarLeft - left) * (maximum - minimum) / TrackLength();
        const short position = short(std::clamp<long>(minimum + offset, minimum, maximum));
        // Several pixels can share one position; only a change is drawn and reported.
        if (position == value)
            continue;
        SetValue(position);
        Announce(kThumbDragged);
    }
}

void CQTController::HandleFFRWButtons(unsigned char back, long phase)
{
    const short step = back ? -1 : 1;
    const short before = value;
    switch (phase) {
    case CNewIconButton::kTrackStart:
        // SetValue clamps, so a step at either end leaves the value as it was and nothing is
        // announced.
        SetValue(short(value + step));
        if (value != before)
            Announce(back ? kBackID : kForwardID);
        // From the first step shown: a slow document must not turn a click into two steps.
        repeatDeadline = TickCount() + kRepeatDelay;
        return;
    case CNewIconButton::kTrackHeld:
        // Fifteen ticks are a quarter of a second: with a deadline of 1020 the first repeat comes
        // at tick 1021. The deadline is not renewed, so after that each hold report makes one
        // step.
        if (TickCount() <= repeatDeadline)
            return;
        SetValue(short(value + step));
        if (value != before)
            Announce(back ? kRepeatBack : kRepeatForward);
        return;
    default:
        return;
    }
}

void CQTController::DoCommand(long command)
{
    if (command == kPlayCommand)
        BroadcastChange(kTogglePlay, nullptr);
}

void CQTController::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    enum : long { kShownPosition = 'pele', kHighestPosition = 'peqr', kPlaybackEnded = 'pesx' };
    enum : long { kPressed = 'trk+', kHeld = 'trkk', kReleased = 'trk-' };
    switch (reason) {
    case kShownPosition:
        if (info)
            SetValue(*static_cast<short*>(info));
        return;
    case kHighestPosition:
        if (info)
            SetMaxValue(*static_cast<short*>(info));
        return;
    case kPlaybackEnded:
        if (playButton && info)
            playButton->SetValue(*static_cast<short*>(info));
        return;
    case kPressed:
    case kHeld:
    case kReleased:
        // Tracking reports from other providers, the play button included, stop here.
        if (provider == backButton || provider == forwardButton) {
            const long phase = reason == kPressed ? CNewIconButton::kTrackStart
                : reason == kHeld                 ? CNewIconButton::kTrackHeld
                                                  : CNewIconButton::kTrackEnd;
            HandleFFRWButtons(provider == backButton, phase);
        }
        return;
    default:
        CPane::ProviderChanged(provider, reason, info);
    }
}
