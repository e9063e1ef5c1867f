// The layer-user-data plug-in: its module descriptor, the palette's title, tab icon and menu, and the menu texts
// of the groups of variables. The module's resources are numbered from its resource base, 26300.

// No module menus; the window flag lets the application-starting message through.
resource 'MDIR' (26300) {
    ostype 'PLG+', ostype 'UsrD', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 26300, word 26300
};
resource 'STR ' (26300) { "Layer User Data" };

resource 'STR#' (26300, "Palette texts", purgeable) {
    "User Data"; // 1: the palette's title without a layer
};

resource 'MBAR' (26300, "User data palette") { 26300 };

// Commands: the base shows every group, base + 1 hides every group, base + g shows or hides group g.
resource 'MENU' (26300, "Groups") {
    26300, textMenuProc, allEnabled, enabled, "Show",
    {
        "Show All#26300", noIcon, noKey, noMark, plain;
        "Hide All#26301", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Show Camera Settings#26306", noIcon, noKey, noMark, plain;
        "Show Filter Positions#26302", noIcon, noKey, noMark, plain;
        "Show Focus Position#26303", noIcon, noKey, noMark, plain;
        "Show Fine Focus Position#26304", noIcon, noKey, noMark, plain;
        "Show Microscope Settings#26305", noIcon, noKey, noMark, plain;
        "Show Stage Position#26307", noIcon, noKey, noMark, plain;
        "Show Other Data#26308", noIcon, noKey, noMark, plain;
    }
};

// The groups' menu texts: group g (2 to 8) reads item g + 1 while hidden and item g + 10 while shown.
resource 'STR#' (17501, "Group texts", purgeable) {
    ""; // 1
    ""; // 2
    "Show Filter Positions"; // 3: group 2
    "Show Focus Position"; // 4: group 3
    "Show Fine Focus Position"; // 5: group 4
    "Show Microscope Settings"; // 6: group 5
    "Show Camera Settings"; // 7: group 6
    "Show Stage Position"; // 8: group 7
    "Show Other Data"; // 9: group 8
    ""; // 10
    ""; // 11
    "Hide Filter Positions"; // 12: group 2
    "Hide Focus Position"; // 13: group 3
    "Hide Fine Focus Position"; // 14: group 4
    "Hide Microscope Settings"; // 15: group 5
    "Hide Camera Settings"; // 16: group 6
    "Hide Stage Position"; // 17: group 7
    "Hide Other Data"; // 18: group 8
};

// The palette's tab: a tag with lines of text.
resource 'ics#' (26300, "Palette", purgeable) {
    hex $"0000 1FF8 1008 1788 1008 17E8 1008 1788 1008 17E8 1008 1008 1FF8 0000 0000 0000",
    hex $"0000 1FF8 1FF8 1FF8 1FF8 1FF8 1FF8 1FF8 1FF8 1FF8 1FF8 1FF8 1FF8 0000 0000 0000"
};
