#pragma once

// Push buttons, check boxes and radio buttons (definitions 0-2, 8-10 with the window's font, 368-370).

#include "toolbox/ui/ControlDefinition.h"

class ButtonDefinition : public ControlDefinition {
public:
    enum Kind { PushButton = 0, CheckBox = 1, RadioButton = 2 };
    explicit ButtonDefinition(Kind kind);

    void Draw(ControlRef control) const override;
    ControlPartCode TestPart(ControlRef control, Point where) const override;

private:
    void DrawMark(ControlRef control, const Rect& box) const;
    Kind fKind;
};
