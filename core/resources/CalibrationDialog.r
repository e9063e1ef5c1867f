// The calibration dialog, the dialog that names a unit of the user's own, and the point counter's settings.

resource 'DLOG' (526, "Calibration") {
    {0, 0, 240, 620}, movableDBoxProc, invisible, noGoAway, 0, 526, "Spatial Calibration", alertPositionParentWindow
};

// The four distance fields take numbers only; the settings sets pane fills item 17.
resource 'DITL' (526) {
    {
        {205, 330, 225, 400}, button { enabled, "OK#100" }; // 1
        {205, 250, 225, 320}, button { enabled, "Cancel#101" }; // 2
        {20, 20, 36, 140}, staticText { disabled, "Distance along x:" }; // 3
        {20, 150, 36, 220}, editText { enabled, "" }; // 4
        {20, 228, 36, 250}, staticText { disabled, "px =" }; // 5
        {20, 260, 36, 330}, editText { enabled, "" }; // 6
        {20, 336, 36, 410}, staticText { disabled, "" }; // 7
        {50, 20, 66, 140}, staticText { disabled, "Distance along y:" }; // 8
        {50, 150, 66, 220}, editText { enabled, "" }; // 9
        {50, 228, 66, 250}, staticText { disabled, "px =" }; // 10
        {50, 260, 66, 330}, editText { enabled, "" }; // 11
        {50, 336, 66, 410}, staticText { disabled, "" }; // 12
        {110, 20, 128, 200}, checkBox { enabled, "Square pixels" }; // 13
        {80, 150, 100, 330}, control { enabled, 526 }; // 14
        {82, 20, 98, 140}, staticText { disabled, "Unit:" }; // 15
        {135, 20, 153, 200}, checkBox { enabled, "Y axis points up" }; // 16
        {40, 430, 225, 600}, userItem { enabled }; // 17: the saved calibrations
        {20, 430, 36, 600}, staticText { disabled, "Saved calibrations:" }; // 18
    }
};

resource 'CNTL' (526, "Unit") { {80, 150, 100, 330}, 0, visible, 0, 526, popupMenuProc, 0, "" };

resource 'MENU' (526, "Units") {
    526, textMenuProc, allEnabled, enabled, "Units",
    {
        "microns", noIcon, noKey, noMark, plain;
        "pixels", noIcon, noKey, noMark, plain;
        "nm", noIcon, noKey, noMark, plain;
        "mm", noIcon, noKey, noMark, plain;
        "cm", noIcon, noKey, noMark, plain;
        "m", noIcon, noKey, noMark, plain;
        "km", noIcon, noKey, noMark, plain;
        "inches", noIcon, noKey, noMark, plain;
        "feet", noIcon, noKey, noMark, plain;
        "yards", noIcon, noKey, noMark, plain;
        "miles", noIcon, noKey, noMark, plain;
        "angstroms", noIcon, noKey, noMark, plain;
        "mils", noIcon, noKey, noMark, plain;
        "points", noIcon, noKey, noMark, plain;
        "other…", noIcon, noKey, noMark, plain;
    }
};

resource 'DLOG' (535, "Other unit") {
    {0, 0, 110, 300}, movableDBoxProc, invisible, noGoAway, 0, 535, "Other Unit", alertPositionParentWindow
};

resource 'DITL' (535) {
    {
        {75, 210, 95, 280}, button { enabled, "OK#100" };
        {75, 130, 95, 200}, button { enabled, "Cancel#101" };
        {20, 120, 36, 280}, editText { enabled, "" };
        {20, 20, 36, 110}, staticText { disabled, "Unit name:" };
    }
};

resource 'Estr' (1038, purgeable) { pstring "The saved calibration is missing or damaged." };

resource 'DLOG' (550, "Point counter") {
    {0, 0, 120, 260}, movableDBoxProc, invisible, noGoAway, 0, 550, "Point Counter", alertPositionParentWindow
};

resource 'DITL' (550) {
    {
        {85, 170, 105, 240}, button { enabled, "OK" };
        {85, 90, 105, 160}, button { enabled, "Cancel" };
        {20, 150, 36, 240}, editText { enabled, "" };
        {50, 150, 66, 240}, editText { enabled, "" };
        {20, 20, 36, 140}, staticText { disabled, "Start counting at:" };
        {50, 20, 66, 140}, staticText { disabled, "Count in steps of:" };
    }
};
