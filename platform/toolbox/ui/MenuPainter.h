#pragma once

// Draws menu titles and items on the screen: filled rectangles and one line of text, clipped to a
// rectangle, through a port over the screen.

#include "toolbox/quickdraw/QuickDraw.h"

#include <string>

namespace toolbox {

constexpr UInt32 kMenuBlack = 0x00000000;
constexpr UInt32 kMenuWhite = 0x00FFFFFF;
constexpr UInt32 kMenuGrey = 0x00808080;

struct MenuFont {
    SInt16 id = 0;
    SInt16 size = 12;
    Style face = 0;
};

class MenuPainter {
public:
    static void Fill(const Rect& r, UInt32 pixel);
    // A white box with a black frame.
    static void Box(const Rect& r);
    // Draws text with its left at h, vertically centred in clip, in the 0x00RRGGBB ink on the paper
    // colour that lies under it.
    static void Text(
        const std::string& text, short h, const Rect& clip, UInt32 ink, UInt32 paper, const MenuFont& font);
    // A check mark in the ink with its left at h, vertically centred in clip.
    static void Check(short h, const Rect& clip, UInt32 ink);
    static short Width(const std::string& text, const MenuFont& font);
    // Makes the menus' port current, open on the whole screen in global coordinates, for a custom definition to
    // draw in; answers the port that was current, to be made current again afterwards.
    static GrafPtr UseScreenPort();

private:
    static GrafPtr Port();
    static void UseFont(const MenuFont& font);
    static RGBColor ColorOf(UInt32 pixel);
};

} // namespace toolbox
