/*
 * Gives a popup pane a fixed size, a border and an arrow icon. Setting up by arguments or by view
 * template runs the base initialiser first and then IArrowPopupPaneX, which adds the border.
 * CalcPopupPoint ignores the click and derives the menu's place from the pane's own origin.
 */
#include "controls/CArrowPopupPane.h"

#include "controls/PopupArrow.h"
#include "views/CPaneBorder.h"
#include "views/ToolboxUtilities.h"

namespace {

enum : short { kArrowPaneWidth = 20, kArrowPaneHeight = 16, kArrowTop = 5 };

} // namespace

TCL_DEFINE_CLASS_INFO(CArrowPopupPane)

CArrowPopupPane::CArrowPopupPane() = default;

CArrowPopupPane::CArrowPopupPane(short menuID, Boolean autoSelect, Boolean multiSelect, CView* enclosure,
    CBureaucrat* supervisor, short hEncl, short vEncl, Boolean radioStyle)
{
    IArrowPopupPane(menuID, autoSelect, multiSelect, enclosure, supervisor, hEncl, vEncl, radioStyle);
}

void CArrowPopupPane::IArrowPopupPane(short menuID, Boolean autoSelect, Boolean multiSelect, CView* enclosure,
    CBureaucrat* supervisor, short hEncl, short vEncl, Boolean radioStyle)
{
    IPopupPane(menuID, autoSelect, multiSelect, enclosure, supervisor, kArrowPaneWidth, kArrowPaneHeight, hEncl, vEncl,
        sizFIXEDSTICKY, sizFIXEDSTICKY, radioStyle);
    IArrowPopupPaneX();
}

void CArrowPopupPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPopupPane::IViewTemp(enclosure, supervisor, viewTemplate);
    IArrowPopupPaneX();
}

void CArrowPopupPane::IArrowPopupPaneX()
{
    SetBorder(MakePopupBorder());
}

void CArrowPopupPane::Draw(const Rect* area)
{
    // Point takes v before h, so the icon sits 5 down and 0 across.
    DrawSICN(kPopupArrowSICN, kPopupArrowIndex, Point { kArrowTop, 0 });
    CPopupPane::Draw(area);
}

Point CArrowPopupPane::CalcPopupPoint(Point, short, long)
{
    // LocalToGlobal works from the current port, so the pane must be prepared first.
    Prepare(true);
    LongPt origin { 0, 0 };
    Point corner;
    FrameToQD(&origin, &corner);
    LocalToGlobal(&corner);
    return corner;
}
