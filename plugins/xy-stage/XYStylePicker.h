#pragma once

// The point-style picker of the point dialogs: the eight point icons side by side in the current pop-up colour,
// the chosen one framed, on the read-out backlight. The chosen style is shared by every dialog that shows a
// picker and by points added without a dialog.

#include "toolbox/ui/Dialogs.h"

// The style shown and edited by the pickers, 0..7.
extern SInt16 gCurPlotStyle;

// The style under a mouse at horizontal position h (local) of a picker over box: the last cell and beyond give 7,
// a picker too narrow for eight cells gives 0.
short StylePickerStyleAt(const Rect& box, short h);
// The dialog user item that draws the picker; a missing icon picture raises the resource error.
void StylePickerUserItem(DialogRef dialog, DialogItemIndex item);
// A click in the picker: the style under the mouse becomes the shared one and the picker is redrawn when it
// changed.
void ClickStylePicker(DialogRef dialog, DialogItemIndex item);
