#pragma once

// Dragging a picture's outline over the image view: the outline is shown centred on the click in the grey XOR
// pen, follows the mouse while the button is down, and is erased at the release.

#include "toolbox/quickdraw/QuickDrawTypes.h"

class CLayerPanorama;

// outline: image coordinates in, where it was let go (image coordinates) out. where: the click, image coordinates.
void DragOutline(CLayerPanorama* panorama, RgnHandle outline, Point where);
