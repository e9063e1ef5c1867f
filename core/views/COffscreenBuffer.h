#pragma once

// A plain off-screen graphics world of its own pixels, for drawing that must not reach the screen until it is
// complete (a pane's redraw, a drag's image). It knows nothing of images: no cache, no colour remapping.

#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"

class COffscreenBuffer {
public:
    // A world of the depth over bounds, with the system's colours; fails with the toolbox's error.
    COffscreenBuffer(const Rect& bounds, short depth);
    ~COffscreenBuffer();

    COffscreenBuffer(const COffscreenBuffer&) = delete;
    COffscreenBuffer& operator=(const COffscreenBuffer&) = delete;

    GWorldPtr GetPort() const { return world; }
    PixMapHandle GetPixMap() const { return GetGWorldPixMap(world); }
    Rect GetBounds() const;
    bool HasSizeOf(const Rect& bounds) const;

    // Pixels must be locked while drawn into or copied from.
    void Lock();
    void Unlock();

    // Makes the world current, giving back the port and device it replaces.
    void MakeCurrent(GWorldPtr* savedPort, GDHandle* savedDevice) const;

    // Moves the world's coordinates so that its top left is (h, v), clipped and visible over the whole.
    void SetBoundsOrigin(short h, short v);

    // Copies the area to the bit map without dithering; the pixels are locked for it.
    void CopyOut(const BitMap* destination, const Rect& from, const Rect& to, short mode);

    // Draws the picture into the area.
    void DrawPicture(PicHandle picture, const Rect& where);

private:
    GWorldPtr world;
    short locks;
};

// Moves the world's coordinates so that its top left is (h, v), with clip and visible region over the whole.
void PlaceWorldBounds(GWorldPtr world, short h, short v);
