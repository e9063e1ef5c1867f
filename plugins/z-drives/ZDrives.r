// The focus manager: its module descriptor (signature 'focu', no menus; the window flag lets the
// application-starting message through, on which the drives are invited to register; idle time for the current
// drive's polling and the palette), its texts and its palette. The module's resources are numbered from its resource base, 9000.

resource 'MDIR' (9000) {
    ostype 'PLG+', ostype 'focu', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 9000, word 9000
};
resource 'STR ' (9000) { "Focus Drives" };

// What the focus tasks report: a position or an increment outside the drive's reach (7).
resource 'STR#' (9005, "Task texts", purgeable) {
    "";
    "";
    "";
    "";
    "";
    "";
    "The focus position must lie between -999999.9 and 999999.9 µm.";
};

// The serial focus controller's name.
resource 'STR#' (9008, "Controller", purgeable) {
    "Conix Focus Controller";
};

// The controller's log line (2: %1 its firmware version, followed by 3 or 4 for the units it speaks).
resource 'STR#' (9012, "Controller log", purgeable) {
    "";
    "Conix focus controller found, version %1";
    ", positions in micrometres.";
    ", positions in tenths of a micrometre.";
};

// The name shown without a current drive (1), a controller whose serial line could not be set up (2), a drive
// registered (3: ^1 its name), the autofocus button (4), what the progress of the search says (5) and the servo
// command switching the servo on (6) or off (7).
resource 'STR#' (9013, "Drive texts", purgeable) {
    "No Focus Drive";
    "The Conix focus controller could not be set up.";
    "Found the focus drive ^1.";
    "Autofocus";
    "Searching for the sharpest focus\xC9";
    "Servo On";
    "Servo Off";
    "Autofocus found the sharpest focus at ^1, ^2 from where it started.";
    "Autofocus was stopped at ^1, ^2 from where it started.";
};

// The name of the focus position in a captured layer's user data.
resource 'STR#' (9015, "User data", purgeable) {
    "Focus Position";
};

// ---- The focus palette ----------------------------------------------------------------------------------

// The palette's title.
resource 'STR#' (9007, "Palette title", purgeable) {
    "Focus";
};

resource 'MBXR' (9000, "Palette menus") { word 0, fill 6, word 3, word 9004, word 9005, word 9006 };

