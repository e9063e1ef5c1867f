// The slide-show plug-in: its module descriptor and name. The module's resources are numbered from its resource
// base, 8900.

resource 'MDIR' (8900) {
    ostype 'PLG+', ostype 'pres', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 8900, word 8900
};
resource 'STR ' (8900) { "Slide Show" };

// The palette: its icon, the clock's face, the play mode icons, the rate slider (22 the fastest) between its slow
// and fast icons, the options button, the full-screen check box and the transport bar's buttons and bar.
resource 'cicn' (8900) png "pictures/slide-show.png";
resource 'PICT' (8900) png "pictures/clock-face.png";
resource 'cicn' (8901) png "pictures/once.png";
resource 'cicn' (8902) png "pictures/back-and-forth.png";
resource 'cicn' (8903) png "pictures/loop.png";
resource 'cicn' (8904) png "pictures/slow.png";
resource 'cicn' (8905) png "pictures/fast.png";
resource 'ICON' (8904) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'ICON' (8905) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'CNTL' (8900, "Rate") { {102, 22, 118, 140}, 11, visible, 22, 0, scrollBarProc, 0, "" };
resource 'CNTL' (8901, "Options") { {174, 96, 194, 160}, 0, visible, 0, 0, pushButProc, 0, "Options" };
resource 'CNTL' (8902, "Full screen") { {176, 8, 192, 92}, 0, visible, 1, 0, checkBoxProc, 0, "Full screen" };
resource 'cicn' (8938) png "pictures/bar-left.png";
resource 'cicn' (8939) png "pictures/bar-right.png";
resource 'cicn' (8940) png "pictures/bar-middle.png";
resource 'cicn' (8941) png "pictures/thumb.png";
resource 'cicn' (8930) png "pictures/play.png";
resource 'cicn' (8931) png "pictures/play-pressed.png";
resource 'cicn' (8932) png "pictures/pause.png";
resource 'cicn' (8933) png "pictures/pause-pressed.png";
resource 'cicn' (8934) png "pictures/back.png";
resource 'cicn' (8935) png "pictures/back-pressed.png";
resource 'cicn' (8936) png "pictures/forward.png";
resource 'cicn' (8937) png "pictures/forward-pressed.png";
// The transport buttons are colour icons; their black-and-white icons are left empty.
resource 'ICON' (8930) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'ICON' (8931) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'ICON' (8932) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'ICON' (8933) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'ICON' (8934) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'ICON' (8935) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'ICON' (8936) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'ICON' (8937) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";

// The full-screen window, placed and sized on its monitor when it is made.
resource 'WIND' (8900, purgeable) { {0, 0, 480, 640}, plainDBox, invisible, noGoAway, 0, "Slide Show", noAutoCenter };


// Full screen, waiting for a key or a click: the cursor changes between these every half second.
resource 'CURS' (8900) {
    $"0000 1000 1C00 1F00 1FC0 1FF0 1FFC 1FFF 1FFF 1FFC 1FF0 1FC0 1F00 1C00 1000 0000",
    $"3800 3E00 3F80 3FE0 3FF8 3FFE 3FFF 3FFF 3FFF 3FFF 3FFE 3FF8 3FE0 3F80 3E00 3800",
    {8, 8}
};
resource 'CURS' (8901) {
    $"0000 1000 1400 1100 1040 1010 1004 1001 1001 1004 1010 1040 1100 1400 1000 0000",
    $"3800 3E00 3F80 3FE0 3FF8 3FFE 3FFF 3FFF 3FFF 3FFF 3FFE 3FF8 3FE0 3F80 3E00 3800",
    {8, 8}
};

// The options dialog: what plays, what the clock shows, and full screen's menu bar, drawing, advance and monitor.
resource 'DLOG' (8900, "Slide show options") {
    {0, 0, 300, 380}, movableDBoxProc, invisible, noGoAway, 0, 8900, "Slide Show Options", alertPositionMainScreen
};
resource 'DITL' (8900) {
    {
        {266, 290, 286, 370}, button { enabled, "OK#100" }; // 1
        {266, 200, 286, 280}, button { enabled, "Cancel#101" }; // 2
        {30, 20, 46, 190}, radioButton { enabled, "Selected layers only//1" }; // 3
        {30, 200, 46, 370}, radioButton { enabled, "All layers//1" }; // 4
        {78, 20, 94, 190}, radioButton { enabled, "Each layer's time//2" }; // 5
        {78, 200, 94, 370}, radioButton { enabled, "Time from the first//2" }; // 6
        {102, 20, 118, 370}, checkBox { enabled, "Quiet: the layer list is not told of each layer" }; // 7
        {126, 20, 142, 370}, checkBox { enabled, "The clock chimes" }; // 8
        {10, 10, 26, 370}, staticText { disabled, "Play:" }; // 9
        {58, 10, 74, 370}, staticText { disabled, "The clock shows:" }; // 10
        {176, 130, 196, 370}, control { enabled, 8903 }; // 11: the menu bar
        {202, 20, 218, 370}, checkBox { enabled, "Fast drawing: the layer's pixels copied as they are" }; // 12
        {226, 20, 242, 370}, checkBox { enabled, "Next layer on a key press or a click" }; // 13
        {266, 10, 286, 110}, button { enabled, "Monitor...#8905" }; // 14
        {152, 10, 168, 370}, staticText { disabled, "Full screen:" }; // 15
        {178, 20, 194, 125}, staticText { disabled, "The menu bar is" }; // 16
    }
};
resource 'CNTL' (8903, "Menu bar") { {0, 0, 20, 240}, 1, visible, 0, 8900, popupMenuProc, 0, "" };
resource 'MENU' (8900, "Menu bar") {
    8900, textMenuProc, allEnabled, enabled, "",
    {
        "always shown", noIcon, noKey, noMark, plain;
        "hidden", noIcon, noKey, noMark, plain;
        "shown while the pointer is at the top", noIcon, noKey, noMark, plain;
    }
};

// The monitor chooser: the desktop's monitors drawn in item 3, the chosen one framed.
resource 'DLOG' (8901, "Full-screen monitor") {
    {60, 40, 290, 400}, movableDBoxProc, invisible, noGoAway, 0, 8901, "Full-Screen Monitor", noAutoCenter
};
resource 'DITL' (8901) {
    {
        {196, 270, 216, 350}, button { enabled, "OK" }; // 1
        {10, 10, 26, 350}, staticText { disabled, "Click the monitor to show the layers on." }; // 2
        {34, 10, 186, 350}, userItem { enabled }; // 3: the monitors
    }
};
