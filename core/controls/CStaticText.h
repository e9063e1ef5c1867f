#pragma once

#include "views/CEditText.h"

// A text pane that shows its text and cannot be edited or selected.
class CStaticText : public CEditText {
public:
    CStaticText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth);
};

TCL_DECLARE_CLASS_INFO(CStaticText)
