#include "controls/CIconPane.h"

#include "toolbox/quickdraw/Icons.h"

namespace {

enum : short { kIconSize = 32 };

} // namespace

TCL_DEFINE_CLASS_INFO(CIconPane)

CIconPane::CIconPane()
    : iconID(0)
{
}

CIconPane::CIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
    SizingOption vSizing, short iconID, Boolean isVisible)
    : CIconPane()
{
    IIconPane(enclosure, supervisor, hEncl, vEncl, hSizing, vSizing, iconID, isVisible);
}

void CIconPane::IIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
    SizingOption vSizing, short id, Boolean isVisible)
{
    IPane(enclosure, supervisor, kIconSize, kIconSize, hEncl, vEncl, hSizing, vSizing);
    iconID = id;
    visible = isVisible;
}

void CIconPane::SetIconID(short id)
{
    iconID = id;
    Refresh();
}

void CIconPane::Draw(const Rect*)
{
    Rect box;
    FrameToQDR(&frame, &box);
    PlotIconID(&box, kAlignNone, kTransformNone, iconID);
}
