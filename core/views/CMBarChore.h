#pragma once

#include "foundation/CChore.h"

// Redraws the menu bar once after the event in which menus changed (an urgent chore of the bartender).
class CMBarChore : public CChore {
public:
    void Perform(SInt32* maxSleep) override;
};
