#pragma once

#include "views/CEditText.h"

// A text pane that shows its text and cannot be edited or selected. It draws the text as a theme text box wrapped
// to its frame (or, with the classic flag, as a TextEdit text box), dimmed while inactive or disabled.
class CStaticText : public CEditText {
public:
    CStaticText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth);

    void IStaticText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth);
    void SetClassicTextBox(Boolean classic) { classicTextBox = classic; }

    // A plain view's theme set-up, not an edit field's white background.
    void SetupThemeState() override;
    // A failing theme call fails with its code.
    void Draw(const Rect* area) override;

private:
    Boolean classicTextBox;
};

TCL_DECLARE_CLASS_INFO(CStaticText)
