// The Photometrics camera plug-in: its module descriptor (no menus, windows or idle time), its one grabber and
// its texts, menus, arrows and dialogs, numbered from its resource base 25600.

resource 'MDIR' (25600) {
    ostype 'PLG+', ostype 'PVCM', word 0, word 0,
    byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 25600, word 25600
};
resource 'STR ' (25600) { "Photometrics Camera" };

// One grabber: number 1, named by 'STR ' 25601, no flags, maker 'PMET', card 'PVCM'.
resource 'FGRB' (25600) $"0000 0000 0000 0000 0001 0001 6401 0000 0000 0000 504D 4554 5056 434D";
resource 'STR ' (25601) { "Photometrics PVCAM" };

// The error line's prefix, the words of the information dialog, the unknown error and the sequence's progress.
resource 'STR#' (25600, "PVCAM texts", purgeable) {
    "PVCAM error: ";
    "unknown";
    "yes";
    "no";
    "selectable";
    "always on";
    "thermo-electric";
    "cryogenic";
    "an error the framework has no text for";
    "Acquiring frames";
    "Storing frames";
};

// The inputs before the cameras: none, and a separator.
resource 'STR#' (25601, "PVCAM inputs", purgeable) {
    "No camera";
    "-";
};

// Names of the set-up pane's elements and of the grabber's own controls.
resource 'STR#' (25602, "PVCAM names", purgeable) {
    "Frame transfer";
    "MPP";
    "";
    "Binning:";
    "H";
    "V";
    "Cooling:";
    "Set";
    "Now";
    "Colour mode";
    "Colour Balance";
    "Alternate readout";
    "Gain index"; // a position in the camera's gain table, not the frame grabbers' gain in per cent
    "Readout Speed";
    "Multiplication Gain";
};

// The saved states: gain, alternate readout, multiplication gain.
resource 'STR#' (25603, "PVCAM states", purgeable) {
    "Photometrics Gain";
    "Photometrics Alternate Readout";
    "Photometrics Multiplication Gain";
};

// The session log: the library (%1 version, %2 cameras) and the camera (%1 name, %3 driver, %4 camera firmware,
// %5 chip, %6 interface firmware, %7 serial number, %8 head serial number); a value the camera does not offer.
resource 'STR#' (25604, "PVCAM log", purgeable) {
    "PVCAM library %1, %2 camera(s) found.";
    "%1: device driver %3, camera firmware %4, chip %5, interface firmware %6, serial number %7, head %8.";
    "n/a";
};

