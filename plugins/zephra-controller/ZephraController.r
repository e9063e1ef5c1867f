// The Zephra controllers: the module descriptor (signature 'ZEPH', a preference panel, no menus; the window flag
// lets the application-starting messages through; idle time for the status checkers) and the texts of its devices.
// The module's resources are numbered from its resource base, 19500; the Prior controllers' error texts are its
// failures 19500 + n.

resource 'MDIR' (19500) {
    ostype 'PLG+', ostype 'ZEPH', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 19500, word 19500
};
resource 'STR ' (19500) { "Zephra Controllers" };

// The controller's base name: of its focus drive and stage, of its line on the serial page; 4 names the fine focus.
resource 'STR#' (19500, "Device names", purgeable) {
    "Prior";
    "";
    "";
    "Zephra Fine Focus";
};

resource 'STR#' (19501, "Wheel names", purgeable) {
    "Prior Wheel 1";
    "Prior Wheel 2";
};

resource 'STR#' (19502, "Shutter names", purgeable) {
    "Prior Shutter A";
    "Prior Shutter B";
    "Prior Shutter C";
};

resource 'STR#' (19503, "Failure texts", purgeable) {
    "A Prior device could not be set up: ";
};

// The stage calibration's progress window: its title (1) and the steps (2-6).
resource 'STR#' (19504, "Calibration progress", purgeable) {
    "Calibrating the Prior stage";
    "Moving to the lower corner…";
    "";
    "Moving back to the starting point…";
    "Starting the calibration…";
    "Calibration finished.";
};

// The session log: the controller's identity (1: %1 its model, %2 its firmware's date line, %3 its serial number);
// a filter wheel (3: %1 its number, %2 its type, %3 its positions) or its absence (4); the stage (5: %1 its type,
// %2 and %3 its travel) or its absence (6).
resource 'STR#' (19505, "Log texts", purgeable) {
    "Prior controller %1, %2, serial number %3.";
    "";
    "Prior filter wheel %1: %2 with %3 positions.";
    "Prior filter wheel %1 is not fitted.";
    "Prior stage %1, travel %2 by %3 mm.";
    "The Prior controller has no stage.";
};

// The controller's errors, by their number n (failures 19500 + n).
resource 'Estr' (19501, purgeable) {
    pstring "The Prior controller did not understand a command."
};
resource 'Estr' (19502, purgeable) {
    pstring "The Prior controller is busy."
};
resource 'Estr' (19503, purgeable) {
    pstring "The Prior controller has no such command."
};
resource 'Estr' (19504, purgeable) {
    pstring "The Prior controller does not have that device."
};
resource 'Estr' (19505, purgeable) {
    pstring "The Prior controller refused a value out of range."
};

// Asked before a calibration: the stage travels to its lower corner and back.
resource 'ALRT' (19501, purgeable) {
    {0, 0, 130, 428}, 19501,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (19501, purgeable) {
    {
        {98, 346, 118, 416}, button { enabled, "Calibrate" };
        {98, 264, 118, 334}, button { enabled, "Cancel" };
        {12, 68, 86, 416}, staticText { disabled, "The stage will move to the lower corner of its travel and back. Clear the objective's path of anything it could hit, then click Calibrate." };
    }
};

// The preference panel, kept in the module's 86-byte record 'ZEpf' 19500: the controller count (item 1), the focus
// scale as steps (4) for a travel in micrometres (5), the group frames (8, 9), the stage's speed (10) and the
// focus direction (11).
resource 'cicn' (19500) png "pictures/zephra-controller.png";
resource 'pDSC' (19500, "Zephra Controllers") $"4C2C 4C2C 4C2C 0000 0000 5A45 7066 0000 0000 125A 6570 6872 6120 436F 6E74 726F 6C6C 6572 7300 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'DITL' (19500, purgeable) {
    {
        {10, 170, 30, 250}, control { enabled, 19501 };                                         // 1
        {12, 20, 28, 165}, staticText { disabled, "Controllers:" };                             // 2
        {64, 20, 80, 165}, staticText { disabled, "Focus steps:" };                             // 3
        {62, 170, 78, 270}, editText { enabled, "50000" };                                      // 4
        {88, 170, 104, 270}, editText { enabled, "100" };                                       // 5
        {90, 20, 106, 165}, staticText { disabled, "for micrometres:" };                        // 6
        {166, 20, 182, 165}, staticText { disabled, "Stage speed:" };                           // 7
        {48, 10, 140, 360}, userItem { disabled };                                              // 8
        {150, 10, 200, 360}, userItem { disabled };                                             // 9
        {164, 170, 184, 290}, control { enabled, 19502 };                                       // 10
        {114, 20, 132, 350}, checkBox { enabled, "Reverse the focus direction" };               // 11
    }
};

resource 'CNTL' (19501, "Controllers") { {0, 0, 20, 80}, 1, visible, 0, 19501, popupMenuProc, 0, "" };
resource 'CNTL' (19502, "Stage speed") { {0, 0, 20, 120}, 1, visible, 0, 19502, popupMenuProc, 0, "" };

resource 'MENU' (19501, "Controllers") {
    19501, textMenuProc, allEnabled, enabled, "",
    {
        "1", noIcon, noKey, noMark, plain;
        "2", noIcon, noKey, noMark, plain;
        "3", noIcon, noKey, noMark, plain;
        "4", noIcon, noKey, noMark, plain;
        "5", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (19502, "Stage speed") {
    19502, textMenuProc, allEnabled, enabled, "",
    {
        "Slow", noIcon, noKey, noMark, plain;
        "Medium", noIcon, noKey, noMark, plain;
        "Fast", noIcon, noKey, noMark, plain;
        "Fastest", noIcon, noKey, noMark, plain;
    }
};
