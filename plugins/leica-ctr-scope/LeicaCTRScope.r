// The Leica CTR stands: the module descriptor (signature 'LCTR', no preference panel, no menus; the window flag
// lets the application-starting messages through; idle time for the status checker and the focus drive) and the
// texts of its devices. The module's resources are numbered from its resource base, 23400.

resource 'MDIR' (23400) {
    ostype 'PLG+', ostype 'LCTR', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 23400, word 23400
};
resource 'STR ' (23400) { "Leica CTR Stands" };

// The focus drive's name (1), the microscope's (2), the name of the stand's line on the serial page (3) and the XY
// stage's (4).
resource 'STR#' (23400, "Device names", purgeable) {
    "Leica Focus Drive";
    "Leica Microscope";
    "Leica CTR Stand";
    "Leica XY Stage";
};

resource 'STR#' (23401, "Turret names", purgeable) {
    "Leica Fluorescence Turret";
    "Leica Turret 2";
    "Leica Turret 3";
    "Leica Turret 4";
    "Leica FIM";
};

resource 'STR#' (23402, "Shutter and condenser names", purgeable) {
    "Leica Fluorescence Shutter";
    "Leica Condenser Top";
    "Leica Condenser Part";
    "Leica Transmitted-Light Shutter";
};

resource 'STR#' (23403, "Diaphragm names", purgeable) {
    "Leica Aperture Diaphragm";
    "Leica Field Diaphragm";
};

// The session log: the prefix of a device that could not be set up (1), a unit's identification (2: %1 and %2 its
// two texts) and the focus drive's step size (8: %1 in micrometres); the name of a contrast mode the program does
// not know (5: %1 its code); the group of the tasks (4), the name of the contrast mode's saved states after the
// microscope's (6) and their description (7: %1 the state's name, %2 the mode).
resource 'STR#' (23404, "Log texts", purgeable) {
    "A Leica CTR device could not be set up: ";
    "Leica CTR unit: %1, version %2.";
    "";
    "Microscope";
    "Contrast mode %1";
    " Contrast Mode";
    "%1: %2";
    "The Leica focus drive moves %1 micrometres a step.";
};

// The stand's error numbers: 999 (0), 998 (1), 997 (2), 900-996 (3), 300-399 (4), 200-299 (5), 100-199 (6).
resource 'Estr' (23400, purgeable) { pstring "The Leica stand reported error 999." };
resource 'Estr' (23401, purgeable) { pstring "The Leica stand reported error 998." };
resource 'Estr' (23402, purgeable) { pstring "The Leica stand reported error 997." };
resource 'Estr' (23403, purgeable) { pstring "The Leica stand reported a system error (900-996)." };
resource 'Estr' (23404, purgeable) { pstring "The Leica stand could not carry out the command (error 300-399)." };
resource 'Estr' (23405, purgeable) { pstring "The Leica stand refused a parameter of the command (error 200-299)." };
resource 'Estr' (23406, purgeable) { pstring "The Leica stand did not know the command (error 100-199)." };
// The contrast-mode tasks: a mode the stand does not offer (7), no newer Leica stand as the current microscope
// (8), no microscope manager (9).
resource 'Estr' (23407, purgeable) { pstring "The Leica stand does not offer that contrast mode." };
resource 'Estr' (23408, purgeable) { pstring "The current microscope is not a Leica stand with contrast modes." };
resource 'Estr' (23409, purgeable) { pstring "There is no microscope manager." };

// The tasks' names (1 set, 2 get) and the get task's label (2), and their icons.
resource 'STR#' (23408, "Task names", purgeable) {
    "Set Leica Contrast Mode";
    "Get Leica Contrast Mode";
};
resource 'STR#' (23409, "Task texts", purgeable) {
    "";
    "Put the Leica contrast mode into";
};
resource 'cicn' (23400) png "pictures/leica-stand.png";
resource 'cicn' (23401) png "pictures/leica-stand.png";

// The set task's pop-up: the contrast modes by code, item k standing for code k - 1.
resource 'MENU' (23401, "Contrast mode names") {
    23401, textMenuProc, allEnabled, enabled, "Contrast mode",
    {
        "TL BF", noIcon, noKey, noMark, plain;
        "TL PH", noIcon, noKey, noMark, plain;
        "TL DF", noIcon, noKey, noMark, plain;
        "TL DIC", noIcon, noKey, noMark, plain;
        "TL POL", noIcon, noKey, noMark, plain;
        "IL BF", noIcon, noKey, noMark, plain;
        "IL PH", noIcon, noKey, noMark, plain;
        "IL DF", noIcon, noKey, noMark, plain;
        "IL DIC", noIcon, noKey, noMark, plain;
        "IL POL", noIcon, noKey, noMark, plain;
        "FLUO", noIcon, noKey, noMark, plain;
        "FLUO/PH", noIcon, noKey, noMark, plain;
        "FLUO/DIC", noIcon, noKey, noMark, plain;
        "BF/BF", noIcon, noKey, noMark, plain;
        "CS", noIcon, noKey, noMark, plain;
    }
};

// The light paths of the older stands (6) and of the newer ones (7), by the stand's path number.
resource 'STR#' (23406, "Older light paths", purgeable) {
    "Eyepieces";
    "Camera";
    "Eyepieces and camera";
};
resource 'STR#' (23407, "Newer light paths", purgeable) {
    "Eyepieces";
    "Camera";
    "Eyepieces and camera";
    "Side port";
};

// The microscope palette's menu of the stand's contrast modes, filled with the modes the stand offers.
resource 'MENU' (23400, "Contrast modes") {
    23400, textMenuProc, allEnabled, enabled, "Contrast",
    {
    }
};

// The XY stage's calibration: the progress title (1) and what it is doing at each step (2-6).
resource 'STR#' (23405, "Stage calibration", purgeable) {
    "Calibrating the Leica XY Stage";
    "Finding the ends of travel...";
    "Reading the travel...";
    "Returning to where the stage stood...";
    "Starting the calibration...";
    "The stage is calibrated.";
};

// Asked before the XY stage calibrates.
resource 'ALRT' (23400, purgeable) {
    {0, 0, 120, 400}, 23420,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (23420, purgeable) {
    {
        {88, 318, 108, 388}, button { enabled, "Calibrate" };
        {88, 236, 108, 306}, button { enabled, "Cancel" };
        {12, 68, 76, 388}, staticText { disabled, "Calibrate the Leica XY stage? It drives to the ends of its travel and back; keep the objectives clear." };
    }
};
