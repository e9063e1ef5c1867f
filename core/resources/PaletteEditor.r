// The palette editor, the wavelength dialog it opens, and their alerts and messages.

resource 'DLOG' (542, "Edit Palette") {
    {0, 0, 400, 560}, movableDBoxProc, invisible, noGoAway, 0, 542, "Edit Palette", alertPositionParentWindow
};

resource 'DITL' (542) {
    {
        {365, 470, 385, 540}, button { enabled, "OK" }; // 1
        {365, 390, 385, 460}, button { enabled, "Cancel" }; // 2
        {330, 20, 348, 200}, checkBox { enabled, "Current layer only" }; // 3
        {350, 20, 368, 200}, checkBox { enabled, "All selected layers" }; // 4
        {20, 20, 36, 200}, staticText { disabled, "Colour table:" }; // 5
        {20, 360, 36, 540}, staticText { disabled, "Preview:" }; // 6
        {40, 360, 200, 540}, userItem { disabled }; // 7: preview
        {205, 360, 221, 540}, userItem { disabled }; // 8: preview view switcher
        {40, 20, 296, 276}, userItem { enabled }; // 9: the table
        {20, 290, 36, 350}, staticText { disabled, "Edit:" }; // 10
        {40, 290, 60, 350}, button { enabled, "Colour…" }; // 11
        {65, 290, 85, 350}, button { enabled, "Blend" }; // 12
        {90, 290, 110, 350}, button { enabled, "Brighter" }; // 13
        {115, 290, 135, 350}, button { enabled, "Darker" }; // 14
        {140, 290, 160, 350}, button { enabled, "Invert" }; // 15
        {165, 290, 185, 350}, button { enabled, "Reverse" }; // 16
        {190, 290, 210, 350}, button { enabled, "Spectrum…" }; // 17
        {302, 20, 318, 276}, userItem { disabled }; // 18: colour bar
        {240, 290, 256, 350}, staticText { disabled, "File:" }; // 19
        {260, 290, 280, 350}, button { enabled, "Load…" }; // 20
        {285, 290, 305, 350}, button { enabled, "Save…" }; // 21
        {235, 360, 251, 400}, staticText { disabled, "Red:" }; // 22
        {253, 360, 269, 400}, staticText { disabled, "Green:" }; // 23
        {271, 360, 287, 400}, staticText { disabled, "Blue:" }; // 24
        {235, 450, 251, 500}, staticText { disabled, "Hue:" }; // 25
        {253, 450, 269, 500}, staticText { disabled, "Sat.:" }; // 26
        {271, 450, 287, 500}, staticText { disabled, "Value:" }; // 27
        {295, 360, 311, 450}, staticText { disabled, "Entries:" }; // 28
        {0, 0, 0, 0}, staticText { disabled, "" }; // 29
        {235, 405, 251, 445}, staticText { disabled, "-" }; // 30
        {253, 405, 269, 445}, staticText { disabled, "-" }; // 31
        {271, 405, 287, 445}, staticText { disabled, "-" }; // 32
        {235, 500, 251, 545}, staticText { disabled, "-" }; // 33
        {253, 500, 269, 545}, staticText { disabled, "-" }; // 34
        {271, 500, 287, 545}, staticText { disabled, "-" }; // 35
        {295, 450, 311, 545}, staticText { disabled, "-" }; // 36
    }
};

resource 'DLOG' (543, "Spectrum") {
    {0, 0, 150, 360}, movableDBoxProc, invisible, noGoAway, 0, 543, "Spectrum", alertPositionParentWindow
};

resource 'DITL' (543) {
    {
        {115, 270, 135, 340}, button { enabled, "OK" }; // 1
        {115, 190, 135, 260}, button { enabled, "Cancel" }; // 2
        {20, 20, 36, 120}, staticText { disabled, "Wavelength:" }; // 3
        {80, 20, 100, 340}, userItem { disabled }; // 4: colour scale
        {20, 125, 36, 175}, editText { enabled, "520" }; // 5
        {20, 180, 36, 205}, staticText { disabled, "nm" }; // 6
        {45, 20, 65, 340}, control { enabled, 543 }; // 7
    }
};

resource 'CNTL' (543, "Dye") { {45, 20, 65, 340}, 0, visible, 0, 543, popupMenuProc, 0, "" };

resource 'MENU' (543, "Dyes") {
    543, textMenuProc, allEnabled, enabled, "Dyes",
    {
        "Green (520 nm)", noIcon, noKey, noMark, plain;
        "Orange (595 nm)", noIcon, noKey, noMark, plain;
        "Red (620 nm)", noIcon, noKey, noMark, plain;
        "Yellow (572 nm)", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Blue (456 nm)", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Cyan (510 nm)", noIcon, noKey, noMark, plain;
        "Violet (445 nm)", noIcon, noKey, noMark, plain;
    }
};

// Asked before a command changes every selected layer.
resource 'ALRT' (1001, "Apply to every selected layer", purgeable) {
    {0, 0, 120, 380}, 1001,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionParentWindow
};

resource 'DITL' (1001, purgeable) {
    {
        {88, 298, 108, 368}, button { enabled, "Apply" };
        {88, 218, 108, 288}, button { enabled, "Cancel" };
        {12, 70, 76, 368}, staticText { disabled, "The command will be applied to every selected layer. "
            "This cannot be undone." };
    }
};

// The progress window of changes to every selected layer (palette, depth): its title and its message.
resource 'STR#' (151, "Layer change progress", purgeable) {
    "Changing the layers…"; // 1
    "Changing \"%1\""; // 2
};

resource 'STR#' (155, "Palette messages", purgeable) {
    ""; // 1
    "Applying the palette to \"%1\""; // 2
    "The palette could not be given to layer \"%1\": it is neither 8-bit nor deep grey."; // 3
    "The palette could not be given to every selected layer: see the session log."; // 4
};
