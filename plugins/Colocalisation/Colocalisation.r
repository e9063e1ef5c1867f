// The colocalisation plug-in: its module descriptor, menu and task texts, error texts, the window template, the
// buttons' and threshold handles' icons and the graph's cursors. The module's resources are numbered from its
// resource base, 17100.

resource 'MDIR' (17100) {
    ostype 'PLG+', ostype 'CLOC', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 17100, word 17100
};
resource 'STR ' (17100) { "Colocalisation" };
resource 'STR ' (17104) { "Colocalisation" };

// The menu items: show, hide, update.
resource 'STR#' (17101, "Menu texts", purgeable) {
    "Show Colocalisation"; // 1
    "Hide Colocalisation"; // 2
    "Update Colocalisation"; // 3
};

resource 'STR#' (17102, "Task texts", purgeable) {
    "Update Colocalisation"; // 1
    "Set Colocalisation Thresholds"; // 2
    "Get Colocalisation Statistics"; // 3
    "Make Colocalisation Mask"; // 4
    "Show or Hide Colocalisation"; // 5
};

resource 'Estr' (17100, purgeable) {
    pstring "The colocalisation cannot be updated: select exactly two image layers of the same grey type."
};
resource 'Estr' (17101, purgeable) {
    pstring "No region is drawn on the colocalisation graph."
};
resource 'Estr' (17102, purgeable) {
    pstring "The colocalisation statistics have not been computed yet: update the colocalisation first."
};

// The window starts hidden, so new documents bring no extra windows; the show command brings it up.
// Wide enough that each of the three statistics texts keeps its lines whole.
resource 'WIND' (17100, purgeable) { {60, 60, 700, 1020}, documentProc, invisible, goAway, 0, "Colocalisation", noAutoCenter };

resource 'cicn' (17101) png "pictures/update.png";
resource 'cicn' (17102) png "pictures/overlay.png";
resource 'cicn' (17103) png "pictures/handle-x-above.png";
resource 'cicn' (17104) png "pictures/handle-x-below.png";
resource 'cicn' (17105) png "pictures/handle-y-right.png";
resource 'cicn' (17106) png "pictures/handle-y-left.png";

// Over a Y threshold handle: up and down.
resource 'CURS' (17100) {
    $"0000 0100 0380 07C0 0100 0100 0100 0100 0100 0100 0100 07C0 0380 0100 0000 0000",
    $"0380 07C0 0FE0 0FE0 0FE0 0380 0380 0380 0380 0380 0FE0 0FE0 0FE0 07C0 0380 0000",
    {7, 7}
};
// Over an X threshold handle: left and right.
resource 'CURS' (17101) {
    $"0000 0000 0000 0000 1008 300C 7FFE 300C 1008 0000 0000 0000 0000 0000 0000 0000",
    $"0000 0000 0000 381C 781E FFFF FFFF FFFF 781E 381C 0000 0000 0000 0000 0000 0000",
    {6, 7}
};
// Over the graph: a cross to draw the region; with a plus to add to it, with a minus to cut from it.
resource 'CURS' (10240) {
    $"0200 0200 0200 0200 0200 0200 FFF8 0200 0200 0200 0200 0200 0200 0000 0000 0000",
    $"0700 0700 0700 0700 0700 FFFC FFFC FFFC 0700 0700 0700 0700 0700 0700 0000 0000",
    {6, 6}
};
resource 'CURS' (11264) {
    $"0200 0200 0200 0200 0200 0200 FFF8 0200 0200 0200 0200 0210 0238 0010 0000 0000",
    $"0700 0700 0700 0700 0700 FFFC FFFC FFFC 0700 0700 0738 077C 077C 077C 0038 0000",
    {6, 6}
};
resource 'CURS' (15360) {
    $"0200 0200 0200 0200 0200 0200 FFF8 0200 0200 0200 0200 0200 0238 0000 0000 0000",
    $"0700 0700 0700 0700 0700 FFFC FFFC FFFC 0700 0700 0700 077C 077C 077C 0000 0000",
    {6, 6}
};
