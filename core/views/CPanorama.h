#pragma once

#include "views/CPane.h"

// The scrollable view: a pane whose contents may be larger than what a scroll pane shows of it. Only what finding
// a window's panorama needs so far.
class CPanorama : public CPane {
public:
    CPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);
};
