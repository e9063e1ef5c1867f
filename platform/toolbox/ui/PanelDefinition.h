#pragma once

// The Appearance panes that hold or show rather than act: separators (144), group boxes (160-165),
// placards (224), user panes (256), edit text (272) and static text (288). Group boxes and user panes embed
// other controls.

#include "toolbox/ui/ControlDefinition.h"

class PanelDefinition : public ControlDefinition {
public:
    enum Style { Separator, GroupBox, Placard, UserPane, EditText, StaticText };
    explicit PanelDefinition(Style style);

    void Draw(ControlRef control) const override;
    ControlPartCode TestPart(ControlRef control, Point where) const override;
    bool Embeds() const override;

private:
    Style fStyle;
};
