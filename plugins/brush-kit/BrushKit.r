// The brush-kit plug-in: its module descriptor, the undo names of its tools, the alert of a fill with nothing to
// fill, and the palette's tool bar with the tools' icons. The module's resources are numbered from its resource base, 2600.

// No menus; the window flag lets the application-starting message through.
resource 'MDIR' (2600) {
    ostype 'PLG+', ostype 'pTOL', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 2600, word 2600
};
resource 'STR ' (2600) { "Brush Kit" };

resource 'STR#' (2600, "Undo names", purgeable) {
    "Pencil"; // 1
    "Paintbrush"; // 2
    "Airbrush"; // 3
    "Eraser"; // 4
    "Paint Bucket"; // 5
    "Syringe"; // 6
    "Line"; // 7
    "Text"; // 8
    "Shape"; // 9: the rectangles, ovals, polygons and the density-calibration stamp
    "Rubber Stamp"; // 10
};

resource 'ALRT' (2603, purgeable) {
    {0, 0, 110, 400}, 2603,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (2603, purgeable) {
    {
        {78, 318, 98, 388}, button { enabled, "OK" };
        {12, 68, 64, 388}, staticText { disabled, "There is nothing to fill there: the area under the click could not be found." };
    }
};

// The tool bar: the twenty tools in four rows of five; each button's command is its tool number.
resource 'TLST' (2600, "Paint tools") {
    rect {0, 0, 20, 20}, word 2, word 2, word 0, fill 4, word 0, word 4, word 5,
    word 0xDDDD, word 0xDDDD, word 0xDDDD, word 0xAAAA, word 0xAAAA, word 0xAAAA,
    pstring[63] "Paint Tools",
    word 20,
    byte 1, byte 0, word 2601, word 2601, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2602, word 2602, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2603, word 2603, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2604, word 2604, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2605, word 2605, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2606, word 2606, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2607, word 2607, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2608, word 2608, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2609, word 2609, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2610, word 2610, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2611, word 2611, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2612, word 2612, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2613, word 2613, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2614, word 2614, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2615, word 2615, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2616, word 2616, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2617, word 2617, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2618, word 2618, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2619, word 2619, word 0, byte 1, byte 0;
    byte 1, byte 0, word 2620, word 2620, word 0, byte 1, byte 0
};

// The stamp pane's arrows: up for the previous stamp, down for the next.
resource 'CNTL' (2604, "Stamp arrows") { {3, 135, 25, 148}, 0, visible, 10, 0, 96, 0, "" };

resource 'STR#' (2601, "Palette texts", purgeable) {
    "Paint Tools"; // 1: the palette's title, and the name of the stamp list's preference file
    " Calibration"; // 2: the name of a density-calibration stamp's transparent layer, after the image layer's
    "Edit…"; // 3: the stamp pane's button that opens the stamp list
    "Text color:"; // 4: the density-calibration stamp's text colour
    "Make Transparent Layer"; // 5: its box for stamping onto a transparent layer
};

// Why a click of a paint tool painted nothing, told in the session log.
resource 'STR#' (2602, "Refusals", purgeable) {
    "The paint tools cannot paint on a locked layer: unlock it first."; // 1
    "The paint tools cannot paint on a 12- or 16-bit grey layer: only the density-calibration stamp can."; // 2
    "There is no layer to paint on."; // 3
};

// The palette's tab: a brush.
resource 'ics#' (2600, "Palette", purgeable) {
    hex $"0000 0006 000E 001C 0038 0070 00E0 01C0 0380 0700 1E00 3E00 7C00 7800 6000 0000",
    hex $"0000 0006 000E 001C 0038 0070 00E0 01C0 0380 0700 1E00 3E00 7C00 7800 6000 0000"
};

// The tools' buttons.
resource 'ics#' (2601, "Pencil", purgeable) {
    hex $"0000 0000 0000 000C 0018 0030 0060 00C0 0180 0300 0600 0C00 1800 3000 2000 0000",
    hex $"0000 0000 0000 000C 0018 0030 0060 00C0 0180 0300 0600 0C00 1800 3000 2000 0000"
};

resource 'ics#' (2602, "Paintbrush", purgeable) {
    hex $"0000 0000 0040 0080 0080 0100 0100 0200 0200 0C00 1E00 3F00 3F00 1E00 0C00 0000",
    hex $"0000 0000 0040 0080 0080 0100 0100 0200 0200 0C00 1E00 3F00 3F00 1E00 0C00 0000"
};

resource 'ics#' (2603, "Airbrush", purgeable) {
    hex $"0000 0000 0000 0014 0410 0000 1028 0048 0000 0600 0080 0000 0000 0080 0000 0000",
    hex $"0000 0000 0000 0014 0410 0000 1028 0048 0000 0600 0080 0000 0000 0080 0000 0000"
};

resource 'ics#' (2604, "Eraser", purgeable) {
    hex $"0000 0000 0000 0000 0000 3FFC 3E04 3E04 3E04 3E04 3E04 3FFC 0000 0000 0000 0000",
    hex $"0000 0000 0000 0000 0000 3FFC 3E04 3E04 3E04 3E04 3E04 3FFC 0000 0000 0000 0000"
};

resource 'ics#' (2605, "Paint bucket", purgeable) {
    hex $"0000 0000 0080 0140 0220 0410 0808 1004 080C 0414 0224 0144 0084 0004 0000 0000",
    hex $"0000 0000 0080 0140 0220 0410 0808 1004 080C 0414 0224 0144 0084 0004 0000 0000"
};

resource 'ics#' (2606, "Syringe", purgeable) {
    hex $"0000 0002 0004 0008 07F0 0410 0410 0410 0410 0410 07F0 0800 1000 2000 0000 0000",
    hex $"0000 0002 0004 0008 07F0 0410 0410 0410 0410 0410 07F0 0800 1000 2000 0000 0000"
};

resource 'ics#' (2607, "Line", purgeable) {
    hex $"0000 0000 0004 0008 0010 0020 0040 0080 0100 0200 0400 0800 1000 2000 0000 0000",
    hex $"0000 0000 0004 0008 0010 0020 0040 0080 0100 0200 0400 0800 1000 2000 0000 0000"
};

resource 'ics#' (2608, "Text", purgeable) {
    hex $"0000 0000 1FF8 0180 0180 0180 0180 0180 0180 0180 0180 0180 0180 0180 0000 0000",
    hex $"0000 0000 1FF8 0180 0180 0180 0180 0180 0180 0180 0180 0180 0180 0180 0000 0000"
};

resource 'ics#' (2609, "Rectangle", purgeable) {
    hex $"0000 0000 0000 3FFC 2004 2004 2004 2004 2004 2004 2004 2004 3FFC 0000 0000 0000",
    hex $"0000 0000 0000 3FFC 2004 2004 2004 2004 2004 2004 2004 2004 3FFC 0000 0000 0000"
};

resource 'ics#' (2610, "Oval", purgeable) {
    hex $"0000 0000 0000 07E0 1818 2004 4002 4002 4002 4002 2004 1818 07E0 0000 0000 0000",
    hex $"0000 0000 0000 07E0 1818 2004 4002 4002 4002 4002 2004 1818 07E0 0000 0000 0000"
};

resource 'ics#' (2611, "Rounded rectangle", purgeable) {
    hex $"0000 0000 0000 0FF0 1008 2004 2004 2004 2004 2004 2004 1008 0FF0 0000 0000 0000",
    hex $"0000 0000 0000 0FF0 1008 2004 2004 2004 2004 2004 2004 1008 0FF0 0000 0000 0000"
};

resource 'ics#' (2612, "Polygon", purgeable) {
    hex $"0000 0000 0080 0140 0140 0220 0220 0410 0410 0808 0808 1004 1004 3FFE 0000 0000",
    hex $"0000 0000 0080 0140 0140 0220 0220 0410 0410 0808 0808 1004 1004 3FFE 0000 0000"
};

resource 'ics#' (2613, "Irregular polygon", purgeable) {
    hex $"0000 0000 00C0 0F20 3010 2008 1008 1004 1002 0804 0808 0630 0140 0080 0000 0000",
    hex $"0000 0000 00C0 0F20 3010 2008 1008 1004 1002 0804 0808 0630 0140 0080 0000 0000"
};

resource 'ics#' (2614, "Filled rectangle", purgeable) {
    hex $"0000 0000 0000 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 0000 0000 0000",
    hex $"0000 0000 0000 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 0000 0000 0000"
};

resource 'ics#' (2615, "Filled oval", purgeable) {
    hex $"0000 0000 0000 07E0 1FF8 3FFC 7FFE 7FFE 7FFE 7FFE 3FFC 1FF8 07E0 0000 0000 0000",
    hex $"0000 0000 0000 07E0 1FF8 3FFC 7FFE 7FFE 7FFE 7FFE 3FFC 1FF8 07E0 0000 0000 0000"
};

resource 'ics#' (2616, "Filled rounded rectangle", purgeable) {
    hex $"0000 0000 0000 0FF0 1FF8 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 1FF8 0FF0 0000 0000 0000",
    hex $"0000 0000 0000 0FF0 1FF8 3FFC 3FFC 3FFC 3FFC 3FFC 3FFC 1FF8 0FF0 0000 0000 0000"
};

resource 'ics#' (2617, "Filled polygon", purgeable) {
    hex $"0000 0000 0080 01C0 01C0 03E0 03E0 07F0 07F0 0FF8 0FF8 1FFC 1FFC 3FFE 0000 0000",
    hex $"0000 0000 0080 01C0 01C0 03E0 03E0 07F0 07F0 0FF8 0FF8 1FFC 1FFC 3FFE 0000 0000"
};

resource 'ics#' (2618, "Filled irregular polygon", purgeable) {
    hex $"0000 0000 0040 03E0 3FF0 3FF0 1FF8 1FFC 1FFE 0FFC 0FF8 07E0 01C0 0080 0000 0000",
    hex $"0000 0000 0040 03E0 3FF0 3FF0 1FF8 1FFC 1FFE 0FFC 0FF8 07E0 01C0 0080 0000 0000"
};

resource 'ics#' (2619, "Density stamp", purgeable) {
    hex $"0000 0000 3FFC 2004 2704 24C4 2424 2424 2424 2424 24C4 2704 2004 3FFC 0000 0000",
    hex $"0000 0000 3FFC 2004 2704 24C4 2424 2424 2424 2424 24C4 2704 2004 3FFC 0000 0000"
};

resource 'ics#' (2620, "Rubber stamp", purgeable) {
    hex $"0000 0000 07E0 0420 0420 0420 0420 0420 07E0 3FFC 3FFC 3FFC 3FFC 0000 0000 0000",
    hex $"0000 0000 07E0 0420 0420 0420 0420 0420 07E0 3FFC 3FFC 3FFC 3FFC 0000 0000 0000"
};

// The line-size dialog: the pen's width (item 3) and height (item 5), 0 to 100 pixels.
resource 'DLOG' (2604, "Line size") {
    {0, 0, 130, 260}, movableDBoxProc, invisible, noGoAway, 0, 2604, "Line Size", alertPositionParentWindow
};

resource 'DITL' (2604) {
    {
        {98, 170, 118, 240}, button { enabled, "OK" }; // 1
        {98, 84, 118, 154}, button { enabled, "Cancel" }; // 2
        {20, 150, 36, 200}, editText { enabled, "" }; // 3
        {20, 20, 36, 140}, staticText { disabled, "Width (pixels):" }; // 4
        {52, 150, 68, 200}, editText { enabled, "" }; // 5
        {52, 20, 68, 140}, staticText { disabled, "Height (pixels):" }; // 6
    }
};

// The fill pane's menu: items 1 to 4 choose the fill type, 6 is the gradient dialog, 8 fills the selection.
resource 'MENU' (2600, "Fill") {
    2600, textMenuProc, allEnabled, enabled, "",
    {
        "Solid Colour", noIcon, noKey, noMark, plain;
        "Pattern", noIcon, noKey, noMark, plain;
        "Colour Pattern", noIcon, noKey, noMark, plain;
        "Gradient", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Gradient Settings…", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Fill Selection", noIcon, noKey, noMark, plain;
    }
};

// The gradient dialog: OK, Cancel, the preview (3), the swatches of key colours 1 to 5 (4 to 8) with their labels
// (9, 10, 11, 12 and 19), the angle field (13) with its label (14), the frame around the swatches (15), the type
// (16) and colour-count (17) pop-ups with their labels (18, 21) and the angle field's decoration (20).
resource 'DLOG' (2601, "Gradient") {
    {0, 0, 262, 380}, movableDBoxProc, invisible, noGoAway, 0, 2601, "Gradient", alertPositionParentWindow
};

resource 'DITL' (2601) {
    {
        {226, 294, 246, 364}, button { enabled, "OK" }; // 1
        {226, 208, 246, 278}, button { enabled, "Cancel" }; // 2
        {16, 16, 146, 146}, userItem { disabled }; // 3
        {176, 24, 200, 84}, userItem { enabled }; // 4
        {176, 92, 200, 152}, userItem { enabled }; // 5
        {176, 160, 200, 220}, userItem { enabled }; // 6
        {176, 228, 200, 288}, userItem { enabled }; // 7
        {176, 296, 200, 356}, userItem { enabled }; // 8
        {160, 24, 174, 84}, staticText { disabled, "First" }; // 9
        {160, 92, 174, 152}, staticText { disabled, "Second" }; // 10
        {160, 160, 174, 220}, staticText { disabled, "Third" }; // 11
        {160, 228, 174, 288}, staticText { disabled, "Fourth" }; // 12
        {104, 240, 120, 290}, editText { enabled, "" }; // 13
        {104, 164, 120, 236}, staticText { disabled, "Angle:" }; // 14
        {154, 14, 210, 366}, userItem { disabled }; // 15
        {32, 164, 52, 364}, control { enabled, 2650 }; // 16
        {74, 164, 94, 364}, control { enabled, 2651 }; // 17
        {58, 164, 72, 300}, staticText { disabled, "Colours:" }; // 18
        {160, 296, 174, 356}, staticText { disabled, "Fifth" }; // 19
        {101, 237, 123, 293}, userItem { disabled }; // 20
        {16, 164, 30, 300}, staticText { disabled, "Type:" }; // 21
    }
};

resource 'CNTL' (2650, "Gradient type") { {0, 0, 20, 200}, 0, visible, 0, 2650, popupMenuProc, 0, "" };
resource 'CNTL' (2651, "Gradient colours") { {0, 0, 20, 200}, 0, visible, 0, 2651, popupMenuProc, 0, "" };

// The gradient types in the pop-up's order.
resource 'MENU' (2650, "Gradient types") {
    2650, textMenuProc, allEnabled, enabled, "",
    {
        "Top to Bottom", noIcon, noKey, noMark, plain;
        "Bottom to Top", noIcon, noKey, noMark, plain;
        "Left to Right", noIcon, noKey, noMark, plain;
        "Right to Left", noIcon, noKey, noMark, plain;
        "At an Angle", noIcon, noKey, noMark, plain;
        "Circles", noIcon, noKey, noMark, plain;
        "Outline Rings", noIcon, noKey, noMark, plain;
        "Angular Sweep", noIcon, noKey, noMark, plain;
        "Random Hues", noIcon, noKey, noMark, plain;
        "Hue and Lightness", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (2651, "Gradient colours") {
    2651, textMenuProc, allEnabled, enabled, "",
    {
        "2 Colours", noIcon, noKey, noMark, plain;
        "3 Colours", noIcon, noKey, noMark, plain;
        "4 Colours", noIcon, noKey, noMark, plain;
        "5 Colours", noIcon, noKey, noMark, plain;
    }
};

// The colour patterns of the fill pane (made by pictures/make_colour_patterns.py) and their list for its pop-up.
resource 'ppat' (2600, purgeable) png "pictures/colour-pattern-2600.png";
resource 'ppat' (2601, purgeable) png "pictures/colour-pattern-2601.png";
resource 'ppat' (2602, purgeable) png "pictures/colour-pattern-2602.png";
resource 'ppat' (2603, purgeable) png "pictures/colour-pattern-2603.png";
resource 'ppat' (2604, purgeable) png "pictures/colour-pattern-2604.png";
resource 'ppat' (2605, purgeable) png "pictures/colour-pattern-2605.png";
resource 'ppat' (2606, purgeable) png "pictures/colour-pattern-2606.png";
resource 'ppat' (2607, purgeable) png "pictures/colour-pattern-2607.png";
resource 'ppat' (2608, purgeable) png "pictures/colour-pattern-2608.png";
resource 'ppat' (2609, purgeable) png "pictures/colour-pattern-2609.png";
resource 'ppat' (2610, purgeable) png "pictures/colour-pattern-2610.png";
resource 'ppat' (2611, purgeable) png "pictures/colour-pattern-2611.png";
resource 'ppat' (2612, purgeable) png "pictures/colour-pattern-2612.png";
resource 'ppat' (2613, purgeable) png "pictures/colour-pattern-2613.png";
resource 'ppat' (2614, purgeable) png "pictures/colour-pattern-2614.png";
resource 'ppat' (2615, purgeable) png "pictures/colour-pattern-2615.png";
resource 'ppat' (2616, purgeable) png "pictures/colour-pattern-2616.png";
resource 'ppat' (2617, purgeable) png "pictures/colour-pattern-2617.png";
resource 'ppat' (2618, purgeable) png "pictures/colour-pattern-2618.png";
resource 'ppat' (2619, purgeable) png "pictures/colour-pattern-2619.png";
resource 'ppat' (2620, purgeable) png "pictures/colour-pattern-2620.png";
resource 'ppat' (2621, purgeable) png "pictures/colour-pattern-2621.png";
resource 'ppat' (2622, purgeable) png "pictures/colour-pattern-2622.png";
resource 'ppat' (2623, purgeable) png "pictures/colour-pattern-2623.png";
resource 'ppat' (2624, purgeable) png "pictures/colour-pattern-2624.png";
resource 'ppat' (2625, purgeable) png "pictures/colour-pattern-2625.png";
resource 'ppat' (2626, purgeable) png "pictures/colour-pattern-2626.png";
resource 'ppat' (2627, purgeable) png "pictures/colour-pattern-2627.png";
resource 'ppat' (2628, purgeable) png "pictures/colour-pattern-2628.png";
resource 'ppat' (2629, purgeable) png "pictures/colour-pattern-2629.png";
resource 'ppat' (2630, purgeable) png "pictures/colour-pattern-2630.png";
resource 'ppat' (2631, purgeable) png "pictures/colour-pattern-2631.png";
resource 'ppat' (2632, purgeable) png "pictures/colour-pattern-2632.png";
resource 'ppat' (2633, purgeable) png "pictures/colour-pattern-2633.png";
resource 'ppat' (2634, purgeable) png "pictures/colour-pattern-2634.png";
resource 'ppat' (2635, purgeable) png "pictures/colour-pattern-2635.png";
resource 'PPT#' (2600, "Colour patterns", purgeable) $"0024 0A28 0A29 0A2A 0A2B 0A2C 0A2D 0A2E 0A2F 0A30 0A31 0A32 0A33 0A34 0A35 0A36 0A37 0A38 0A39 0A3A 0A3B 0A3C 0A3D 0A3E 0A3F 0A40 0A41 0A42 0A43 0A44 0A45 0A46 0A47 0A48 0A49 0A4A 0A4B";

// The tools' cursors: their buttons' pictures with the hot spot at the tool's tip; the shapes share a cross, and
// a refused click shows a barred circle (the resource base + 23).
resource 'CURS' (2601, "Pencil", purgeable) {
    $"0000 0000 0000 000C 0018 0030 0060 00C0 0180 0300 0600 0C00 1800 3000 2000 0000",
    $"0000 0000 0000 000C 0018 0030 0060 00C0 0180 0300 0600 0C00 1800 3000 2000 0000",
    {14, 2}
};
resource 'CURS' (2602, "Paintbrush", purgeable) {
    $"0000 0000 0040 0080 0080 0100 0100 0200 0200 0C00 1E00 3F00 3F00 1E00 0C00 0000",
    $"0000 0000 0040 0080 0080 0100 0100 0200 0200 0C00 1E00 3F00 3F00 1E00 0C00 0000",
    {14, 4}
};
resource 'CURS' (2603, "Airbrush", purgeable) {
    $"0000 0000 0000 0014 0410 0000 1028 0048 0000 0600 0080 0000 0000 0080 0000 0000",
    $"0000 0000 0000 0014 0410 0000 1028 0048 0000 0600 0080 0000 0000 0080 0000 0000",
    {4, 11}
};
resource 'CURS' (2604, "Eraser", purgeable) {
    $"0000 0000 0000 0000 0000 3FFC 3E04 3E04 3E04 3E04 3E04 3FFC 0000 0000 0000 0000",
    $"0000 0000 0000 0000 0000 3FFC 3E04 3E04 3E04 3E04 3E04 3FFC 0000 0000 0000 0000",
    {5, 2}
};
resource 'CURS' (2605, "Paint bucket", purgeable) {
    $"0000 0000 0080 0140 0220 0410 0808 1004 080C 0414 0224 0144 0084 0004 0000 0000",
    $"0000 0000 0080 0140 0220 0410 0808 1004 080C 0414 0224 0144 0084 0004 0000 0000",
    {13, 13}
};
resource 'CURS' (2606, "Syringe", purgeable) {
    $"0000 0002 0004 0008 07F0 0410 0410 0410 0410 0410 07F0 0800 1000 2000 0000 0000",
    $"0000 0002 0004 0008 07F0 0410 0410 0410 0410 0410 07F0 0800 1000 2000 0000 0000",
    {13, 2}
};
resource 'CURS' (2607, "Line", purgeable) {
    $"0000 0000 0004 0008 0010 0020 0040 0080 0100 0200 0400 0800 1000 2000 0000 0000",
    $"0000 0000 0004 0008 0010 0020 0040 0080 0100 0200 0400 0800 1000 2000 0000 0000",
    {13, 2}
};
resource 'CURS' (2608, "Text", purgeable) {
    $"0000 0000 1FF8 0180 0180 0180 0180 0180 0180 0180 0180 0180 0180 0180 0000 0000",
    $"0000 0000 1FF8 0180 0180 0180 0180 0180 0180 0180 0180 0180 0180 0180 0000 0000",
    {7, 7}
};
resource 'CURS' (2619, "Density stamp", purgeable) {
    $"0000 0000 3FFC 2004 2704 24C4 2424 2424 2424 2424 24C4 2704 2004 3FFC 0000 0000",
    $"0000 0000 3FFC 2004 2704 24C4 2424 2424 2424 2424 24C4 2704 2004 3FFC 0000 0000",
    {7, 7}
};
resource 'CURS' (2620, "Rubber stamp", purgeable) {
    $"0000 0000 07E0 0420 0420 0420 0420 0420 07E0 3FFC 3FFC 3FFC 3FFC 0000 0000 0000",
    $"0000 0000 07E0 0420 0420 0420 0420 0420 07E0 3FFC 3FFC 3FFC 3FFC 0000 0000 0000",
    {12, 7}
};
resource 'CURS' (2609, "Shapes", purgeable) {
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    {7, 7}
};
resource 'CURS' (2623, "Refused", purgeable) {
    $"0000 0FF0 1FF8 381C 701E 6026 6046 6086 6106 6206 6406 780E 381C 1FF8 0FF0 0000",
    $"0000 0FF0 1FF8 381C 701E 6026 6046 6086 6106 6206 6406 780E 381C 1FF8 0FF0 0000",
    {7, 7}
};

// The text pane's menus: the fonts (the installed ones appended), the styles and the sizes.
resource 'MENU' (2603, "Font") { 2603, textMenuProc, allEnabled, enabled, "Font", { } };

// Items 2 to 8 toggle the seven style bits, 10 opens the drop-shadow dialog, 12 to 15 choose the text fill and 17 to
// 19 the justification.
resource 'MENU' (2604, "Text style") {
    2604, textMenuProc, allEnabled, enabled, "Style",
    {
        "Plain", noIcon, noKey, noMark, plain; // 1
        "Bold", noIcon, noKey, noMark, bold; // 2
        "Italic", noIcon, noKey, noMark, italic; // 3
        "Underline", noIcon, noKey, noMark, underline; // 4
        "Outline", noIcon, noKey, noMark, outline; // 5
        "Shadow", noIcon, noKey, noMark, shadow; // 6
        "Condense", noIcon, noKey, noMark, condense; // 7
        "Extend", noIcon, noKey, noMark, extend; // 8
        "-", noIcon, noKey, noMark, plain; // 9
        "Drop Shadow…", noIcon, noKey, noMark, plain; // 10
        "-", noIcon, noKey, noMark, plain; // 11
        "Fore Colour Fill", noIcon, noKey, noMark, plain; // 12
        "Fill Pane Fill 2", noIcon, noKey, noMark, plain; // 13
        "Fill Pane Fill 3", noIcon, noKey, noMark, plain; // 14
        "Fill Pane Fill 4", noIcon, noKey, noMark, plain; // 15
        "-", noIcon, noKey, noMark, plain; // 16
        "Align Left", noIcon, noKey, noMark, plain; // 17
        "Align Centre", noIcon, noKey, noMark, plain; // 18
        "Align Right", noIcon, noKey, noMark, plain; // 19
    }
};

resource 'MENU' (2605, "Text size") {
    2605, textMenuProc, allEnabled, enabled, "Size",
    {
        "7", noIcon, noKey, noMark, plain;
        "9", noIcon, noKey, noMark, plain;
        "10", noIcon, noKey, noMark, plain;
        "12", noIcon, noKey, noMark, plain;
        "14", noIcon, noKey, noMark, plain;
        "18", noIcon, noKey, noMark, plain;
        "24", noIcon, noKey, noMark, plain;
        "36", noIcon, noKey, noMark, plain;
        "48", noIcon, noKey, noMark, plain;
        "60", noIcon, noKey, noMark, plain;
        "72", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Other…", noIcon, noKey, noMark, plain; // 13
    }
};

// The drop-shadow dialog: the sample (item 3), the offset right (5) and down (6) in pixels.
resource 'DLOG' (2602, "Drop shadow") {
    {0, 0, 170, 300}, movableDBoxProc, invisible, noGoAway, 0, 2602, "Drop Shadow", alertPositionParentWindow
};

resource 'DITL' (2602) {
    {
        {136, 210, 156, 280}, button { enabled, "OK" }; // 1
        {136, 124, 156, 194}, button { enabled, "Cancel" }; // 2
        {16, 16, 116, 140}, userItem { disabled }; // 3
        {0, 0, 0, 0}, userItem { disabled }; // 4
        {40, 230, 56, 270}, editText { enabled, "" }; // 5
        {80, 230, 96, 270}, editText { enabled, "" }; // 6
        {40, 160, 56, 226}, staticText { disabled, "Right:" }; // 7
        {80, 160, 96, 226}, staticText { disabled, "Down:" }; // 8
    }
};

// Another text size (item 4), 1 to 255 points.
resource 'DLOG' (2605, "Text size") {
    {0, 0, 110, 240}, movableDBoxProc, invisible, noGoAway, 0, 2605, "Text Size", alertPositionParentWindow
};

resource 'DITL' (2605) {
    {
        {76, 150, 96, 220}, button { enabled, "OK" }; // 1
        {76, 64, 96, 134}, button { enabled, "Cancel" }; // 2
        {20, 20, 36, 130}, staticText { disabled, "Size (points):" }; // 3
        {20, 140, 36, 200}, editText { enabled, "" }; // 4
        {0, 0, 0, 0}, staticText { disabled, "" }; // 5
        {0, 0, 0, 0}, userItem { disabled }; // 6
    }
};

// The stamp list: the preview (item 3), the names (4, a list with its scroll bar), the selected stamp's name (5), new
// stamps from the selection (7) or the clipboard (10), and deleting (8).
resource 'DLOG' (2606, "Stamps") {
    {0, 0, 270, 380}, movableDBoxProc, invisible, noGoAway, 0, 2606, "Stamps", alertPositionParentWindow
};

resource 'DITL' (2606) {
    {
        {234, 290, 254, 360}, button { enabled, "OK" }; // 1
        {234, 204, 254, 274}, button { enabled, "Cancel" }; // 2
        {20, 208, 110, 358}, userItem { disabled }; // 3
        {20, 20, 220, 184}, userItem { enabled }; // 4
        {120, 208, 136, 358}, editText { enabled, "" }; // 5
        {12, 198, 146, 368}, userItem { disabled }; // 6
        {154, 208, 174, 358}, button { enabled, "New from Selection" }; // 7
        {206, 208, 226, 358}, button { enabled, "Delete" }; // 8
        {0, 0, 0, 0}, staticText { disabled, "" }; // 9
        {180, 208, 200, 358}, button { enabled, "New from Clipboard" }; // 10
    }
};
