#pragma once

#include "controls/CIconPane.h"

// A picture made from a colour icon, at the pane's own size rather than 32 by 32: the icon keeps its size from the
// top-left corner, clipped to the pane, and is drawn dimmed while the window is inactive or the pane disabled.
// Without a colour icon the pane shows nothing.
class CNewIconPane : public CIconPane {
public:
    CNewIconPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short iconID, Boolean useColour);

    // A disabled pane takes no clicks; a change is drawn at once.
    void SetEnabled(Boolean enable) override;
    void DrawIcon(Boolean hilite) override;

    Boolean UsesColour() const { return useColour; }

private:
    Boolean useColour;
};

// Grows a pane made 32 by 32 to width by height.
void GrowIconPaneTo(CPane* pane, short width, short height);
// The plot transform of an icon: selected while hilited, dimmed while inactive or disabled.
IconTransformType IconPaneTransform(Boolean hilite, Boolean dimmed);
