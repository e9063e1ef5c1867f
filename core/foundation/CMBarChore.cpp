#include "foundation/CMBarChore.h"

#include "foundation/CBartender.h"
#include "toolbox/ui/Menus.h"

void CMBarChore::Perform(SInt32*)
{
    HiliteMenu(0);
    if (!gBartender)
        return;
    gBartender->UpdateMenuBar();
    gBartender->ClearChorePending();
}
