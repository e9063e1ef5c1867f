#pragma once

// Draws one icon image (a bit map or pixel map) through its one-bit mask into the current port, placed
// by an alignment and changed by a transform (Icons.h says how).

#include "toolbox/quickdraw/Icons.h"

namespace toolbox {

class IconPlotter {
public:
    IconPlotter(IconAlignmentType align, IconTransformType transform);

    // mask null: the whole image is drawn. noErr or paramErr (malformed maps).
    OSErr Plot(const Rect& target, const BitMap* image, const BitMap* mask) const;

    // Where an icon of width x height goes in target.
    Rect Placed(const Rect& target, int width, int height) const;

private:
    OSErr Shade(GrafPtr port, const Rect& where, const BitMap* mask, bool toBlack) const;

    IconAlignmentType mAlign;
    IconTransformType mTransform;
};

} // namespace toolbox
