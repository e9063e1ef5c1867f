/*
 * Keeps unowned pointers to group buttons and passes a turn-on notice to them. The list is made
 * when the first button joins, so the other methods accept its absence. Buttons and enclosure can
 * be destroyed in either order, because each side clears the other's pointer.
 */
#include "views/CGroupButtonEnclosure.h"

#include "views/CGroupButton.h"

#include <vector>

namespace {

constexpr short kMemberBlockSize = 3;

} // namespace

CGroupButtonEnclosure::CGroupButtonEnclosure() = default;

CGroupButtonEnclosure::~CGroupButtonEnclosure()
{
    if (!itsGroupButtons)
        return;
    // Without this, a button outliving the enclosure would call RemoveGroupButton on a dead
    // object.
    for (long n = 1; n <= itsGroupButtons->GetNumItems(); ++n)
        itsGroupButtons->NthItem(n)->itsGroupEnclosure = nullptr;
}

void CGroupButtonEnclosure::AddGroupButton(CGroupButton* button)
{
    if (!itsGroupButtons)
        itsGroupButtons = std::make_unique<CPtrArray<CGroupButton>>(kMemberBlockSize);
    if (!itsGroupButtons->Includes(button))
        itsGroupButtons->Add(button);
}

void CGroupButtonEnclosure::RemoveGroupButton(CGroupButton* button)
{
    if (itsGroupButtons)
        itsGroupButtons->Remove(button);
}

void CGroupButtonEnclosure::TurningOn(CGroupButton* button)
{
    if (!itsGroupButtons)
        return;
    // A member turning off may make others join or leave; the turn goes to those present when it began.
    std::vector<CGroupButton*> members;
    for (long n = 1; n <= itsGroupButtons->GetNumItems(); ++n)
        members.push_back(itsGroupButtons->NthItem(n));
    for (CGroupButton* member : members) {
        // Checked again just before the call, since an earlier member's reaction may have removed
        // this one, leaving the copied pointer stale.
        if (itsGroupButtons->Includes(member))
            member->TurningOn(button);
    }
}

long CGroupButtonEnclosure::CountGroupButtons() const
{
    return itsGroupButtons ? itsGroupButtons->GetNumItems() : 0;
}
