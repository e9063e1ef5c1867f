/*
 * Builds a pop-up pane with the fixedWidth flag set, either from arguments or from a view
 * template.
 */
#include "controls/CFixedWidthPopupPane.h"

#include "toolbox/base/BigEndian.h"

TCL_DEFINE_CLASS_INFO(CFixedWidthPopupPane)

namespace {

constexpr short kTemplateTitleWidth = 30;
constexpr short kTemplateTitleAlign = 32;

} // namespace

CFixedWidthPopupPane::CFixedWidthPopupPane()
{
    fixedWidth = true;
}

CFixedWidthPopupPane::CFixedWidthPopupPane(
    short aMenuID, CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl)
    : CBetterPopupPane(aMenuID, enclosure, supervisor, aWidth, aHeight, hEncl, vEncl)
{
    // The base constructor has finished before this flag is set, so the control is made here,
    // afterwards.
    fixedWidth = true;
    MakeControl();
}

void CFixedWidthPopupPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    // Both title values are in place before the base class sets up the pane.
    titleWidth = toolbox::LoadSignedBE16(viewTemplate + kTemplateTitleWidth);
    titleAlign = toolbox::LoadSignedBE16(viewTemplate + kTemplateTitleAlign);
    CBetterPopupPane::IViewTemp(enclosure, supervisor, viewTemplate);
}
