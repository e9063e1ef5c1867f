#pragma once

// Color Picker Manager: the platform's colour picker, a small dialog with the prompt and a field for each of
// red, green and blue (whole numbers 0-65535), answered like any other dialog.

#include "toolbox/quickdraw/QuickDraw.h"

// Shows the picker on inColor. True with the chosen colour in outColor when the user accepts (OK or
// Return); false with outColor untouched when the user cancels (Cancel, Escape or Cmd-.). A field that is
// not a whole number from 0 to 65535 keeps the dialog open with that field selected. where is the top
// left of the dialog in global coordinates; (0, 0) or (-1, -1) lets the picker place itself. prompt may be
// null.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);
