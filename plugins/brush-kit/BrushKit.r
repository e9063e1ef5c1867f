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
