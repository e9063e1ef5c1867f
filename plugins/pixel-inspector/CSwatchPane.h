#pragma once

// The colour under the mouse, as a swatch.

#include "views/CPane.h"

class CPixPIPalette;

class CSwatchPane : public CPane {
public:
    CSwatchPane(CView* enclosure, CPixPIPalette* palette, short width, short height, short hEncl, short vEncl);
    void Draw(const Rect* area) override;

private:
    CPixPIPalette* palette;
};
