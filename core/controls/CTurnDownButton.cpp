/*
 * Draws a disclosure button and keeps its open or closed state, which changes through SetState or
 * a completed click. Both store the new state before broadcasting, so a dependent that calls
 * GetState during the broadcast reads the new value.
 */
#include "controls/CTurnDownButton.h"

#include "foundation/Failure.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Icons.h"

#include <memory>

namespace {

// CTurnDownPane.cpp defines both codes again and CTurnDownPanorama.cpp the second; the values must
// stay equal.
constexpr long kChangeState = 'TDBs';
constexpr long kChangeAll = 'TDal';
constexpr short kSize = 16;
constexpr short kOptionKeyBit = 0x0800;
constexpr Rect kIconRect { 2, 2, 13, 13 };

struct IconDeleter {
    void operator()(CIconHandle icon) const { DisposeCIcon(icon); }
};

} // namespace

CTurnDownButton::CTurnDownButton(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl)
    : CPane(enclosure, supervisor, kSize, kSize, hEncl, vEncl, sizFIXEDLEFT, sizFIXEDTOP)
    , state(false)
{
    wantsClicks = true;
}

unsigned char CTurnDownButton::GetState() const
{
    return state;
}

void CTurnDownButton::SetState(unsigned char open)
{
    // Compares as open or closed, so 2 equals 1. This also ends the round of an Option-click:
    // buttons already in the wanted state stay silent.
    if ((open != 0) == (state != 0))
        return;
    state = open;
    BroadcastChange(kChangeState, nullptr);
    Refresh();
}

// A missing icon draws nothing.
void CTurnDownButton::DrawTriangle(bool pressed)
{
    Rect whole { 0, 0, kSize, kSize };
    EraseRect(&whole);
    std::unique_ptr<CIcon*, IconDeleter> icon(GetCIcon(pressed ? kPressedIcon : state ? kOpenIcon : kClosedIcon));
    if (!icon)
        return;
    const RGBColor kBlack { 0, 0, 0 }, kWhite { 0xFFFF, 0xFFFF, 0xFFFF };
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    FailIfOSErr(PlotCIconHandle(&kIconRect, kAlignNone, kTransformNone, icon.get()));
}

void CTurnDownButton::Draw(const Rect*)
{
    DrawTriangle(false);
}

void CTurnDownButton::DoClick(Point, short modifiers, long)
{
    Prepare(true);
    const Rect whole { 0, 0, kSize, kSize };
    bool inside = false;
    Point mouse {};
    while (WaitMouseUp()) {
        Prepare(true);
        GetMouse(&mouse);
        bool now = PtInRect(mouse, &whole);
        // Redraws only when the mouse crosses the edge, not on each pass.
        if (now != inside) {
            inside = now;
            DrawTriangle(inside);
        }
    }
    // The position after the release decides: outside, the click is dropped and the state kept.
    GetMouse(&mouse);
    if (!PtInRect(mouse, &whole)) {
        if (inside)
            DrawTriangle(false);
        return;
    }
    state = !state;
    DrawTriangle(false);
    BroadcastChange(kChangeState, nullptr);
    if (modifiers & kOptionKeyBit) {
        // Dependents get a copy, which later changes to the button's state cannot alter.
        unsigned char newState = state;
        BroadcastChange(kChangeAll, &newState);
    }
}