resource 'MENU' (25600, "Readout speed") { 25600, textMenuProc, allEnabled, enabled, "Speed", { } };
resource 'MENU' (25601, "Gain") { 25601, textMenuProc, allEnabled, enabled, "Gain", { } };
resource 'MENU' (25602, "Trigger") {
    25602, textMenuProc, allEnabled, enabled, "Trigger",
    {
        "Timed", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Trigger first", noIcon, noKey, noMark, plain;
        "Strobed", noIcon, noKey, noMark, plain;
        "Bulb", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (25603, "Shutter") {
    25603, textMenuProc, allEnabled, enabled, "Shutter",
    {
        "Open each exposure", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Open each sequence", noIcon, noKey, noMark, plain;
        "Never open", noIcon, noKey, noMark, plain;
    }
};
resource 'MENU' (25604, "Clear") {
    25604, textMenuProc, allEnabled, enabled, "Clear",
    {
        "Clear each exposure", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Clear each sequence", noIcon, noKey, noMark, plain;
        "Clear after sequence", noIcon, noKey, noMark, plain;
    }
};

// The little arrows of the horizontal and vertical binning and of the set-point.
resource 'CNTL' (25600, "Horizontal binning") { {122, 137, 144, 150}, 0, visible, 10, 0, 96, 0, "" };
resource 'CNTL' (25601, "Vertical binning") { {122, 235, 144, 248}, 0, visible, 10, 0, 96, 0, "" };
resource 'CNTL' (25602, "Set-point") { {150, 137, 172, 150}, 0, visible, 10, 0, 96, 0, "" };

// The camera's information: items 2 to 21 show its values.
resource 'DLOG' (25602, "Camera information") {
    {60, 80, 470, 420}, movableDBoxProc, invisible, noGoAway, 0, 25602, "Camera Information",
    alertPositionMainScreen
};

resource 'DITL' (25602, purgeable) {
    {
        {380, 260, 400, 330}, button { enabled, "OK" };    // 1
        {10, 190, 26, 330}, staticText { disabled, "" };    // 2
        {28, 190, 44, 330}, staticText { disabled, "" };    // 3
        {46, 190, 62, 330}, staticText { disabled, "" };    // 4
        {64, 190, 80, 330}, staticText { disabled, "" };    // 5
        {82, 190, 98, 330}, staticText { disabled, "" };    // 6
        {100, 190, 116, 330}, staticText { disabled, "" };    // 7
        {118, 190, 134, 330}, staticText { disabled, "" };    // 8
        {136, 190, 152, 330}, staticText { disabled, "" };    // 9
        {154, 190, 170, 330}, staticText { disabled, "" };    // 10
        {172, 190, 188, 330}, staticText { disabled, "" };    // 11
        {190, 190, 206, 330}, staticText { disabled, "" };    // 12
        {208, 190, 224, 330}, staticText { disabled, "" };    // 13
        {226, 190, 242, 330}, staticText { disabled, "" };    // 14
        {244, 190, 260, 330}, staticText { disabled, "" };    // 15
        {262, 190, 278, 330}, staticText { disabled, "" };    // 16
        {280, 190, 296, 330}, staticText { disabled, "" };    // 17
        {298, 190, 314, 330}, staticText { disabled, "" };    // 18
        {316, 190, 332, 330}, staticText { disabled, "" };    // 19
        {334, 190, 350, 330}, staticText { disabled, "" };    // 20
        {352, 190, 368, 330}, staticText { disabled, "" };    // 21
        {10, 14, 26, 184}, staticText { disabled, "Chip name:" };
        {28, 14, 44, 184}, staticText { disabled, "Serial number:" };
        {46, 14, 62, 184}, staticText { disabled, "MPP:" };
        {64, 14, 80, 184}, staticText { disabled, "Frame transfer:" };
        {82, 14, 98, 184}, staticText { disabled, "PVCAM version:" };
        {100, 14, 116, 184}, staticText { disabled, "Summing well:" };
        {118, 14, 134, 184}, staticText { disabled, "DDI version:" };
        {136, 14, 152, 184}, staticText { disabled, "Full-well capacity:" };
        {154, 14, 170, 184}, staticText { disabled, "Device driver:" };
        {172, 14, 188, 184}, staticText { disabled, "Cooling:" };
        {190, 14, 206, 184}, staticText { disabled, "Prescan:" };
        {208, 14, 224, 184}, staticText { disabled, "Serial size:" };
        {226, 14, 242, 184}, staticText { disabled, "Postscan:" };
        {244, 14, 260, 184}, staticText { disabled, "Pixel serial size (nm):" };
        {262, 14, 278, 184}, staticText { disabled, "Pixel serial distance (nm):" };
        {280, 14, 296, 184}, staticText { disabled, "Premask:" };
        {298, 14, 314, 184}, staticText { disabled, "Parallel size:" };
        {316, 14, 332, 184}, staticText { disabled, "Postmask:" };
        {334, 14, 350, 184}, staticText { disabled, "Pixel parallel size (nm):" };
        {352, 14, 368, 184}, staticText { disabled, "Pixel parallel distance (nm):" };
    }
};

// A failure told by the module: with its text (^0) and number (^1), or with its number only.
resource 'ALRT' (25600, purgeable) {
    {0, 0, 156, 428}, 25600,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (25600, purgeable) {
    {
        {124, 346, 144, 416}, button { enabled, "OK" };
        {12, 68, 96, 416}, staticText { disabled, "^0" };
        {100, 68, 116, 416}, staticText { disabled, "Error number ^1." };
    }
};

resource 'ALRT' (25601, purgeable) {
    {0, 0, 120, 428}, 25601,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (25601, purgeable) {
    {
        {88, 346, 108, 416}, button { enabled, "OK" };
        {12, 68, 76, 416}, staticText { disabled, "The Photometrics camera met an error that has no explanation (error ^0)." };
    }
};

resource 'Estr' (25601, purgeable) { pstring "The camera's sequence failed; the session log tells why." };
resource 'Estr' (25602, purgeable) { pstring "The acquisition was stopped." };
resource 'Estr' (25603, purgeable) { pstring "The camera did not deliver its frames in time; the acquisition was given up." };
resource 'Estr' (25604, purgeable) { pstring "White balance needs light in every colour of the measured area." };
resource 'Estr' (-2801, purgeable) { pstring "The PVCAM camera library could not be loaded." };
