#pragma once

#include "controls/CPopupPane.h"

// A 20-by-16 pane with a shadowed border and a down-arrow; its menu opens at the pane's top-left corner.
class CArrowPopupPane : public CPopupPane {
public:
    CArrowPopupPane();
    CArrowPopupPane(short menuID, Boolean autoSelect, Boolean multiSelect, CView* enclosure, CBureaucrat* supervisor,
        short hEncl, short vEncl, Boolean radioStyle);

    void IArrowPopupPane(short menuID, Boolean autoSelect, Boolean multiSelect, CView* enclosure,
        CBureaucrat* supervisor, short hEncl, short vEncl, Boolean radioStyle);

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void Draw(const Rect* area) override;
    Point CalcPopupPoint(Point hitPt, short modifiers, long when) override;

private:
    void IArrowPopupPaneX();
};

TCL_DECLARE_CLASS_INFO(CArrowPopupPane)
