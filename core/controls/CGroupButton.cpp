/*
 * Holds a button's group id and, on request, turns off the siblings that share it, unless a radio
 * group pane encloses the button and takes over.
 */
#include "controls/CGroupButton.h"

#include "controls/CRadioGroupPane.h"

CGroupButton::CGroupButton(short groupID)
    : groupID(groupID)
{
}

void CGroupButton::SetGroupID(short id)
{
    groupID = id;
}

short CGroupButton::GetGroupID() const
{
    return groupID;
}

void CGroupButton::TurnOthersOff(CView* button)
{
    CView* enclosure = button->GetEnclosure();
    if (!enclosure)
        return;
    if (auto* pane = dynamic_cast<CRadioGroupPane*>(enclosure)) {
        pane->TurningOn(this);
        return;
    }
    if (groupID == 0)
        return;
    // Ends at the first null subview; siblings that are not group buttons fail the cast and are
    // passed over.
    for (long n = 1; CView* view = enclosure->GetNthSubview(n); ++n) {
        auto* other = dynamic_cast<CGroupButton*>(view);
        if (other && other != this && other->GetGroupID() == groupID && other->GetButtonValue())
            other->SetButtonValue(0);
    }
}
