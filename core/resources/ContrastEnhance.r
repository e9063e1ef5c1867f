// The contrast dialog: the curve of the contrast table over the histogram and the colour scale of the layer's
// copy, a preview of it, whether an 8-bit image changes its colour table or its pixels, and the saved settings.
// The histogram and the scale line up with the curve's inputs (items 9, 12 and 14 share their inner edges); for
// a deep image the dialog stands the scale upright in the gap left of the curve.

resource 'DLOG' (541, "Contrast") {
    {0, 0, 420, 760}, movableDBoxProc, invisible, noGoAway, 0, 541, "Contrast", alertPositionParentWindow
};

resource 'DITL' (541) {
    {
        {385, 670, 405, 740}, button { enabled, "OK#100" }; // 1
        {385, 590, 405, 660}, button { enabled, "Cancel#101" }; // 2
        {350, 40, 368, 240}, radioButton { enabled, "Current layer only" }; // 3
        {370, 40, 388, 240}, radioButton { enabled, "All selected layers" }; // 4
        {322, 40, 342, 150}, button { enabled, "Best Guess#1025" }; // 5
        {322, 160, 342, 260}, button { enabled, "Reset#1055" }; // 6
        {40, 330, 240, 540}, userItem { disabled }; // 7: preview
        {245, 330, 265, 540}, userItem { disabled }; // 8: preview mode
        {40, 40, 232, 300}, userItem { enabled }; // 9: the curve
        {275, 330, 293, 540}, checkBox { enabled, "Change the pixels#1024" }; // 10
        {295, 348, 311, 540}, staticText { disabled, "(else the colour table)" }; // 11
        {235, 43, 249, 297}, userItem { disabled }; // 12: colour scale
        {300, 262, 316, 300}, staticText { disabled, "255" }; // 13: the largest input
        {252, 43, 298, 297}, userItem { disabled }; // 14: histogram
        {300, 43, 316, 83}, staticText { disabled, "0" }; // 15
        {20, 560, 36, 740}, staticText { disabled, "Saved settings:" }; // 16
        {40, 560, 265, 740}, userItem { enabled }; // 17: the settings sets
        {20, 40, 36, 300}, staticText { disabled, "Output against input:" }; // 18
        {20, 330, 36, 540}, staticText { disabled, "Preview:" }; // 19
    }
};

resource 'STR#' (152, "Contrast progress", purgeable) {
    "Changing the contrast…"; // 1
    "Changing the contrast of \"%1\""; // 2
};
