/*
 * Tracks a press on an icon button and turns it into change broadcasts, a new value and a command.
 * DoClick runs Track, which redraws and broadcasts through DoTrackAction while the mouse is down
 * and sets the value on release; only then does DoClick choose the command.
 */
#include "shared/widgets/CNewIconButton.h"

#include "shared/widgets/CNewIconPane.h"
#include "toolbox/events/Events.h"
#include "views/CControl.h"
#include "views/RedrawPane.h"

CNewIconButton::CNewIconButton(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing, short kind, short pressHilite, short border, short iconID,
    short pressedID, short onID, short onPressedID)
    : CIconButton(enclosure, supervisor, hEncl, vEncl, hSizing, vSizing, kind, pressHilite != 0, border != 0, iconID,
        pressedID, onID, onPressedID)
    , auxClickCmd(0)
    , trackPhase(kTrackEnd)
{
    // The base constructor takes no size, so the pane is resized here.
    GrowIconPaneTo(this, width, height);
}

void CNewIconButton::DoClick(Point, short, long)
{
    if (!IsActive() || !enabled)
        return;
    if (!Track() || !itsSupervisor)
        return;
    // Track has already flipped the value, so 1 means that this click turned the toggle on.
    if (GetButtonKind() == kToggleButton)
        itsSupervisor->DoCommand(GetValue() == 1 ? auxClickCmd : GetClickCmd());
    else
        itsSupervisor->DoCommand(GetClickCmd());
}

Boolean CNewIconButton::MouseIn(const Rect& r)
{
    Prepare(true);
    Point mouse;
    GetMouse(&mouse);
    return PtInRect(mouse, &r);
}

Boolean CNewIconButton::Track()
{
    Prepare(true);
    Rect r;
    FrameToQDR(&frame, &r);
    DoDrawIcon(true);
    DoTrackAction(kTrackStart);
    Boolean inside = true;
    // The icon is redrawn only when the mouse crosses the edge, not on each pass.
    while (StillDown()) {
        Boolean now = MouseIn(r);
        if (now && !inside)
            DoDrawIcon(true);
        else if (!now && inside)
            DoDrawIcon(false);
        inside = now;
        if (inside && GetButtonKind() == kPlainButton)
            DoTrackAction(kTrackHeld);
    }
    // The mouse may have moved since the last pass, so the release is tested anew. 'trk-' goes out
    // before the value changes: its receivers still read the old one.
    inside = MouseIn(r);
    DoTrackAction(kTrackEnd);
    if (inside && GetButtonKind() == kToggleButton)
        SetValue(short(1 - GetValue()));
    else if (inside && GetButtonKind() > kToggleButton)
        SetValue(1);
    DoDrawIcon(false);
    return inside;
}

void CNewIconButton::SetValue(short newValue)
{
    if (GetButtonKind() == kPlainButton)
        return;
    // Keeps the lowest bit only: 2 becomes 0 and 3 becomes 1.
    newValue = short(newValue & 1);
    if (newValue == GetValue())
        return;
    // The base tells the group, stores and broadcasts 'CON0'; this button draws the change at once.
    CIconButton::SetValue(newValue);
    RedrawPane(this);
    RefreshLongRect(&frame);
}

void CNewIconButton::DoTrackAction(TrackPhase phase)
{
    // Stored before the broadcast so that a dependent can read the current phase from
    // GetTrackPhase.
    trackPhase = phase;
    static const long codes[] = { 'trk+', 'trkk', 'trk-' };
    if (phase >= kTrackStart && phase <= kTrackEnd)
        BroadcastChange(codes[phase - kTrackStart], nullptr);
    Prepare(true);
}

void CNewIconButton::DrawIcon(Boolean hilite)
{
    colourIcon = GetStateIcon(CalcDrawState(hilite));
    if (!colourIcon)
        return;
    Rect r;
    FrameToQDR(&frame, &r);
    PlotCIconHandle(&r, kAlignAbsoluteCenter, IconPaneTransform(hilite, !IsActive() || !enabled), colourIcon);
}
