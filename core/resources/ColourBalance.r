// The colour balance dialog: brightness, contrast and channel level sliders, a preview with the three channel
// histograms, reset and automatic white balance, and the saved settings.

resource 'DLOG' (544, "Colour balance") {
    {0, 0, 400, 760}, movableDBoxProc, invisible, noGoAway, 0, 544, "Colour Balance", alertPositionParentWindow
};

resource 'DITL' (544) {
    {
        {365, 670, 385, 740}, button { enabled, "OK#100" }; // 1
        {365, 590, 385, 660}, button { enabled, "Cancel#101" }; // 2
        {330, 20, 348, 220}, radioButton { enabled, "Current layer only" }; // 3
        {350, 20, 368, 220}, radioButton { enabled, "All selected layers" }; // 4
        {290, 20, 310, 120}, button { enabled, "Reset#1054" }; // 5
        {290, 130, 310, 270}, button { enabled, "White Balance#1056" }; // 6
        {40, 330, 200, 540}, userItem { disabled }; // 7: preview
        {205, 330, 225, 540}, userItem { disabled }; // 8: preview mode
        {255, 401, 305, 469}, userItem { disabled }; // 9: green histogram
        {255, 472, 305, 540}, userItem { disabled }; // 10: blue histogram
        {20, 330, 36, 540}, staticText { disabled, "Preview:" }; // 11
        {40, 560, 305, 740}, userItem { enabled }; // 12: the settings sets
        {20, 20, 36, 120}, staticText { disabled, "Brightness:" }; // 13
        {70, 20, 86, 120}, staticText { disabled, "Contrast:" }; // 14
        {120, 20, 136, 120}, staticText { disabled, "Red:" }; // 15
        {170, 20, 186, 120}, staticText { disabled, "Green:" }; // 16
        {220, 20, 236, 120}, staticText { disabled, "Blue:" }; // 17
        {20, 560, 36, 740}, staticText { disabled, "Saved settings:" }; // 18
        {0, 0, 0, 0}, staticText { disabled, "" }; // 19
        {0, 0, 0, 0}, staticText { disabled, "" }; // 20
        {0, 0, 0, 0}, staticText { disabled, "" }; // 21
        {0, 0, 0, 0}, staticText { disabled, "" }; // 22
        {0, 0, 0, 0}, staticText { disabled, "" }; // 23
        {90, 20, 106, 300}, control { enabled, 5442 }; // 24: contrast
        {40, 20, 56, 300}, control { enabled, 5443 }; // 25: brightness
        {140, 20, 156, 300}, control { enabled, 5444 }; // 26: red
        {190, 20, 206, 300}, control { enabled, 5445 }; // 27: green
        {240, 20, 256, 300}, control { enabled, 5446 }; // 28: blue
        {235, 330, 251, 540}, staticText { disabled, "Red, green and blue:" }; // 29
        {255, 330, 305, 398}, userItem { disabled }; // 30: red histogram
    }
};

resource 'CNTL' (5442, "Contrast") { {90, 20, 106, 300}, 100, visible, 200, 0, scrollBarProc, 0, "" };
resource 'CNTL' (5443, "Brightness") { {40, 20, 56, 300}, 100, visible, 200, 0, scrollBarProc, 0, "" };
resource 'CNTL' (5444, "Red") { {140, 20, 156, 300}, 100, visible, 200, 0, scrollBarProc, 0, "" };
resource 'CNTL' (5445, "Green") { {190, 20, 206, 300}, 100, visible, 200, 0, scrollBarProc, 0, "" };
resource 'CNTL' (5446, "Blue") { {240, 20, 256, 300}, 100, visible, 200, 0, scrollBarProc, 0, "" };

resource 'STR#' (156, "Colour balance progress", purgeable) {
    "Balancing the colours…"; // 1
    "Balancing the colours of \"%1\""; // 2
};
