#pragma once

#include "controls/CCheckBox.h"

// The framework's check box under a class name of its own, for dialogs that name it.
class CBetterCheckBox : public CCheckBox {
public:
    CBetterCheckBox() = default;
    CBetterCheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor);
    CBetterCheckBox(short width, short height, short hEncl, short vEncl, ConstStr255Param title, bool visible,
        short procID, CView* enclosure, CBureaucrat* supervisor);
};

TCL_DECLARE_CLASS_INFO(CBetterCheckBox)
