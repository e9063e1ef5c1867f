/*
 * Registers the class and hands the pane's settings to CEditText with a last argument of true that
 * callers cannot change.
 */
#include "controls/CBetterEditText.h"

TCL_DEFINE_CLASS_INFO(CBetterEditText)

CBetterEditText::CBetterEditText() = default;

CBetterEditText::CBetterEditText(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, short lineWidth, bool textFlag)
    : CEditText(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, lineWidth, textFlag, true)
{
}
