// The monochromator manager: its module descriptor (signature 'MONO', no menus; the window flag lets the
// application-starting message through, on which the devices are invited and the palette made; idle time for the
// devices), its texts, the icons of its palette, the calibration dialog and the texts of its tasks. The module's
// resources are numbered from its resource base, 10400.

resource 'MDIR' (10400) {
    ostype 'PLG+', ostype 'MONO', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 1, byte 0, byte 0, byte 0,
    long 10, long 0, word 0, word 0, word 10400, word 10400
};
resource 'STR ' (10400) { "Monochromators" };

// The palette's title (1) and the log line of a device (2: %1 its name).
resource 'STR#' (10401, "Manager texts", purgeable) {
    "Monochromators";
    "Found the monochromator %1.";
};

// A saved wavelength (1: %1 the device, %2 the wavelength).
resource 'STR#' (10402, "State texts", purgeable) {
    "%1 at %2 nm";
};

resource 'STR#' (10450, "Task names", purgeable) {
    "Set Monochromator to Store";
    "Set Monochromator Wavelength";
    "Get Monochromator Wavelength";
};

// What the two module tasks report instead of acting.
resource 'STR#' (10451, "Task messages", purgeable) {
    "The store must be a number from 1 to 4: the monochromator was not changed.";
    "The monochromator of this task is not present: open its set-up and choose one.";
    "A wavelength of 0 nm cannot be set: the monochromator was not changed.";
    "The wavelength lies outside the monochromator's range: the monochromator keeps its wavelength.";
    "The chosen store holds no wavelength: the monochromator was not changed.";
    "This monochromator cannot be switched off: it keeps its wavelength.";
};

// The reading task's device row (1) and result row (2).
resource 'STR#' (10452, "Reading task texts", purgeable) {
    "Read the wavelength of the monochromator";
    "and put it into the variable";
};

resource 'Estr' (10401, purgeable) { pstring "The monochromator of this task is not present: open its set-up and choose one." };

// The palette's icon, the store buttons (R + 2k: store k, R + 2k - 1: store k chosen), the arrows (R + 26 to 28)
// and the reading task's icon (R + 51).
resource 'cicn' (10400) png "pictures/monochromator.png";
resource 'cicn' (10401) png "pictures/store-1-on.png";
resource 'ICON' (10401) png "pictures/store-1-on-bw.png";
resource 'cicn' (10402) png "pictures/store-1.png";
resource 'ICON' (10402) png "pictures/store-1-bw.png";
resource 'cicn' (10403) png "pictures/store-2-on.png";
resource 'ICON' (10403) png "pictures/store-2-on-bw.png";
resource 'cicn' (10404) png "pictures/store-2.png";
resource 'ICON' (10404) png "pictures/store-2-bw.png";
resource 'cicn' (10405) png "pictures/store-3-on.png";
resource 'ICON' (10405) png "pictures/store-3-on-bw.png";
resource 'cicn' (10406) png "pictures/store-3.png";
resource 'ICON' (10406) png "pictures/store-3-bw.png";
resource 'cicn' (10407) png "pictures/store-4-on.png";
resource 'ICON' (10407) png "pictures/store-4-on-bw.png";
resource 'cicn' (10408) png "pictures/store-4.png";
resource 'ICON' (10408) png "pictures/store-4-bw.png";
resource 'cicn' (10426) png "pictures/arrows.png";
resource 'cicn' (10427) png "pictures/arrows-up.png";
resource 'cicn' (10428) png "pictures/arrows-down.png";
resource 'cicn' (10451) png "pictures/wavelength-task.png";

// The wavelength field: a decimal number in the general form, no limits.
resource 'Rtpl' (10410) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000"
    $"0000 0000 0000 0000 0001 0001 0000 0000 FFFF 0000 0001 0000 0000 0000 7FFF FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0002 FFFF"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";

resource 'DLOG' (10400, "Calibration") {
    {0, 0, 130, 340}, movableDBoxProc, invisible, noGoAway, 0, 10400, "Calibrate Monochromator", alertPositionParentWindow
};

resource 'DITL' (10400) {
    {
        {95, 250, 115, 320}, button { enabled, "OK#100" }; // 1
        {95, 160, 115, 240}, button { enabled, "Cancel#101" }; // 2
        {50, 230, 66, 300}, editText { enabled, "@$CValidatedText$Rtpl$10410" }; // 3: the wavelength seen
        {12, 20, 44, 320}, staticText { disabled, "Type the wavelength you see for the monochromator's present one." }; // 4
        {50, 20, 66, 220}, staticText { disabled, "Wavelength seen (nm):" }; // 5
        {95, 20, 115, 140}, button { enabled, "Reset#10400" }; // 6: forget the calibration
    }
};
