#pragma once

// The density-calibration stamp: the legend of the image layer's density calibration (its look-up bar with
// labels) dragged as an outline and drawn where it is let go, into the image layer or onto a transparent layer
// directly above it that later stamps reuse.

#include "toolbox/quickdraw/QuickDrawTypes.h"

class CBetterString;
class CLayer;
class CLayerManager;
class CLayerPanorama;

class CDensityStamp {
public:
    static constexpr short kOptionKey = 0x800;
    static constexpr unsigned short kTransparentWhite = 65278;

    // The first layer at or below current that is not transparent; null when there is none.
    static CLayer* ImageLayerFor(CLayerManager* manager, CLayer* current);
    // The transparent layer directly above the image layer, selected, or a new one inserted there named with the
    // image layer's name and suffix; -108 when it cannot be made.
    static CLayer* TransparentLayerFor(CLayerManager* manager, CLayer* image, const CBetterString& suffix);
    // Pure white does not show on a transparent layer: it is drawn just below white there.
    static RGBColor TextColour(RGBColor colour, bool transparent);
    // The picture's frame placed at the outline's bounds, 3 pixels up and left with Option.
    static Rect Destination(const Rect& pictureFrame, const Rect& outlineBounds, short modifiers);

    // The whole tool from a click at where (image coordinates); false when nothing could be stamped.
    static bool Stamp(CLayerPanorama* panorama, Point where, short modifiers, bool makeTransparent, RGBColor textColour,
        const CBetterString& layerSuffix);
};
