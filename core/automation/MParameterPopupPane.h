#pragma once

// The pop-up menus of a task's set-up dialog: a parameter's variable menu beside its field, an output's menu of
// variables, or a control's own menu. Their menus are rebuilt while the dialog is open, so the pane can take a
// menu made elsewhere in place of its own.

#include "controls/CBetterPopupPane.h"

class MParameterPopupPane : public CBetterPopupPane {
public:
    // menuID below 128: an empty menu. fixedWidth: the control keeps the pane's width (else it fits its menu).
    MParameterPopupPane(short menuID, CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
        short vEncl, Boolean fixedWidth);
    // The pane owns menu from now on and disposes of its old one; the selection is kept where the new menu has
    // the item, and the maximum becomes its item count. A null menu fails -108.
    void TakeMenu(MenuRef menu);
};
