/*
 * Builds a ready-shadowed frame for pop-up boxes, allocated anew on each call.
 */
#include "controls/PopupArrow.h"

#include "views/CPaneBorder.h"

CPaneBorder* MakePopupBorder()
{
    auto* border = new CPaneBorder(CPaneBorder::kFramed);
    border->SetShadow(2, 2, 1, 1);
    return border;
}
