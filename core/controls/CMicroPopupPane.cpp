#include "controls/CMicroPopupPane.h"

TCL_DEFINE_CLASS_INFO(CMicroPopupPane)

// Made by class name, the pane is in no window yet: its control is made with the menu by IViewTemp or GetFrom.
CMicroPopupPane::CMicroPopupPane()
{
    fixedWidth = true;
}

CMicroPopupPane::CMicroPopupPane(
    short aMenuID, CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl)
    : CBetterPopupPane(aMenuID, enclosure, supervisor, aWidth, aHeight, hEncl, vEncl)
{
    fixedWidth = true;
    MakeControl();
}

void CMicroPopupPane::MakeControl()
{
    DisposePopupControl();
    titleWidth = 0;
    NewPopupControl(reinterpret_cast<ConstStr255Param>("\0"), 1, 1, 0, kFixedWidthProcID);
    SetControlValue(macControl, 1);
}
