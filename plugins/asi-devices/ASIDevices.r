// The ASI controller: the module descriptor (signature 'ASId', no preference panel, no menus; the window flag lets
// the application-starting messages through; idle time for the status checker) and the texts of its devices. The
// module's resources are numbered from its resource base, 24400.

resource 'MDIR' (24400) {
    ostype 'PLG+', ostype 'ASId', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 24400, word 24400
};
resource 'STR ' (24400) { "ASI Devices" };

// The stage, also the status checker's name of the line on the serial page (1); the focus drive (2); the stage's
// and the focus drive's name of the same line (3), the same words so that the serial page names it one way.
resource 'STR#' (24400, "Device names", purgeable) {
    "ASI Controller";
    "ASI Focus Drive";
    "ASI Controller";
};

// The session log: the prefix of a device that could not be set up (1); the controller's firmware (2: %1 what its
// "WHO" answers, %2 its "VERSION"); a controller that did not tell it (3).
resource 'STR#' (24401, "Log texts", purgeable) {
    "An ASI device could not be set up: ";
    "The ASI controller %1 is online: %2.";
    "The ASI controller is online but did not tell its firmware.";
};

// The stage calibration's progress window: its title (1) and the steps (2-6).
resource 'STR#' (24402, "Calibration progress", purgeable) {
    "Calibrating the ASI stage";
    "Moving to the lower limits…";
    "Moving to the upper limits…";
    "Moving back to the starting point…";
    "Starting the calibration…";
    "Calibration finished.";
};

// Asked before a calibration: the stage travels to both ends of its range.
resource 'ALRT' (24400, purgeable) {
    {0, 0, 130, 428}, 24400,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (24400, purgeable) {
    {
        {98, 346, 118, 416}, button { enabled, "Calibrate" };
        {98, 264, 118, 334}, button { enabled, "Cancel" };
        {12, 68, 86, 416}, staticText { disabled, "The stage will move to both ends of its travel. Remove the objective's slide path of anything it could hit, then click Calibrate." };
    }
};
