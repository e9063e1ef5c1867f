// The pixel-inspector plug-in: its module descriptor, the palette's texts, icon and display-mode menu, and the
// picture shown in place of a colour table for layers of more than 15 bits. The module's resources are numbered
// from its resource base, 18600.

// No menus; the window flag lets the application-starting message through.
resource 'MDIR' (18600) {
    ostype 'PLG+', ostype 'Pixx', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 18600, word 18600
};
resource 'STR ' (18600) { "Pixel Inspector" };

resource 'STR#' (18600, "Palette texts", purgeable) {
    "Hue:"; // 1
    "Saturation:"; // 2
    "Value:"; // 3
    "Red:"; // 4
    "Green:"; // 5
    "Blue:"; // 6
    "Pixel Inspector"; // 7: the palette's title
    "Index:"; // 8
    "Index:"; // 9: the calibrated value's label without a calibration
};

// The display modes: item n is mode n.
resource 'MENU' (18600, "Display modes") {
    18600, textMenuProc, allEnabled, enabled, "",
    {
        "Percentages", noIcon, noKey, noMark, plain;
        "Numbers", noIcon, noKey, noMark, plain;
        "Hexadecimal", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Colour Table Index", noIcon, noKey, noMark, plain;
        "Calibrated Value", noIcon, noKey, noMark, plain;
    }
};

// The palette's tab: a magnifying glass.
resource 'ics#' (18600, "Palette", purgeable) {
    hex $"0000 0780 1860 2010 2010 4008 4008 4008 2010 2010 1870 07B8 001C 000E 0007 0002",
    hex $"0000 0780 1FE0 3FF0 3FF0 7FF8 7FF8 7FF8 3FF0 3FF0 1FF0 07B8 001C 000E 0007 0002"
};

// Shown where the colour table's map goes for layers without a table.
resource 'PICT' (8170, purgeable) png "pictures/colour-map.png";
