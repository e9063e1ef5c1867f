#pragma once

#include "views/CEditText.h"

// The framework's plain editable text pane: an edit text that is always editable.
class CBetterEditText : public CEditText {
public:
    CBetterEditText();
    // textFlag: horizontal scrolling.
    CBetterEditText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, bool textFlag);
};

TCL_DECLARE_CLASS_INFO(CBetterEditText)
