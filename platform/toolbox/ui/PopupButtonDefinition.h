#pragma once

// Pop-up buttons (400 and its variants, 1008): the chosen item of a menu, which pops up over the button
// when it is pressed. The minimum given to NewControl is the menu's id.

#include "toolbox/ui/ControlDefinition.h"

class PopupButtonDefinition : public ControlDefinition {
public:
    void Initialize(ControlRef control) const override;
    void Dispose(ControlRef control) const override;
    void Draw(ControlRef control) const override;
    ControlPartCode TestPart(ControlRef control, Point where) const override;
    bool Track(ControlRef control, Point start, ControlPartCode* part) const override;
    bool HasText() const override;
};
