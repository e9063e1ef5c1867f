/*
 * Runs a button with four state pictures on top of a pane that knows one: DrawIcon copies the
 * picture chosen by CalcDrawState into the pane's own iconImage and colourIcon. A completed click
 * goes from Track to SetValue, which tells the group, broadcasts the change and updates the
 * border. States with equal ids share one colour handle, so code that disposes of one must look at
 * the other states first. IIconButtonX needs the pane's icon loaded, since that becomes the off
 * state.
 */
#include "controls/CIconButton.h"

#include "foundation/CStream.h"
#include "views/CControl.h"
#include "views/CPaneBorder.h"

#include <algorithm>
#include <cstring>

namespace {

enum : short { kBorderPen = 2 };

} // namespace

TCL_DEFINE_CLASS_INFO(CIconButton)

CIconButton::CIconButton()
    : buttonKind(kPlainButton)
    , hiliteByInverting(true)
    , onStateBorder(true)
    , value(0)
    , stateIDs {}
    , stateImages {}
    , stateIcons {}
    , savedPenSize { kBorderPen, kBorderPen }
{
}

CIconButton::CIconButton(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
    SizingOption vSizing, short kind, Boolean inverting, Boolean border, short anIconID, short pressedID, short onID,
    short onPressedID)
    : CIconButton()
{
    // These flags come before IIconButtonX, whose FixupBorder reads onStateBorder.
    buttonKind = kind;
    hiliteByInverting = inverting;
    onStateBorder = border;
    IIconPane(enclosure, supervisor, hEncl, vEncl, hSizing, vSizing, anIconID, true);
    SetWantsClicks(true);
    IIconButtonX(pressedID, onID, onPressedID);
}

CIconButton::~CIconButton()
{
    DisposeStateIcons();
}

void CIconButton::DisposeStateIcons()
{
    // This is a copy of one of the handles below and must not outlive them.
    colourIcon = nullptr;
    for (short state = 0; state < kStateCount; ++state) {
        CIconHandle icon = stateIcons[state];
        if (!icon)
            continue;
        // Clears each slot with this handle, its own included, so that the outer loop does not
        // dispose of it again.
        for (short other = state; other < kStateCount; ++other) {
            if (stateIcons[other] == icon)
                stateIcons[other] = nullptr;
        }
        DisposeCIcon(icon);
    }
}

void CIconButton::IIconButtonX(short pressedID, short onID, short onPressedID)
{
    // The off state is filled first because SetStateIcons looks for shared ids among the earlier
    // states.
    stateIDs[kOffState] = iconID;
    std::memcpy(stateImages[kOffState], iconImage, kIconBytes);
    stateIcons[kOffState] = colourIcon;
    SetStateIcons(pressedID, onID, onPressedID);
    FixupBorder();
}

void CIconButton::SetStateIcons(short pressedID, short onID, short onPressedID)
{
    const short ids[] = { pressedID, onID, onPressedID };
    for (short state = kOffPressedState; state < kStateCount; ++state) {
        // The array starts with state 1, hence the shift.
        short id = ids[state - 1];
        CIconHandle old = stateIcons[state];
        // Emptied before the search, so that a match can only be another state's.
        stateIcons[state] = nullptr;
        // A picture no other state shares any more goes.
        if (old && std::find(std::begin(stateIcons), std::end(stateIcons), old) == std::end(stateIcons))
            DisposeCIcon(old);
        stateIDs[state] = id;
        // With ids 5, 6, 5, 6 for the four states, state 2 finds 5 at state 0 and state 3 finds 6
        // at state 1, so two pictures are loaded in all.
        const short* earlier = std::find(stateIDs, stateIDs + state, id);
        if (earlier != stateIDs + state) {
            short shared = short(earlier - stateIDs);
            std::memcpy(stateImages[state], stateImages[shared], kIconBytes);
            stateIcons[state] = stateIcons[shared];
        } else {
            LoadIcon(id, true, stateImages[state], &stateIcons[state]);
        }
    }
    iconID = stateIDs[kOffState];
}

// Adds 1 for pressed and 2 for on, but only where a picture shows it: with inverting and border
// both off, a pressed button that is on gives 3; with both set the result is 0 in every case.
short CIconButton::CalcDrawState(Boolean pressed) const
{
    short pressedPart = hiliteByInverting ? 0 : (pressed ? 1 : 0);
    short onPart = onStateBorder ? 0 : (value == 1 ? 2 : 0);
    return short(pressedPart + onPart);
}

