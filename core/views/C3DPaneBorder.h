#pragma once

#include "views/CPaneBorder.h"

// A pane border in the theme's styles, chosen by the whole flags value: 512 a list-box frame, 15 a 3-D frame,
// 8 an engraved line along the bottom, 2 along the top, 256 a primary group box, anything else an edit-text
// frame; bit 0x400 adds a focus ring, bit 0x800 draws it in the inactive state (the frame of a disabled field).
class C3DPaneBorder : public CPaneBorder {
public:
    enum : long { kListBox = 512, kGroupBox = 256, kOutsideMargin = 128, kFocusRing = 0x400, kDimmed = 0x800 };

    C3DPaneBorder();
    // Flags with bit 128, or exactly 8 or 2, put the border 2 pixels outside the frame.
    explicit C3DPaneBorder(long flags);

    void CalcBorderRect(Rect* r) const override;
    void DrawBorder(const Rect* r) override;
};

TCL_DECLARE_CLASS_INFO(C3DPaneBorder)
