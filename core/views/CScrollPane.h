#pragma once

#include "views/CPane.h"

class CPanorama;

// A pane that shows part of one panorama. Only what finding a window's panorama needs so far: the panorama it
// scrolls.
class CScrollPane : public CPane {
public:
    CScrollPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);

    virtual void InstallPanorama(CPanorama* panorama);
    CPanorama* GetPanorama() const { return itsPanorama; }

protected:
    CPanorama* itsPanorama;
};
