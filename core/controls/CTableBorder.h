#pragma once

#include "views/CPaneBorder.h"

// The border a table puts on its scroll pane: with flag 0x100 a 3-D frame, with 0x200 a 3-D frame inside a
// 2-pixel focus ring; with neither, a plain pane border. Switching the ring off paints it over once in the
// erase colour.
class CTableBorder : public CPaneBorder {
public:
    enum : long { kFramedNoFocus = 0x100, kFramedWithFocus = 0x200 };

    CTableBorder();

    void SetBorderFlags(long flags) override;
    virtual void SetEraseColour(const RGBColor* colour);
    void DrawBorder(const Rect* r) override;

    Boolean WillErase() const { return eraseOnce; }

protected:
    Boolean eraseOnce;
    RGBColor eraseColour;
};

TCL_DECLARE_CLASS_INFO(CTableBorder)
