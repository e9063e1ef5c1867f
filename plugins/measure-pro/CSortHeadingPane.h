#pragma once

// A column heading of a measurement table: its title, drawn small, underlined while it is the heading sorted on.
// A click selects it and tells the table ('SHPs', or 'SHPo' with the option key) with its column number.

#include "foundation/CBetterString.h"
#include "views/CPane.h"

enum : long { kSortHeadingClicked = 'SHPs', kSortHeadingOptionClicked = 'SHPo' };

class CSortHeadingPane : public CPane {
public:
    CSortHeadingPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);

    virtual void SetText(const CBetterString& text);
    const CBetterString& GetText() const { return text; }
    virtual void SetSelected(Boolean selected, short modifiers);
    Boolean GetSelected() const { return selected; }
    virtual void SetMaxWidth(short width);
    // As wide as the text and 2 pixels, at most the maximum width.
    virtual void FitToText();

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

private:
    CBetterString text;
    Boolean selected = false;
    short modifiers = 0;
    short maxWidth = 0;
};
