// The about box: the credits scroll in item 2 (a user item, enabled so that a click on them closes the box too),
// the version goes into item 4.

resource 'DLOG' (256, "About") {
    {0, 0, 270, 340}, movableDBoxProc, invisible, noGoAway, 0, 256, "About Quorvex", alertPositionMainScreen
};

resource 'DITL' (256) {
    {
        {235, 255, 255, 325}, button { enabled, "OK" };
        {60, 20, 220, 320}, userItem { enabled };
        {12, 20, 30, 200}, staticText { disabled, "Quorvex" };
        {12, 200, 30, 320}, staticText { disabled, "" };
    }
};

// The credits: mask picture 257, a pause of 3 seconds, one pixel every 3 ticks, then the script.
resource 'CRED' (256) {
    word 257, word 180, word 3, word 17,
    ostype 'STR#', word 256, word 1,
    ostype 'VERS', word 0, word 0,
    ostype 'BLNK', word 12, word 0,
    ostype 'LINE', word 1, word 1,
    ostype 'BLNK', word 6, word 0,
    ostype 'TEXT', word 256, word 0,
    ostype 'BLNK', word 12, word 0,
    ostype 'STR#', word 256, word 2,
    ostype 'TEXT', word 257, word 0,
    ostype 'BLNK', word 12, word 0,
    ostype 'STR#', word 256, word 3,
    ostype 'TEXT', word 258, word 0,
    ostype 'BLNK', word 12, word 0,
    ostype 'LINE', word 1, word 1,
    ostype 'BLNK', word 40, word 0,
    ostype 'WAIT', word 60, word 0,
    ostype 'BLNK', word 100, word 0
};

resource 'PICT' (257) png "about-credits-mask.png";

resource 'STR#' (256, "Credits headings") {
    "Quorvex";
    "Imaging";
    "Thanks";
};

resource 'TEXT' (256) {
    string "Image acquisition, processing and measurement for light microscopy."
};

resource 'TEXT' (257) {
    string "Layers, look-up tables, calibration, regions of interest, histograms and time series, "
           "with plug-ins for cameras, stages and filters."
};

resource 'TEXT' (258) {
    string "To everyone at the microscopes who tried it, broke it and told us."
};
