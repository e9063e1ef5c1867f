#pragma once

// Progress bars (80): a frame filled from the left in proportion to the value, or striped throughout
// while indeterminate ('inde'). Not clickable.

#include "toolbox/ui/ControlDefinition.h"

class ProgressBarDefinition : public ControlDefinition {
public:
    void Draw(ControlRef control) const override;
    ControlPartCode TestPart(ControlRef control, Point where) const override;
    bool HasText() const override;
};
