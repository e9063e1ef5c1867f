// The image window: its template, the zoom and layer menus of its tool bar and the tools' cursors.

// The image window; the document sizes and places it.
resource 'WIND' (134, "Image", purgeable) {
    {60, 40, 600, 740}, zoomDocProc, invisible, goAway, 0, "", noAutoCenter
};

// The zoom tool's menu: its item numbers are the zooms the view knows (6 and 12 are separators); item 13 asks
// for another size.
resource 'MENU' (136, "Zoom") {
    136, textMenuProc, allEnabled, enabled, "Zoom",
    {
        "Actual Size", noIcon, "", noMark, plain;
        "Zoom In", noIcon, "", noMark, plain;
        "Zoom Out", noIcon, "", noMark, plain;
        "Fit in Window", noIcon, "", noMark, plain;
        "Zoom to Selection", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "25%", noIcon, "", noMark, plain;
        "50%", noIcon, "", noMark, plain;
        "200%", noIcon, "", noMark, plain;
        "400%", noIcon, "", noMark, plain;
        "800%", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Other…", noIcon, "", noMark, plain;
    }
};

// The layer tool's menu: the layer manager fills it with the document's layers before it shows.
resource 'MENU' (215, "Layers") {
    215, textMenuProc, allEnabled, enabled, "Layers", { }
};

// The tools' cursors, by tool number; the closed hand (131) while the hand tool drags, 14347 the zoom tool with
// Option held.
resource 'CURS' (10240, "Rectangle selection", purgeable) {
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    {7, 7}
};

resource 'CURS' (10241, "Oval selection", purgeable) {
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    {7, 7}
};

resource 'CURS' (10242, "Lasso", purgeable) {
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    {7, 7}
};

resource 'CURS' (10243, "Polygon selection", purgeable) {
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    {7, 7}
};

resource 'CURS' (10244, "Magic wand", purgeable) {
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    {7, 7}
};

resource 'CURS' (10250, "Hand", purgeable) {
    $"0180 1A70 2648 264A 124D 1249 6809 9801 8802 4001 2001 2002 1002 0802 0402 0402",
    $"0180 1BF0 3FF8 3FFA 1FFF 1FFF 6FFF FFFF FFFE 7FFF 3FFF 3FFE 1FFE 0FFE 07FE 07FE",
    {8, 8}
};

resource 'CURS' (131, "Closed hand", purgeable) {
    $"0000 0000 0000 0DB0 124C 1005 0801 1801 2001 2001 1001 0801 0402 0402 0000 0000",
    $"0000 0000 0000 0DB0 1FFC 1FFF 0FFF 1FFF 3FFF 3FFF 1FFF 0FFF 07FE 07FE 0000 0000",
    {8, 8}
};

resource 'CURS' (10251, "Zoom in", purgeable) {
    $"0F00 30C0 4020 4620 8610 9F90 9F90 8610 4620 4020 30F0 0F78 003C 001E 000E 0000",
    $"0F00 3FC0 7FE0 7FE0 FFF0 FFF0 FFF0 FFF0 7FE0 7FE0 3FF0 0F78 003C 001E 000E 0000",
    {6, 5}
};

resource 'CURS' (14347, "Zoom out", purgeable) {
    $"0F00 30C0 4020 4020 8010 9F90 9F90 8010 4020 4020 30F0 0F78 003C 001E 000E 0000",
    $"0F00 3FC0 7FE0 7FE0 FFF0 FFF0 FFF0 FFF0 7FE0 7FE0 3FF0 0F78 003C 001E 000E 0000",
    {6, 5}
};

resource 'CURS' (10255, "Straight line measure", purgeable) {
    $"8000 C000 A000 9000 8800 8400 8200 8100 8080 87C0 B400 D208 9208 093E 0908 0608",
    $"8000 C000 E000 F000 F800 FC00 FE00 FF00 FF80 FFC0 FC00 DE08 9E08 0F3E 0F08 0608",
    {0, 0}
};

resource 'CURS' (10256, "Free line measure", purgeable) {
    $"8000 C000 A000 9000 8800 8400 8200 8100 8080 87C0 B400 D208 9208 093E 0908 0608",
    $"8000 C000 E000 F000 F800 FC00 FE00 FF00 FF80 FFC0 FC00 DE08 9E08 0F3E 0F08 0608",
    {0, 0}
};

resource 'CURS' (10257, "Point counter", purgeable) {
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    $"0100 0100 0100 0100 0100 0100 0000 FC7E 0000 0100 0100 0100 0100 0100 0100 0000",
    {7, 7}
};


// The colour forms of the hand and zoom cursors; the 'CURS' above stand in where colour cursors are missing.
resource 'crsr' (10250, "Hand", purgeable) { png "cursor-hand.png", {8, 8} };
resource 'crsr' (131, "Closed hand", purgeable) { png "cursor-closed-hand.png", {8, 8} };
resource 'crsr' (10251, "Zoom in", purgeable) { png "cursor-zoom-in.png", {6, 5} };
resource 'crsr' (14347, "Zoom out", purgeable) { png "cursor-zoom-out.png", {6, 5} };

// What an image without layers shows: a light checkerboard.
resource 'ppat' (128, "Empty image", purgeable) png "empty-image.png";
