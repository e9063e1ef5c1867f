#pragma once

#include "controls/CStringListBox.h"

// A string list whose rows can be deleted with Clear: while it is the target the Edit menu is enabled, and Clear
// with it when a row is selected; when it stops being the target the Edit menu is disabled again. Its supervisor
// carries out Clear.
class CMyStringListBox : public CStringListBox {
public:
    enum : short { kEditMenuID = 3 };

    using CStringListBox::CStringListBox;

    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean become) override;
};

TCL_DECLARE_CLASS_INFO(CMyStringListBox)
