#pragma once

#include "foundation/CPtrArray.h"

#include <memory>

class CGroupButton;

// The view that keeps the group buttons inside it (every window is one): when a member turns on it tells them all,
// in the order they joined. The buttons are not owned; those still registered when the enclosure goes forget it.
class CGroupButtonEnclosure {
public:
    CGroupButtonEnclosure();
    virtual ~CGroupButtonEnclosure();

    // A button already in the list is not added again.
    virtual void AddGroupButton(CGroupButton* button);
    virtual void RemoveGroupButton(CGroupButton* button);
    virtual void TurningOn(CGroupButton* button);

    long CountGroupButtons() const;

private:
    std::unique_ptr<CPtrArray<CGroupButton>> itsGroupButtons;
};
