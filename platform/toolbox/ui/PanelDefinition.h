#pragma once

// The Appearance panes that hold or show rather than act: bevel buttons (32-34), separators (144),
// group boxes (160-165), placards (224), user panes (256), edit text (272) and static text (288). Group
// boxes and user panes embed other controls; a bevel button is pressed like a push button.

#include "toolbox/ui/ControlDefinition.h"

class PanelDefinition : public ControlDefinition {
public:
    enum Style { Bevel, Separator, GroupBox, Placard, UserPane, EditText, StaticText };
    explicit PanelDefinition(Style style);

    void Draw(ControlRef control) const override;
    ControlPartCode TestPart(ControlRef control, Point where) const override;
    bool Embeds() const override;
    bool ClampsValue() const override;

private:
    Style fStyle;
};
