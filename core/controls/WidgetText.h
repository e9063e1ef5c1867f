#pragma once

// Theme text for the widgets that label themselves (slider panels, the time edit): a string drawn in a box with
// the theme's text routine, and its width, both in the font given (kThemeCurrentPortFont: the port's own).

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Appearance.h"

// justification: teFlushLeft, teFlushRight, teCenter or teFlushDefault; the text is not wrapped.
void DrawWidgetText(const CBetterString& text, const Rect& box, short justification, ThemeDrawState state,
    ThemeFontID font = kThemeCurrentPortFont);
short WidgetTextWidth(const CBetterString& text, ThemeFontID font = kThemeCurrentPortFont);
