#pragma once

// Bevel buttons (definitions 32-47): a framed button pressed like a push button, showing its title, or the
// colour icon or picture its content info ('cont') names, centred. The minimum holds the behaviour and content
// word instead of a lower limit, so values are not clamped. The content, alignment, offset, placement and
// menu-value tags are kept as given.

#include "toolbox/ui/BevelButtons.h"
#include "toolbox/ui/ControlDefinition.h"

class BevelButtonDefinition : public ControlDefinition {
public:
    void Draw(ControlRef control) const override;
    ControlPartCode TestPart(ControlRef control, Point where) const override;
    bool ClampsValue() const override;
    Size KeptDataSize(ControlDataTag tag) const override;

private:
    // Draws the icon or picture of the content info; false when there is none to draw.
    static bool DrawContent(ControlRef control, const Rect& box);
};
