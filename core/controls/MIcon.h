#pragma once

// An icon from a PNG resource family ('PNGi', 'PN16', 'PN32', 'PN48' of one id), a colour icon ('cicn'), an icon
// suite ('ICN#' family) or a picture ('PICT'), drawn into a box with an alignment, a transform (normal, disabled,
// selected) and a stretch mode. Platform errors are raised as LException.

#include "controls/MPNGImage.h"
#include "foundation/CRect.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/Pictures.h"

#include <vector>

class MCGContext;

class MIcon {
public:
    // 0: the first that exists of PNG family, colour icon, icon suite, picture.
    enum MIconType : short { kAnyIcon = 0, kColourIcon = 1, kIconSuite = 2, kPictureIcon = 3, kPNGIcon = 4 };
    // Natural size placed by the alignment; scaled to fit keeping proportions, then placed; filling the box.
    enum MStretch : long { kNaturalSize = 0, kScaleToFit = 1, kStretchToFill = 2 };

    MIcon();
    MIcon(long id, MIconType type, MStretch stretch);
    ~MIcon();
    MIcon(const MIcon&) = delete;
    MIcon& operator=(const MIcon&) = delete;

    // Loads the icon of that id and type, disposing of the one before; id 0 or an unknown type leaves it empty.
    // A missing icon raises the Resource Manager's error (-50 when it reports none; -192 for a missing 'ICN#' or
    // PNG family).
    void Set(long id, MIconType type);
    // alignment and transform: Icon Utilities codes.
    void Draw(const CRect& box, short alignment, short transform) const;

    void SetStretch(MStretch mode) { stretch = mode; }
    MStretch GetStretch() const { return stretch; }
    bool IsEmpty() const { return !colourIcon && !iconSuite && !picture && pngImages.empty(); }
    // The PNG drawn into a box: the first of the box's width, else the first, replaced by any later one wider than
    // it and not wider than the box; null without PNGs.
    const MPNGImage* ChoosePNGImage(const CRect& box) const;

private:
    void Dispose();
    // 0 when any of the family was found, else -192.
    OSErr LoadPNGs(long id);
    // Where an image of its own size goes in the box.
    CRect Place(const CRect& image, const CRect& box, short alignment) const;
    void DrawCGImageAsIcon(
        MCGContext& context, CGImageRef image, const CRect& box, short alignment, short transform) const;

    CIconHandle colourIcon;
    IconSuiteRef iconSuite;
    PicHandle picture;
    std::vector<MPNGImage> pngImages;
    MStretch stretch;
};
