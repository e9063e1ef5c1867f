// Tool sets, pop-out tool menus, key equivalents and mini menu bars that the tool bar tests drive.

// Seven 20 × 20 buttons with 2-pixel gaps in 2 rows of 4: tools 10 and 12, push button 20, toggle 30, menu
// button 40 (menu 200, marking its chosen item), tool 50 with pop-out menu 300, and push button 60 disabled.
resource 'TLST' (128, "Tools") {
    rect {0, 0, 20, 20}, word 2, word 2, word 7, fill 4, word 9, word 2, word 4,
    word 0xCCCC, word 0xCCCC, word 0xCCCC, word 0x1111, word 0x2222, word 0x3333,
    pstring[63] "Drawing tools",
    word 7,
    byte 1, byte 0, word 10, word 0, word 0, byte 1, byte 0;
    byte 1, byte 0, word 12, word 0, word 0, byte 1, byte 0;
    byte 0, byte 0, word 20, word 0, word 0, byte 1, byte 0;
    byte 3, byte 0, word 30, word 0, word 0, byte 1, byte 0;
    byte 2, byte 1, word 40, word 0, word 200, byte 1, byte 0;
    byte 1, byte 0, word 50, word 0, word -300, byte 1, byte 0;
    byte 0, byte 0, word 60, word 0, word 0, byte 0, byte 0
};

// A tool set whose header promises more buttons than it holds.
resource 'TLST' (129, "Cut short") {
    rect {0, 0, 20, 20}, word 2, word 2, word 0, fill 4, word 0, word 1, word 2,
    word 0, word 0, word 0, word 0, word 0, word 0,
    pstring[63] "Short",
    word 3,
    byte 0, byte 0, word 1, word 0, word 0, byte 1, byte 0
};

resource 'MENU' (200, "Sizes") {
    200, textMenuProc, allEnabled, enabled, "Sizes",
    {
        "Small", noIcon, "", noMark, plain;
        "Medium", noIcon, "", noMark, plain;
        "Large", noIcon, "", noMark, plain;
    }
};

// Three further tools in one row: commands 51, 52 and 53.
resource 'IMNU' (300, "Shapes") {
    word 0, word 1, word 3, word 3, word 0,
    word 51, word 0, fill 6;
    word 52, word 0, fill 6;
    word 53, word 0, fill 6
};

// Command-B (0x42) presses push button 20; option-T the toggle 30 (0x54).
resource 'TKEQ' (128, "Tool keys") {
    word 2,
    word 20, byte 0x42, byte 0x01;
    word 30, byte 0x54, byte 0x08
};

// The floating window of tool bar 128.
resource 'WIND' (128, "Tool bar") { {0, 0, 46, 90}, plainDBox, visible, noGoAway, 0, "Tools" };

// A mini menu bar of menus 210 and 211 whose submenu references are offset by 200: item 2 of "File" opens
// menu 205, item 3 of "Edit" menu 206.
resource 'MBXR' (130, "Mini bar") { word 200, fill 6, word 2, word 210, word 211 };

// The same menus as an ordinary menu bar: no offset.
resource 'MBAR' (131) { 210; 211 };

resource 'MENU' (210, "File") {
    210, textMenuProc, allEnabled, enabled, "File",
    {
        "Open#1", noIcon, "", noMark, plain;
        "Shapes#-1", noIcon, 0x1B, 5, plain;
        "Close#4", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (211, "Edit") {
    211, textMenuProc, allEnabled, enabled, "Edit",
    {
        "Copy#19", noIcon, "", noMark, plain;
        "Stamp#-1", noIcon, "", noMark, plain;
        "Fill", noIcon, 0x1B, 6, plain;
    }
};

resource 'MENU' (205, "Shapes") {
    205, textMenuProc, allEnabled, enabled, "Shapes",
    {
        "Circle#-1", noIcon, "", noMark, plain;
        "Square#-1", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (206, "Fill") {
    206, textMenuProc, allEnabled, enabled, "Fill",
    {
        "Solid#60", noIcon, "", noMark, plain;
    }
};
