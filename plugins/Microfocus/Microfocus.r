// The fine-focus manager: its module descriptor (signature 'mFCS', no menus; the window flag lets the
// application-starting message through; idle time for the palette), its palette's menus, tool bar, slider, keys,
// icons and step dialog, and its texts. The module's resources are numbered from its resource base, 15000.

resource 'MDIR' (15000) {
    ostype 'PLG+', ostype 'mFCS', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 15000, word 15000
};
resource 'STR ' (15000) { "Microfocus" };

// The palette's title (1), the log lines without devices (4), with n devices (5, n, 6), a device registered
// (11: %1 the kind of device, 8, and %2 its name) and the name strip without a device (12).
resource 'STR#' (15000, "Manager texts", purgeable) {
    "Microfocus";
    "";
    "";
    "No microfocus device was found.";
    "Microfocus devices found: ";
    ".";
    "";
    "Microfocus";
    "";
    "";
    "Found the %1 device %2.";
    "No Microfocus Device";
};

// The autofocus button (1) and what the progress of the search says (2).
resource 'STR#' (15002, "Palette texts", purgeable) {
    "Autofocus";
    "Searching for the sharpest focus\xC9";
};

// The name of the fine-focus position in a captured layer's user data.
resource 'STR#' (15003, "User data", purgeable) {
    "Microfocus Position";
};

resource 'MBXR' (15000, "Palette menus") { word 0, fill 6, word 1, word 15001 };

