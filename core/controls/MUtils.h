#pragma once

// Measuring, truncating and drawing text in the Appearance Manager's theme fonts, optionally through a CoreGraphics
// context on the current port. A non-zero Appearance result is raised with Failure.

#include "foundation/CBetterString.h"
#include "foundation/CPoint.h"
#include "foundation/CRect.h"
#include "toolbox/ui/Appearance.h"

class MUtils {
public:
    // The text shortened with an ellipsis until it fits width pixels; the text given is not changed.
    static CBetterString GetTruncatedThemeText(
        const CBetterString& text, short width, short truncWhere, ThemeFontID font, ThemeDrawState state);
    static void DrawThemeText(const CBetterString& text, const CRect& box, short justification, ThemeFontID font,
        ThemeDrawState state, bool wrap, bool useCoreGraphics);
    // At the pen in the port's font, the first baseline on the pen; the pen then moves past the text.
    static void DrawThemeText(const CBetterString& text, ThemeDrawState state, bool useCoreGraphics);
    // size: in, the wrap width (h) when wrapping; out, the width (h) and height (v).
    static void GetThemeTextSize(
        const CBetterString& text, CPoint& size, short& baseline, ThemeFontID font, ThemeDrawState state, bool wrap);
    // A rectangle at the origin of the text's width and height.
    static CRect GetThemeTextSize(
        const CBetterString& text, ThemeFontID font, ThemeDrawState state, bool wrap, short wrapWidth);
    static short GetThemeTextWidth(
        const CBetterString& text, ThemeFontID font, ThemeDrawState state, bool wrap, short wrapWidth);
    static short GetThemeTextHeight(
        const CBetterString& text, ThemeFontID font, ThemeDrawState state, bool wrap, short wrapWidth);
};
