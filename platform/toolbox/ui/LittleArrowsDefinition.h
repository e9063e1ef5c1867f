#pragma once

// Little arrows (96): an up arrow over a down arrow; the application moves the value in its action
// procedure.

#include "toolbox/ui/ControlDefinition.h"

class LittleArrowsDefinition : public ControlDefinition {
public:
    void Draw(ControlRef control) const override;
    ControlPartCode TestPart(ControlRef control, Point where) const override;
    bool HasText() const override;
};
