#pragma once

#include "controls/MIcon.h"
#include "views/CPane.h"

#include <memory>

// A pane that shows one MIcon over a white background, disabled-looking while the pane is inactive or disabled.
class MIconPane : public CPane {
public:
    // Alignment 0 (the icon's own placement, centred).
    MIconPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short iconID, MIcon::MIconType type);

    void Draw(const Rect* area) override;
    // A new icon with stretch 0 in place of the one before.
    virtual void SetIcon(short iconID, MIcon::MIconType type);
    // Without an icon this fails the assertion "itsIcon".
    virtual void SetStretchMode(MIcon::MStretch stretch);
    virtual void SetAlignment(short alignment);
    virtual short GetAlignment();

    const MIcon* GetIcon() const { return itsIcon.get(); }

protected:
    std::unique_ptr<MIcon> itsIcon;
    short alignment;
};
