#pragma once

// Keeps the current port and device and makes them current again when the scope ends, however it ends.

#include "toolbox/quickdraw/QuickDraw.h"

class CSavedGWorld {
public:
    CSavedGWorld() { GetGWorld(&fPort, &fDevice); }
    ~CSavedGWorld() { SetGWorld(fPort, fDevice); }
    CSavedGWorld(const CSavedGWorld&) = delete;
    CSavedGWorld& operator=(const CSavedGWorld&) = delete;

private:
    CGrafPtr fPort;
    GDHandle fDevice;
};
