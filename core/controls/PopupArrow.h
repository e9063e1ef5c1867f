#pragma once

class CPaneBorder;

// The pop-up panes' down-arrow: small icon 2 of the framework's small glyphs.
enum : short { kPopupArrowSICN = 200, kPopupArrowIndex = 2 };

// The shadowed frame of a pop-up box: all four sides, shadow 2 by 2 offset, 1 by 1 thick. The caller owns it.
CPaneBorder* MakePopupBorder();
