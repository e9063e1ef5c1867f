#pragma once

// Opens a drawing pass on a layer for the length of a scope and finishes it, whatever way the scope is left;
// the drawing state (and, for a writing pass, the current device) comes back as it was. A pass that cannot
// open fails with 343.

#include "views/CDrawingEnvironment.h"

class CLayer;

class CLayerLocker {
public:
    CLayerLocker(const CLayer* ncLayer, bool forWriting);
    virtual ~CLayerLocker();
    CLayerLocker(const CLayerLocker&) = delete;
    CLayerLocker& operator=(const CLayerLocker&) = delete;

private:
    const CLayer* itsLayer;
    CDrawingEnvironment environment;
    GDHandle savedDevice;
};
