#pragma once

// The bounds of the ratio images: images of one field compare by size, wherever their bounds lie.

#include "image/CGWorld.h"

inline Rect BoundsAtOrigin(const CGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    return Rect { 0, 0, short(bounds.bottom - bounds.top), short(bounds.right - bounds.left) };
}

inline bool HasSize(const CGWorld& image, const Rect& atOrigin)
{
    const Rect have = BoundsAtOrigin(image);
    return have.right == atOrigin.right && have.bottom == atOrigin.bottom;
}
