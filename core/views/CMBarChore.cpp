/*
 * Clears the menu highlight, then has any bartender update the bar and its pending state.
 */
#include "views/CMBarChore.h"

#include "toolbox/ui/Menus.h"
#include "views/CBartender.h"

void CMBarChore::Perform(SInt32*)
{
    HiliteMenu(0);
    if (!gBartender)
        return;
    gBartender->UpdateMenuBar();
    gBartender->ClearChorePending();
}
