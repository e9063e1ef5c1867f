// The simulated instrument: its module descriptor (no menus, windows or idle time of its own: the managers call
// the devices' idle) and its texts, numbered from its resource base, 13200.

resource 'MDIR' (13200) {
    ostype 'PLG+', ostype 'Dumy', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 13200, word 13200
};
resource 'STR ' (13200) { "Simulated Devices" };

// The z drive (1), and the stand and the stage, each followed by its number (2, 3).
resource 'STR#' (13200, "Device names", purgeable) {
    "Simulated Z Drive";
    "Simulated Microscope";
    "Simulated XY Stage";
};

resource 'STR#' (13201, "Filter wheels", purgeable) {
    "Simulated Filter Wheel 1";
    "Simulated Filter Wheel 2";
};

resource 'STR#' (13202, "Shutters", purgeable) {
    "Simulated Shutter 1";
    "Simulated Shutter 2";
    "Simulated Shutter 3";
    "Simulated Shutter 4";
};

// The light paths of the simulated stand.
resource 'STR#' (13203, "Light paths", purgeable) {
    "Eyepieces";
    "Camera";
    "Eyepieces and Camera";
};

resource 'STR#' (13204, "Apertures", purgeable) {
    "Simulated Aperture 1";
    "Simulated Aperture 2";
    "Simulated Aperture 3";
    "Simulated Aperture 4";
};

// The stage calibration's progress window: title and message.
resource 'STR#' (13205, "Calibration", purgeable) {
    "Calibrating the Stage";
    "The simulated stage is finding its ends.";
};

// Asked before the simulated stage calibrates.
resource 'ALRT' (13200, purgeable) {
    {0, 0, 120, 400}, 13200,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (13200, purgeable) {
    {
        {88, 318, 108, 388}, button { enabled, "Calibrate" };
        {88, 236, 108, 306}, button { enabled, "Cancel" };
        {12, 68, 76, 388}, staticText { disabled, "Calibrate the simulated XY stage? It moves to both ends of its travel." };
    }
};

// The simulated stand's own menu in the microscope palette.
resource 'MENU' (13200, "Simulated stand") {
    13200, textMenuProc, allEnabled, enabled, "Simulated",
    {
        "Beep#13200", noIcon, noKey, noMark, plain;
    }
};
