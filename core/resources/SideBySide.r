// Side by side: the progress texts, the name of the new layers and the titles of the three arrangements.
resource 'STR#' (176, "Side by side", purgeable) {
    "Side by Side"; // 1 progress title
    "Drawing the layers side by side…"; // 2 progress message
    "Side by side "; // 3 new layers, followed by their number
    "Row"; // 4
    "Column"; // 5
    "Grid"; // 6
};

// The side-by-side automation task's set-up rows.
resource 'STR#' (179, "Side by side task", purgeable) {
    "Layers in each new layer:"; // 1 the number's description
    "Arrange them:"; // 2 above the arrangement buttons
};

// How many layers go into one new layer, and in which arrangement (the radio buttons, items 6-8, are made by
// the dialog itself).
resource 'DLOG' (560, "Side by side") {
    {80, 100, 270, 400}, movableDBoxProc, invisible, noGoAway, 0, 560, "Side by Side", noAutoCenter
};

resource 'DITL' (560) {
    {
        {156, 220, 176, 290}, button { enabled, "OK#100" };                            // 1
        {156, 140, 176, 210}, button { enabled, "Cancel#101" };                        // 2
        {20, 200, 36, 260}, editText { enabled, "2" };                             // 3
        {20, 20, 36, 190}, staticText { disabled, "Layers in each new layer:" };   // 4
        {56, 20, 72, 280}, staticText { disabled, "Arrange them:" };               // 5
    }
};
