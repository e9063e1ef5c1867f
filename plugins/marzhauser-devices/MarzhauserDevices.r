// The Märzhäuser stage controller: the module descriptor (signature 'MrzD', no preference panel, no menus; the
// window flag lets the application-starting messages through; idle time for the stage's position) and its texts.
// The module's resources are numbered from its resource base, 24500; its errors are gRB + m for the controller's
// error m (below).

resource 'MDIR' (24500) {
    ostype 'PLG+', ostype 'MrzD', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 24500, word 24500
};
resource 'STR ' (24500) { "Märzhäuser Stage" };

// The stage, also its line on the serial page.
resource 'STR#' (24500, "Device names", purgeable) {
    "Märzhäuser XY Stage";
};

// The session log's prefix of a stage that could not be set up.
resource 'STR#' (24501, "Failure texts", purgeable) {
    "The Märzhäuser stage could not be set up: ";
};

// The stage calibration's progress window: its title (1) and the steps (2-6).
resource 'STR#' (24502, "Calibration progress", purgeable) {
    "Calibrating the Märzhäuser stage";
    "Moving to the lower limits…";
    "Measuring the travel…";
    "Moving back to the starting point…";
    "Starting the calibration…";
    "Calibration finished.";
};

// The session log's line of the controller, %1 what it answers to "identify".
resource 'STR#' (24503, "Log texts", purgeable) {
    "The Märzhäuser controller is online: %1.";
};

// Asked before a calibration: the stage travels to both ends of its range.
resource 'ALRT' (24501, purgeable) {
    {0, 0, 130, 428}, 24501,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (24501, purgeable) {
    {
        {98, 346, 118, 416}, button { enabled, "Calibrate" };
        {98, 264, 118, 334}, button { enabled, "Cancel" };
        {12, 68, 86, 416}, staticText { disabled, "The stage will move to both ends of its travel. Remove the objective's slide path of anything it could hit, then click Calibrate." };
    }
};
