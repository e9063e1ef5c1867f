#pragma once

#include "views/CPane.h"

// A pane that is one engraved line, 3 pixels thick: horizontal when it is at least as wide as high.
class CEmbossedLine : public CPane {
public:
    CEmbossedLine(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);

    void Draw(const Rect* area) override;
};
