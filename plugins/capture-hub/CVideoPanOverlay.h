#pragma once

// The guide shown while the user pans the live video layer: a map of the whole camera frame (red) with the part
// the layer shows (green), drawn only while the Command key is held.

#include "image/COverlay.h"

class CLayerPanorama;

class CVideoPanOverlay : public COverlay {
public:
    explicit CVideoPanOverlay(CLayerPanorama* owner);

    void Draw(Rect* area) override;

    // The map of a frame fitted into box, of the frame's aspect ratio and centred.
    static Rect FitMap(const Rect& frame, Rect box);
};
