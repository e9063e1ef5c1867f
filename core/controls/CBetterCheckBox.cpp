/*
 * Registers the check box class and passes both sets of constructor arguments straight on to
 * CCheckBox, adding no state or behaviour of its own.
 */
#include "controls/CBetterCheckBox.h"

TCL_DEFINE_CLASS_INFO(CBetterCheckBox)

CBetterCheckBox::CBetterCheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor)
    : CCheckBox(controlID, enclosure, supervisor)
{
}

CBetterCheckBox::CBetterCheckBox(short aWidth, short aHeight, short hEncl, short vEncl, ConstStr255Param title,
    bool isVisible, short procID, CView* enclosure, CBureaucrat* supervisor)
    : CCheckBox(aWidth, aHeight, hEncl, vEncl, title, isVisible, procID, enclosure, supervisor)
{
}
