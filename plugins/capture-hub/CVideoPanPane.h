#pragma once

// A clear pane over an image document's layer panorama: Option-dragging with the hand tool while the live video
// layer is visible moves the part of the camera frame the layer shows; every other click goes to the panorama.

#include "views/CPane.h"

class CLayerPanorama;

class CVideoPanPane : public CPane {
public:
    explicit CVideoPanPane(CLayerPanorama* panorama);

    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;

    // Whether a click with these modifiers pans the live video.
    bool Pans(short modifiers) const;

private:
    void Pan(Point start);

    CLayerPanorama* panorama;
};
