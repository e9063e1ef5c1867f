#include "controls/CRadioGroupPane.h"

#include "controls/CGroupButton.h"

TCL_DEFINE_CLASS_INFO(CRadioGroupPane)

CRadioGroupPane::CRadioGroupPane() = default;

CRadioGroupPane::CRadioGroupPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
{
    IRadioGroupPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing);
}

void CRadioGroupPane::IRadioGroupPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
{
    IPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing);
}

void CRadioGroupPane::TurningOn(CGroupButton* button)
{
    for (long n = 1; CView* view = GetNthSubview(n); ++n) {
        auto* other = dynamic_cast<CGroupButton*>(view);
        if (other && other != button && other->GetButtonValue())
            other->SetButtonValue(0);
    }
}
