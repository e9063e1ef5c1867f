#pragma once

#include "controls/CBetterPopupPane.h"

// A pop-up pane whose control keeps the pane's width; its view template also gives the title width (offset 30)
// and alignment (offset 32).
class CFixedWidthPopupPane : public CBetterPopupPane {
public:
    CFixedWidthPopupPane();
    CFixedWidthPopupPane(
        short menuID, CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
};

TCL_DECLARE_CLASS_INFO(CFixedWidthPopupPane)