void CIconButton::DrawIcon(Boolean pressed)
{
    short state = CalcDrawState(pressed);
    std::memcpy(iconImage, stateImages[state], kIconBytes);
    colourIcon = stateIcons[state];
    Prepare(true);
    // Inverts only in that mode; otherwise the chosen picture already looks pressed.
    CIconPane::DrawIcon(pressed && hiliteByInverting);
}

void CIconButton::DoDrawIcon(Boolean pressed)
{
    if (!stateIcons[CalcDrawState(pressed)]) {
        Prepare(true);
        Rect box { 0, 0, kIconSide, kIconSide };
        EraseRect(&box);
    }
    DrawIcon(pressed);
}

Boolean CIconButton::Track()
{
    if (!CIconPane::Track())
        return false;
    if (buttonKind == kToggleButton)
        SetValue(short(1 - value));
    else if (buttonKind == kRadioButton)
        SetValue(1);
    // Drawn after the value has changed, so that CalcDrawState picks the new state's picture.
    DoDrawIcon(false);
    return true;
}

void CIconButton::SetValue(short newValue)
{
    if (buttonKind == kPlainButton)
        return;
    // Keeps the lowest bit: 2 becomes 0 and 3 becomes 1.
    newValue = short(newValue & 1);
    // Clicking a radio button that is already on ends here, without a broadcast.
    if (newValue == value)
        return;
    // The group is told while this button's own value is still 0.
    if (newValue == 1)
        TellTurningOn();
    value = newValue;
    BroadcastChange(kControlValueChanged, &value);
    FixupBorder();
    // With an on-state border the picture does not depend on the value, so only the other mode
    // needs a redraw.
    if (!onStateBorder)
        Refresh();
}

void CIconButton::TurnOff()
{
    if (buttonKind != kPlainButton)
        SetValue(0);
}

void CIconButton::FixupBorder()
{
    if (onStateBorder && !itsBorder) {
        auto* border = new CPaneBorder(CPaneBorder::kFramed);
        Rect margin { -1, -1, 1, 1 };
        border->SetMargin(&margin);
        border->SetPenSize(kBorderPen, kBorderPen);
        SetBorder(border);
    }
    if (!itsBorder)
        return;
    short penH, penV;
    itsBorder->GetPenSize(&penH, &penV);
    // The pen size doubles as the border's visibility: 0 by 0 means hidden. A new border has a pen
    // of 2, so a button that is off hides it at once.
    bool hide = value == 0 && (penH != 0 || penV != 0);
    bool show = value == 1 && onStateBorder && penH == 0 && penV == 0;
    if (!hide && !show)
        return;
    if (hide) {
        // The border's area is refreshed while the pen still has its size: before it goes to 0
        // here, after it is restored in the other branch.
        RefreshBorder();
        savedPenSize = Point { penV, penH };
        itsBorder->SetPenSize(0, 0);
    } else {
        itsBorder->SetPenSize(savedPenSize.h, savedPenSize.v);
        RefreshBorder();
    }
    // The icon itself needs no drawing.
    if (WindowRef window = GetMacWindow()) {
        Rect inWindow;
        FrameToWindR(&frame, &inWindow);
        ValidWindowRect(window, &inWindow);
    }
}

void CIconButton::PutTo(CStream& stream)
{
    stream << SInt16(stateIDs[kOffPressedState]) << SInt16(stateIDs[kOnState]) << SInt16(stateIDs[kOnPressedState])
           << SInt16(buttonKind) << bool(hiliteByInverting) << bool(onStateBorder) << SInt16(value);
    CGroupButton::PutTo(stream);
    // The pane's part is the off state's.
    std::memcpy(iconImage, stateImages[kOffState], kIconBytes);
    colourIcon = stateIcons[kOffState];
    CIconPane::PutTo(stream);
}

void CIconButton::GetFrom(CStream& stream)
{
    SInt16 pressedID, onID, onPressedID, kind, storedValue;
    bool inverting, border;
    // The order must match PutTo.
    stream >> pressedID >> onID >> onPressedID >> kind >> inverting >> border >> storedValue;
    buttonKind = kind;
    hiliteByInverting = inverting;
    onStateBorder = border;
    // Stored directly, so reading a button neither broadcasts nor turns others off.
    value = short(storedValue & 1);
    CGroupButton::GetFrom(stream);
    CIconPane::GetFrom(stream);
    // Has to come after the pane's part, from which it copies the off state.
    IIconButtonX(pressedID, onID, onPressedID);
}