// The devices follow the separator, one item each.
resource 'MENU' (15001, "Device") {
    15001, textMenuProc, allEnabled, enabled, "Device",
    {
        "None", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (15003, "Top") {
    15003, textMenuProc, allEnabled, enabled, "Top",
    {
        "Set Top Here", noIcon, "", noMark, plain;
        "Go to Top", noIcon, "", noMark, plain;
        "Show Range", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (15004, "Bottom") {
    15004, textMenuProc, allEnabled, enabled, "Bottom",
    {
        "Set Bottom Here", noIcon, "", noMark, plain;
        "Go to Bottom", noIcon, "", noMark, plain;
        "Show Range", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (15005, "Zero") {
    15005, textMenuProc, allEnabled, enabled, "Zero",
    {
        "Set Zero Here", noIcon, "", noMark, plain;
        "Go to Zero", noIcon, "", noMark, plain;
        "Clear Zero", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Go to Middle of Top and Bottom", noIcon, "", noMark, plain;
        "Go to Centre of Travel", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (15006, "Step") {
    15006, textMenuProc, allEnabled, enabled, "Step",
    {
        "0.01 \xB5m", noIcon, "", noMark, plain;
        "0.05 \xB5m", noIcon, "", noMark, plain;
        "0.1 \xB5m", noIcon, "", noMark, plain;
        "0.2 \xB5m", noIcon, "", noMark, plain;
        "0.3 \xB5m", noIcon, "", noMark, plain;
        "0.4 \xB5m", noIcon, "", noMark, plain;
        "0.5 \xB5m", noIcon, "", noMark, plain;
        "1.0 \xB5m", noIcon, "", noMark, plain;
        "-", noIcon, "", noMark, plain;
        "Other\xC9", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (15007, "Preset 1") {
    15007, textMenuProc, allEnabled, enabled, "Preset 1",
    {
        "Go to Preset 1", noIcon, "", noMark, plain;
        "Store the Position as Preset 1", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (15008, "Preset 2") {
    15008, textMenuProc, allEnabled, enabled, "Preset 2",
    {
        "Go to Preset 2", noIcon, "", noMark, plain;
        "Store the Position as Preset 2", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (15009, "Preset 3") {
    15009, textMenuProc, allEnabled, enabled, "Preset 3",
    {
        "Go to Preset 3", noIcon, "", noMark, plain;
        "Store the Position as Preset 3", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (15010, "Preset 4") {
    15010, textMenuProc, allEnabled, enabled, "Preset 4",
    {
        "Go to Preset 4", noIcon, "", noMark, plain;
        "Store the Position as Preset 4", noIcon, "", noMark, plain;
    }
};

resource 'MENU' (15011, "Preset 5") {
    15011, textMenuProc, allEnabled, enabled, "Preset 5",
    {
        "Go to Preset 5", noIcon, "", noMark, plain;
        "Store the Position as Preset 5", noIcon, "", noMark, plain;
    }
};

// Ten 20 × 20 buttons in two rows of five: the top, bottom and zero menus, the range, the step (marking its
// chosen item) and the five presets.
resource 'TLST' (15000, "Microfocus tools") {
    rect {0, 0, 20, 20}, word 2, word 2, word 0, fill 4, word 0, word 2, word 5,
    word 0xDDDD, word 0xDDDD, word 0xDDDD, word 0xAAAA, word 0xAAAA, word 0xAAAA,
    pstring[63] "Microfocus",
    word 10,
    byte 2, byte 0, word 15001, word 15101, word 15003, byte 1, byte 0;
    byte 2, byte 0, word 15003, word 15102, word 15004, byte 1, byte 0;
    byte 2, byte 0, word 15005, word 15103, word 15005, byte 1, byte 0;
    byte 0, byte 0, word 15022, word 15104, word 0, byte 1, byte 0;
    byte 2, byte 1, word 15023, word 15105, word 15006, byte 1, byte 0;
    byte 2, byte 0, word 15010, word 15106, word 15007, byte 1, byte 0;
    byte 2, byte 0, word 15011, word 15107, word 15008, byte 1, byte 0;
    byte 2, byte 0, word 15012, word 15108, word 15009, byte 1, byte 0;
    byte 2, byte 0, word 15013, word 15109, word 15010, byte 1, byte 0;
    byte 2, byte 0, word 15014, word 15110, word 15011, byte 1, byte 0
};

// The spring-back slider: -100 to 100 about the centre, live.
resource 'CNTL' (15000, "Fine moves") { {0, 0, 80, 16}, 0, visible, 100, -100, 49, 0, "" };

// The step keys, the range finder's scale and markers, and the icon of the position in a layer's user data.
resource 'cicn' (15002) png "pictures/marker-in.png";
resource 'cicn' (15003) png "pictures/marker-out.png";
resource 'cicn' (15004) png "pictures/key-up.png";
resource 'cicn' (15005) png "pictures/key-up-pressed.png";
resource 'cicn' (15006) png "pictures/key-down.png";
resource 'cicn' (15007) png "pictures/key-down-pressed.png";
resource 'cicn' (15008) png "pictures/scale.png";
resource 'cicn' (15030) png "pictures/position.png";

// Another step, in micrometres: a decimal number without limits.
resource 'Rtpl' (15015) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";

resource 'DLOG' (15015, "Other step") {
    {0, 0, 110, 300}, movableDBoxProc, invisible, noGoAway, 0, 15015, "Step Size", alertPositionParentWindow
};

resource 'DITL' (15015) {
    {
        {75, 210, 95, 280}, button { enabled, "OK#100" }; // 1
        {75, 120, 95, 200}, button { enabled, "Cancel#101" }; // 2
        {20, 170, 36, 250}, editText { enabled, "@$CValidatedText$Rtpl$15015" }; // 3: the step
        {20, 20, 36, 160}, staticText { disabled, "Step size:" }; // 4
        {20, 256, 36, 290}, staticText { disabled, "\xB5m" }; // 5
    }
};

// The palette's tab and the tool bar's buttons.
resource 'ics#' (15000, "Palette", purgeable) {
    hex $"0000 1FF8 0FF0 07E0 03C0 0000 3FFE 2492 2002 2492 3FFE 0000 03C0 07E0 0FF0 1FF8",
    hex $"0000 1FF8 0FF0 07E0 03C0 0000 3FFE 2492 2002 2492 3FFE 0000 03C0 07E0 0FF0 1FF8"
};

resource 'ics#' (15101, "Top", purgeable) {
    hex $"0000 3FFC 3FFC 0000 0180 03C0 07E0 0FF0 0180 0180 0180 0180 0180 0000 0000 0000",
    hex $"0000 3FFC 3FFC 0000 0180 03C0 07E0 0FF0 0180 0180 0180 0180 0180 0000 0000 0000"
};

resource 'ics#' (15102, "Bottom", purgeable) {
    hex $"0000 0000 0000 0180 0180 0180 0180 0180 0FF0 07E0 03C0 0180 0000 3FFC 3FFC 0000",
    hex $"0000 0000 0000 0180 0180 0180 0180 0180 0FF0 07E0 03C0 0180 0000 3FFC 3FFC 0000"
};

resource 'ics#' (15103, "Zero", purgeable) {
    hex $"0000 07E0 0C30 1818 1838 1858 1898 1918 1A18 1C18 1818 0C30 07E0 0000 0000 0000",
    hex $"0000 07E0 0C30 1818 1838 1858 1898 1918 1A18 1C18 1818 0C30 07E0 0000 0000 0000"
};

resource 'ics#' (15104, "Range", purgeable) {
    hex $"3FFC 0180 03C0 07E0 0180 0180 0180 0180 0180 0180 07E0 03C0 0180 3FFC 0000 0000",
    hex $"3FFC 0180 03C0 07E0 0180 0180 0180 0180 0180 0180 07E0 03C0 0180 3FFC 0000 0000"
};

resource 'ics#' (15105, "Step", purgeable) {
    hex $"0000 0000 001E 0012 00F2 0082 0782 0402 3C02 2002 3FFE 0000 0000 0000 0000 0000",
    hex $"0000 0000 001E 0012 00F2 0082 0782 0402 3C02 2002 3FFE 0000 0000 0000 0000 0000"
};

resource 'ics#' (15106, "Preset 1", purgeable) {
    hex $"FFFE 80C2 81C2 83C2 80C2 80C2 80C2 80C2 80C2 83F2 8002 8002 FFFE 0000 0000 0000",
    hex $"FFFE 80C2 81C2 83C2 80C2 80C2 80C2 80C2 80C2 83F2 8002 8002 FFFE 0000 0000 0000"
};

resource 'ics#' (15107, "Preset 2", purgeable) {
    hex $"FFFE 83C2 8662 8062 80C2 8182 8302 8602 8602 87E2 8002 8002 FFFE 0000 0000 0000",
    hex $"FFFE 83C2 8662 8062 80C2 8182 8302 8602 8602 87E2 8002 8002 FFFE 0000 0000 0000"
};

resource 'ics#' (15108, "Preset 3", purgeable) {
    hex $"FFFE 87C2 8062 8062 83C2 8062 8062 8062 8662 83C2 8002 8002 FFFE 0000 0000 0000",
    hex $"FFFE 87C2 8062 8062 83C2 8062 8062 8062 8662 83C2 8002 8002 FFFE 0000 0000 0000"
};

resource 'ics#' (15109, "Preset 4", purgeable) {
    hex $"FFFE 80C2 81C2 82C2 84C2 8FE2 80C2 80C2 80C2 80C2 8002 8002 FFFE 0000 0000 0000",
    hex $"FFFE 80C2 81C2 82C2 84C2 8FE2 80C2 80C2 80C2 80C2 8002 8002 FFFE 0000 0000 0000"
};

resource 'ics#' (15110, "Preset 5", purgeable) {
    hex $"FFFE 87E2 8602 8602 87C2 8062 8062 8062 8662 83C2 8002 8002 FFFE 0000 0000 0000",
    hex $"FFFE 87E2 8602 8602 87C2 8062 8062 8062 8662 83C2 8002 8002 FFFE 0000 0000 0000"
};