// The drives follow a separator, one item each.
resource 'MENU' (9004, "Drive") {
    9004, textMenuProc, allEnabled, enabled, "Drive",
    {
        "None", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (9005, "View") {
    9005, textMenuProc, allEnabled, enabled, "View",
    {
        "Absolute Position#9020", noIcon, "", noMark, plain;
        "Relative Position#9021", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (9006, "Options") {
    9006, textMenuProc, allEnabled, enabled, "Options",
    {
        "Servo On#9040", noIcon, "", noMark, plain;
        "Autofocus Range\xC9#9041", noIcon, "", noMark, plain;
    }
};

// The tool bar's menus: the upper and the lower limit, the position and the step.
resource 'MENU' (9000, "Upper limit") {
    9000, textMenuProc, allEnabled, enabled, "Upper Limit",
    {
        "Set Upper Limit Here", noIcon, "", noMark, plain;
        "Go to Upper Limit", noIcon, "", noMark, plain;
        "Remove Upper Limit", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (9001, "Lower limit") {
    9001, textMenuProc, allEnabled, enabled, "Lower Limit",
    {
        "Set Lower Limit Here", noIcon, "", noMark, plain;
        "Go to Lower Limit", noIcon, "", noMark, plain;
        "Remove Lower Limit", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (9002, "Position") {
    9002, textMenuProc, allEnabled, enabled, "Position",
    {
        "Zero the Position Here", noIcon, "", noMark, plain;
        "Go to Zero", noIcon, "", noMark, plain;
        "Go to\xC9", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Set Safe Position Here", noIcon, "", noMark, plain;
        "Go to Safe Position", noIcon, "", noMark, plain;
        "Back to Work Position", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (9003, "Step") {
    9003, textMenuProc, allEnabled, enabled, "Step",
    {
        "0.1 \xB5m", noIcon, "", noMark, plain;
        "0.2 \xB5m", noIcon, "", noMark, plain;
        "0.5 \xB5m", noIcon, "", noMark, plain;
        "1 \xB5m", noIcon, "", noMark, plain;
        "2 \xB5m", noIcon, "", noMark, plain;
        "5 \xB5m", noIcon, "", noMark, plain;
        "10 \xB5m", noIcon, "", noMark, plain;
        "Other\xC9", noIcon, "", noMark, plain;
    }
};

// Four 29 × 17 buttons in a row under the read-out: the upper limit, the lower limit, the step (marking its chosen
// item) and the range with the position menu. A click shows the value for a moment; held, the menu pops up.
resource 'TLST' (9000, "Focus tools") {
    rect {0, 0, 17, 29}, word 1, word 2, word 0, fill 4, word 0, word 1, word 4,
    word 0xDDDD, word 0xDDDD, word 0xDDDD, word 0xAAAA, word 0xAAAA, word 0xAAAA,
    pstring[63] "Focus",
    word 4,
    byte 0, byte 0, word 9000, word 9101, word 9000, byte 1, byte 0;
    byte 0, byte 0, word 9001, word 9102, word 9001, byte 1, byte 0;
    byte 0, byte 1, word 9002, word 9103, word 9003, byte 1, byte 0;
    byte 0, byte 0, word 9003, word 9104, word 9002, byte 1, byte 0
};

// The spring-back speed slider: 0 to 100, resting at 50, live.
resource 'CNTL' (9000, "Speed") { {0, 0, 50, 16}, 50, visible, 100, 0, 49, 0, "" };

// The read-out's range-finder markers and its limit glyphs, the step keys and the palette's tab.
resource 'cicn' (9001) png "pictures/marker-in.png";
resource 'cicn' (9002) png "pictures/marker-out.png";
resource 'cicn' (9003) png "pictures/key-up.png";
resource 'cicn' (9004) png "pictures/key-up-pressed.png";
resource 'cicn' (9005) png "pictures/key-down.png";
resource 'cicn' (9006) png "pictures/key-down-pressed.png";
resource 'cicn' (9010) png "pictures/position.png";
resource 'SICN' (9000, "Limit glyphs", purgeable) {
    hex $"0000 0000 7C00 1000 3800 7C00 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 0000 0000 0000 0000 0000 0000 0000 7C00 3800 1000 7C00 0000 0000 0000"
};

// Another step, a target position and the autofocus range, in micrometres: decimal numbers without limits.
resource 'Rtpl' (9002) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";

resource 'DLOG' (9002, "Step") {
    {0, 0, 110, 300}, movableDBoxProc, invisible, noGoAway, 0, 9002, "Step", alertPositionParentWindow
};

resource 'DITL' (9002) {
    {
        {75, 210, 95, 280}, button { enabled, "OK#100" }; // 1
        {75, 120, 95, 200}, button { enabled, "Cancel#101" }; // 2
        {20, 170, 36, 250}, editText { enabled, "@$CValidatedText$Rtpl$9002" }; // 3: the number
        {20, 20, 36, 160}, staticText { disabled, "Step size:" }; // 4
        {20, 256, 36, 290}, staticText { disabled, "\xB5m" }; // 5
    }
};

resource 'DLOG' (9003, "Range") {
    {0, 0, 110, 300}, movableDBoxProc, invisible, noGoAway, 0, 9003, "Range", alertPositionParentWindow
};

resource 'DITL' (9003) {
    {
        {75, 210, 95, 280}, button { enabled, "OK#100" }; // 1
        {75, 120, 95, 200}, button { enabled, "Cancel#101" }; // 2
        {20, 170, 36, 250}, editText { enabled, "@$CValidatedText$Rtpl$9002" }; // 3: the number
        {20, 20, 36, 160}, staticText { disabled, "Autofocus range ±" }; // 4
        {20, 256, 36, 290}, staticText { disabled, "\xB5m" }; // 5
    }
};

resource 'DLOG' (9004, "Target") {
    {0, 0, 110, 300}, movableDBoxProc, invisible, noGoAway, 0, 9004, "Target", alertPositionParentWindow
};

resource 'DITL' (9004) {
    {
        {75, 210, 95, 280}, button { enabled, "OK#100" }; // 1
        {75, 120, 95, 200}, button { enabled, "Cancel#101" }; // 2
        {20, 170, 36, 250}, editText { enabled, "@$CValidatedText$Rtpl$9002" }; // 3: the number
        {20, 20, 36, 160}, staticText { disabled, "Go to:" }; // 4
        {20, 256, 36, 290}, staticText { disabled, "\xB5m" }; // 5
    }
};

resource 'ics#' (9000, "Palette", purgeable) {
    hex $"0000 1FF8 0FF0 07E0 03C0 0000 3FFE 2492 2002 2492 3FFE 0000 03C0 07E0 0FF0 1FF8",
    hex $"0000 1FF8 0FF0 07E0 03C0 0000 3FFE 2492 2002 2492 3FFE 0000 03C0 07E0 0FF0 1FF8"
};

resource 'ics#' (9101, "Upper limit", purgeable) {
    hex $"0000 3FFC 3FFC 0000 0180 03C0 07E0 0FF0 0180 0180 0180 0180 0180 0000 0000 0000",
    hex $"0000 3FFC 3FFC 0000 0180 03C0 07E0 0FF0 0180 0180 0180 0180 0180 0000 0000 0000"
};

resource 'ics#' (9102, "Lower limit", purgeable) {
    hex $"0000 0000 0000 0180 0180 0180 0180 0180 0FF0 07E0 03C0 0180 0000 3FFC 3FFC 0000",
    hex $"0000 0000 0000 0180 0180 0180 0180 0180 0FF0 07E0 03C0 0180 0000 3FFC 3FFC 0000"
};

resource 'ics#' (9103, "Step", purgeable) {
    hex $"0000 0000 001E 0012 00F2 0082 0782 0402 3C02 2002 3FFE 0000 0000 0000 0000 0000",
    hex $"0000 0000 001E 0012 00F2 0082 0782 0402 3C02 2002 3FFE 0000 0000 0000 0000 0000"
};

resource 'ics#' (9104, "Position", purgeable) {
    hex $"0000 0180 0180 0FF0 1188 2184 2184 7FFE 7FFE 2184 2184 1188 0FF0 0180 0180 0000",
    hex $"0000 0180 0180 0FF0 1188 2184 2184 7FFE 7FFE 2184 2184 1188 0FF0 0180 0180 0000"
};

