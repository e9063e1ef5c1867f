// The Ludl controllers: the module descriptor (signature 'Ludl', a preference panel, no menus; the window flag
// lets the application-starting messages through; idle time for the status checkers) and the texts of its devices.
// The module's resources are numbered from its resource base, 19300.

resource 'MDIR' (19300) {
    ostype 'PLG+', ostype 'Ludl', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 19300, word 19300
};
resource 'STR ' (19300) { "Ludl Controllers" };

// The controller's base name: of its devices and of its line on the serial page.
resource 'STR#' (19300, "Device names", purgeable) {
    "Ludl";
};

// The wheels by d = 2 x card + wheel - 1.
resource 'STR#' (19301, "Wheel names", purgeable) {
    "Ludl Wheel 1M";
    "Ludl Wheel 1A";
    "Ludl Wheel 2M";
    "Ludl Wheel 2A";
    "Ludl Wheel 3M";
    "Ludl Wheel 3A";
    "Ludl Wheel 4M";
    "Ludl Wheel 4A";
    "Ludl Wheel 5M";
    "Ludl Wheel 5A";
};

// The shutters by 3 x card + shutter - 3.
resource 'STR#' (19302, "Shutter names", purgeable) {
    "Ludl Shutter 1.1";
    "Ludl Shutter 1.2";
    "Ludl Shutter 1.3";
    "Ludl Shutter 2.1";
    "Ludl Shutter 2.2";
    "Ludl Shutter 2.3";
    "Ludl Shutter 3.1";
    "Ludl Shutter 3.2";
    "Ludl Shutter 3.3";
    "Ludl Shutter 4.1";
    "Ludl Shutter 4.2";
    "Ludl Shutter 4.3";
    "Ludl Shutter 5.1";
    "Ludl Shutter 5.2";
    "Ludl Shutter 5.3";
};

// The session log: the prefix of a device that could not be set up (1); a part's firmware (2: %1 the part, %2 its
// version, %3 the controller's number) or its absence (3: %1 the part, %2 the controller's number); the parts'
// words (4 the controller, 5 and 6 the stage's axes, 7 the focus drive, 8 a filter-wheel card, followed by its
// number).
resource 'STR#' (19303, "Log texts", purgeable) {
    "A Ludl device could not be set up: ";
    "The Ludl %1 of controller %3 has firmware %2.";
    "The Ludl %1 of controller %2 reported no firmware version.";
    "controller";
    "X axis";
    "Y axis";
    "focus drive";
    "filter-wheel card ";
    "8 data bits, odd parity and 1 stop bit";
    "8 data bits, no parity and 2 stop bits";
    "The Ludl controller %1 answers at %2 baud with %3.";
    "The Ludl controller %1 does not answer at %2 baud with %3: trying %4.";
};

// The stage calibration's progress window: its title (1) and the steps (2-6).
resource 'STR#' (19304, "Calibration progress", purgeable) {
    "Calibrating the Ludl stage";
    "Moving to the lower limits…";
    "Moving to the upper limits…";
    "Moving back to the starting point…";
    "Starting the calibration…";
    "Calibration finished.";
};

// The calibration's session log lines; 4 holds the distance back to the start.
resource 'STR#' (19305, "Calibration log", purgeable) {
    "Ludl stage calibration started.";
    "Ludl stage: moving to the lower limits.";
    "Ludl stage: moving to the upper limits.";
    "Ludl stage: moving back to the start at %1, %2.";
};

// Asked before a calibration: the stage travels to both ends of its range.
resource 'ALRT' (19301, purgeable) {
    {0, 0, 130, 428}, 19301,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (19301, purgeable) {
    {
        {98, 346, 118, 416}, button { enabled, "Calibrate" };
        {98, 264, 118, 334}, button { enabled, "Cancel" };
        {12, 68, 86, 416}, staticText { disabled, "The stage will move to both ends of its travel. Remove the objective's slide path of anything it could hit, then click Calibrate." };
    }
};

// The preference panel, kept in the module's 104-byte record 'LUpf' 19300: the controller count (item 1), the
// focus drive's travel (2) and resolution (3), the group frames (4, 5, 9), the smooth-move switches of the stage
// (6) and of the focus drive (7), and the stage's scale (8).
resource 'cicn' (19300) png "pictures/ludl-controller.png";
resource 'pDSC' (19300, "Ludl Controllers") $"4B64 4B64 4B64 0000 0000 4C55 7066 0000 0000 104C 7564 6C20 436F 6E74 726F 6C6C 6572 7300 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'DITL' (19300, purgeable) {
    {
        {10, 170, 30, 250}, control { enabled, 19301 };                                         // 1
        {62, 170, 82, 330}, control { enabled, 19302 };                                         // 2
        {88, 170, 108, 330}, control { enabled, 19303 };                                        // 3
        {48, 10, 140, 360}, userItem { disabled };                                              // 4
        {150, 10, 214, 360}, userItem { disabled };                                             // 5
        {160, 20, 178, 350}, checkBox { enabled, "Smooth stage moves" };                        // 6
        {114, 20, 132, 350}, checkBox { enabled, "Smooth focus moves" };                        // 7
        {184, 170, 204, 330}, control { enabled, 19304 };                                       // 8
        {4, 10, 36, 360}, userItem { disabled };                                                // 9
        {12, 20, 28, 165}, staticText { disabled, "Controllers:" };                             // 10
        {64, 20, 80, 165}, staticText { disabled, "Focus travel:" };                            // 11
        {90, 20, 106, 165}, staticText { disabled, "Focus resolution:" };                       // 12
        {186, 20, 202, 165}, staticText { disabled, "Stage scale:" };                           // 13
    }
};

resource 'CNTL' (19301, "Controllers") { {0, 0, 20, 80}, 1, visible, 0, 19301, popupMenuProc, 0, "" };
resource 'CNTL' (19302, "Focus travel") { {0, 0, 20, 160}, 1, visible, 0, 19302, popupMenuProc, 0, "" };
resource 'CNTL' (19303, "Focus resolution") { {0, 0, 20, 160}, 1, visible, 0, 19303, popupMenuProc, 0, "" };
resource 'CNTL' (19304, "Stage scale") { {0, 0, 20, 160}, 1, visible, 0, 19304, popupMenuProc, 0, "" };

resource 'MENU' (19301, "Controllers") {
    19301, textMenuProc, allEnabled, enabled, "",
    {
        "1", noIcon, noKey, noMark, plain;
        "2", noIcon, noKey, noMark, plain;
        "3", noIcon, noKey, noMark, plain;
        "4", noIcon, noKey, noMark, plain;
        "5", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (19302, "Focus travel") {
    19302, textMenuProc, allEnabled, enabled, "",
    {
        "2000 µm", noIcon, noKey, noMark, plain;
        "100 µm", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (19303, "Focus resolution") {
    19303, textMenuProc, allEnabled, enabled, "",
    {
        "2000 steps", noIcon, noKey, noMark, plain;
        "5000 steps", noIcon, noKey, noMark, plain;
        "10000 steps", noIcon, noKey, noMark, plain;
        "15000 steps", noIcon, noKey, noMark, plain;
        "20000 steps", noIcon, noKey, noMark, plain;
        "40000 steps", noIcon, noKey, noMark, plain;
        "80000 steps", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (19304, "Stage scale") {
    19304, textMenuProc, allEnabled, enabled, "",
    {
        "0.1 µm per unit", noIcon, noKey, noMark, plain;
        "0.2 µm per unit", noIcon, noKey, noMark, plain;
        "0.628 µm per unit", noIcon, noKey, noMark, plain;
    }
};
