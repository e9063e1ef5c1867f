// The contrast dialog: the curve of the contrast table, a preview of the current layer, whether an 8-bit image
// changes its colour table or its pixels, and the saved settings.

resource 'DLOG' (541, "Contrast") {
    {0, 0, 380, 760}, movableDBoxProc, invisible, noGoAway, 0, 541, "Contrast", alertPositionParentWindow
};

resource 'DITL' (541) {
    {
        {345, 670, 365, 740}, button { enabled, "OK#100" }; // 1
        {345, 590, 365, 660}, button { enabled, "Cancel#101" }; // 2
        {310, 20, 328, 220}, radioButton { enabled, "Current layer only" }; // 3
        {330, 20, 348, 220}, radioButton { enabled, "All selected layers" }; // 4
        {275, 20, 295, 130}, button { enabled, "Best Guess#1025" }; // 5
        {275, 140, 295, 240}, button { enabled, "Reset#1055" }; // 6
        {40, 330, 240, 540}, userItem { disabled }; // 7: preview
        {245, 330, 265, 540}, userItem { disabled }; // 8: preview mode
        {40, 20, 232, 300}, userItem { enabled }; // 9: the curve
        {275, 330, 293, 540}, checkBox { enabled, "Change the pixels#1024" }; // 10
        {295, 348, 311, 540}, staticText { disabled, "(else the colour table)" }; // 11
        {20, 330, 36, 540}, staticText { disabled, "Preview:" }; // 12
        {236, 240, 252, 300}, staticText { disabled, "255" }; // 13: the largest input
        {20, 20, 36, 300}, staticText { disabled, "Output against input:" }; // 14
        {236, 20, 252, 60}, staticText { disabled, "0" }; // 15
        {20, 560, 36, 740}, staticText { disabled, "Saved settings:" }; // 16
        {40, 560, 265, 740}, userItem { enabled }; // 17: the settings sets
    }
};

resource 'STR#' (152, "Contrast progress", purgeable) {
    "Changing the contrast…"; // 1
    "Changing the contrast of \"%1\""; // 2
};
