#pragma once

#include "toolbox/quickdraw/Icons.h"
#include "views/CPane.h"

#include <cstdint>

// Broadcast by a click icon pane that was clicked or set; no data.
enum : long { kClickIconClicked = 'IClk' };

// A pane showing one of four colour icons ('cicn' base, base + 1, base + 2, base + 3: off, off pressed, on, on
// pressed) that reports a click by 'IClk' and an optional routine. The owner sets the flags directly after
// construction. A tracking pane shows the pressed icon while the mouse is held inside it; a toggling one flips
// its value on a completed tracked click and shows its on icons; a one-way toggling pane cannot be turned off by a
// click, and turning it off by SetValue broadcasts nothing.
class CClickIconPane : public CPane {
public:
    using Routine = void (*)(std::intptr_t argument);

    // baseIconID must name four colour icons (failure -108 otherwise); the pane takes the off icon's size.
    // callbackArgument 0 hands the routines the enclosure instead.
    CClickIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
        SizingOption vSizing, short baseIconID, short callbackArgument);
    ~CClickIconPane() override;

    // Loads the four icons, releasing those held before; 0 does nothing.
    virtual void SetBaseIcon(short baseIconID);
    // Unchanged: nothing. Otherwise stores and draws at once; with broadcast, 'IClk' unless one-way and off.
    virtual void SetValue(Boolean value, Boolean broadcast);

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

    CIconHandle offIcon = nullptr;
    CIconHandle offPressedIcon = nullptr;
    CIconHandle onIcon = nullptr;
    CIconHandle onPressedIcon = nullptr;
    Boolean pressed = false;
    Boolean tracks = false;
    Routine clickRoutine = nullptr;
    Routine trackingRoutine = nullptr;
    std::intptr_t callbackArgument = 0;
    Boolean oneWay = false;
    Boolean value = false;
    Boolean toggles = false;
    short extraTransform = 0;

private:
    void DisposeIcons();
    CIconHandle CurrentIcon() const;
    // Follows the mouse until it is released; true when it was released inside the pane.
    bool TrackPress();
    // The click routine and 'IClk', with the dialog zoom rectangle on the pane meanwhile.
    void ReportClick();
    void DrawNow();
};
