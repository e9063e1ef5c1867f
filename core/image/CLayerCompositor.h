#pragma once

// Lays the layers of an image view on the current port in one pass over its rows, each with the transfer
// mode and colours its own drawing uses, so that a stack of layers costs one trip through the port's pixels
// rather than one a layer, and the port needs no off-screen buffer to hide the layers arriving one by one.
// The pixels are those the layers' own drawing leaves.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

class CLayer;

class CLayerCompositor {
public:
    // layers bottom first. Whether they can be composited on the current port: each is a plain copy of
    // its image, and the port takes its copies straight (no picture recorded, no bits bottleneck).
    static bool CanComposite(const std::vector<CLayer*>& layers);
    // Draws the source rectangle of every layer onto the destination rectangle of the current port. False,
    // with nothing drawn, when they cannot be composited: the caller then has each layer draw itself.
    static bool Composite(const std::vector<CLayer*>& layers, const Rect& source, const Rect& destination);
};
