#pragma once

// Text turned a quarter turn, for the title beside a graph's y axis.

#include "controls/CColourTextPane.h"

class CVerticalTextPane : public CColourTextPane {
public:
    CVerticalTextPane() = default;

    void Draw(const Rect* area) override;

    // A border on all four sides, 2 pixels out.
    virtual void MakeBorder();
    virtual void DeleteBorder();
};

TCL_DECLARE_CLASS_INFO(CVerticalTextPane)
