/*
 * Turns the position word of a window template into a place on the screen. The word is read from
 * the end of the template, split into a method and a reference, and used to compute the top-left
 * corner of the window's structure. That corner is kept inside the available space and then
 * converted to the content position that MoveWindow expects.
 */
#include "toolbox/ui/WindowPositions.h"

#include "toolbox/quickdraw/Screen.h"

#include <algorithm>

namespace toolbox {

namespace {

enum Method { kCentre = 5, kAlert = 6, kStagger = 7 };
enum Reference { kMainScreen = 0, kParentScreen = 1, kParentWindow = 2 };
constexpr short kStaggerStep = 20;

Rect WindowSpace()
{
    Rect space = ScreenBounds();
    GetAvailableWindowPositioningBounds(GetMainDevice(), &space);
    return space;
}

// The front window other than the one being placed, or null.
WindowRef ParentOf(WindowRef window)
{
    WindowRef front = FrontNonFloatingWindow();
    return front && front != window && IsWindowVisible(front) ? front : nullptr;
}

short Centred(short from, short to, short size)
{
    return short(from + (to - from - size) / 2);
}

// Keeps the structure's top-left where the whole structure fits in the space, the top-left corner first.
void KeepInside(const Rect& space, short width, short height, short* left, short* top)
{
    *left = std::max(space.left, std::min(*left, short(space.right - width)));
    *top = std::max(space.top, std::min(*top, short(space.bottom - height)));
}

} // namespace

UInt16 ReadTemplatePosition(BigEndianReader& in, size_t templateStart)
{
    // The word lies at an even offset from the template's start: after a last field ending at
    // offset 23 one byte is skipped, after 24 none.
    if ((in.Position() - templateStart) % 2 != 0 && in.Remaining() > 0)
        in.Skip(1);
    return in.Remaining() >= 2 ? in.Word() : UInt16(kNoAutoPosition);
}

void PlaceWindow(WindowRef window, UInt16 position)
{
    if (!window || (position & 0x07FF) != 0x000A)
        return;
    // 0xB00A gives method 6, the alert position, and reference 2, the parent window.
    int method = (position >> 11) & 7;
    int reference = position >> 14;
    if (method != kCentre && method != kAlert && method != kStagger)
        return;
    Rect structure, content;
    if (GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr
        || GetWindowBounds(window, kWindowContentRgn, &content) != noErr)
        return;
    short width = short(structure.right - structure.left), height = short(structure.bottom - structure.top);
    Rect space = WindowSpace();
    WindowRef parent = reference == kParentWindow ? ParentOf(window) : nullptr;
    // Without a visible parent window, and for both screen references, the available space of the
    // main screen is used.
    Rect over = space;
    if (parent)
        GetWindowBounds(parent, kWindowStructureRgn, &over);
    short left = Centred(over.left, over.right, width);
    short top = Centred(over.top, over.bottom, height);
    // A third of the spare height goes above: from 20 to 620 with a height of 150 the top is 20 +
    // 450 / 3 = 170.
    if (method == kAlert)
        top = short(over.top + std::max(0, over.bottom - over.top - height) / 3);
    else if (method == kStagger) {
        left = short(over.left + kStaggerStep);
        top = short(over.top + kStaggerStep);
    }
    KeepInside(space, width, height, &left, &top);
    // MoveWindow places the content, so the distance from structure to content is added back.
    MoveWindow(window, short(left + content.left - structure.left), short(top + content.top - structure.top), false);
}

} // namespace toolbox
