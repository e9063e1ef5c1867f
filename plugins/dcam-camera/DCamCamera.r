// The DCAM camera plug-in: its module descriptor (no menus, windows or idle time), its one grabber and its texts,
// numbered from its resource base 24100.

resource 'MDIR' (24100) {
    ostype 'PLG+', ostype 'DCAM', word 0, word 0,
    byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 24100, word 24100
};
resource 'STR ' (24100) { "DCAM Camera" };

// One grabber: number 1, named by 'STR ' 24101, no flags, maker 'HAMA', card 'DCAM'.
resource 'FGRB' (24100) $"0000 0000 0000 0000 0001 0001 5E25 0000 0000 0000 4841 4D41 4443 414D";
resource 'STR ' (24101) { "Hamamatsu DCAM" };

// The camera's log line (%1 its id, %2 model, %3 camera version, %4 library version, %5 module version, %6 driver
// version), and the first camera not opened when the grabber was chosen (%1 the error).
resource 'STR#' (24100, "DCAM texts", purgeable) {
    "DCAM camera %2 (%1), camera version %3; DCAM-API %4, module %5, driver %6.";
    "The first DCAM camera could not be opened (error %1).";
};

resource 'STR#' (24101, "DCAM inputs", purgeable) {
    "No DCAM camera found";
};

// The saved states: the light level's strategy, description and its two levels' words (item 4 for level 1, item 3
// for level 2), the sensitivity's description and strategy, the gain's layer texts (off, on), the auto contrast's
// strategy and description.
resource 'STR#' (24102, "DCAM states", purgeable) {
    "DCAM Light Level";
    "Light level %1";
    "high light";
    "low light";
    "Sensitivity %1";
    "DCAM Sensitivity";
    "Low";
    "High";
    "DCAM Auto Contrast";
    "Auto contrast %1";
};

// The controls' names: sensitivity, scan mode, cooling fan, light mode and any other feature.
resource 'STR#' (24103, "DCAM controls", purgeable) {
    "";
    "";
    "";
    "Sensitivity";
    "";
    "Scan Mode";
    "Cooling Fan";
    "Light Mode";
    "Feature";
};

resource 'MENU' (24100, "Light mode") {
    24100, textMenuProc, allEnabled, enabled, "Light Mode",
    {
        "Low Light", noIcon, noKey, noMark, plain;
        "High Light", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (24101, "Scan mode") {
    24101, textMenuProc, allEnabled, enabled, "Scan Mode",
    {
        "Normal", noIcon, noKey, noMark, plain;
        "Fast", noIcon, noKey, noMark, plain;
        "Super fast", noIcon, noKey, noMark, plain;
        "Mode 4", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (24102, "Cooling fan") {
    24102, textMenuProc, allEnabled, enabled, "Cooling Fan",
    {
        "Off", noIcon, noKey, noMark, plain;
        "On", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (24103, "Gain") {
    24103, textMenuProc, allEnabled, enabled, "Gain",
    {
        "Low", noIcon, noKey, noMark, plain;
        "High", noIcon, noKey, noMark, plain;
    }
};

resource 'Estr' (24100, purgeable) { pstring "No DCAM camera is open." };
resource 'Estr' (24102, purgeable) { pstring "The acquisition was stopped." };
resource 'Estr' (24103, purgeable) { pstring "The camera delivers neither 8- nor 16-bit grey data." };
resource 'Estr' (24105, purgeable) { pstring "The camera cannot be triggered by software." };
resource 'Estr' (24106, purgeable) { pstring "The camera library reported a frame that its buffer does not hold." };
resource 'Estr' (24357, purgeable) { pstring "The camera is busy." };
resource 'Estr' (24359, purgeable) { pstring "The camera is not ready." };
resource 'Estr' (24360, purgeable) { pstring "The camera has no frame to give." };
resource 'Estr' (24618, purgeable) { pstring "The camera is not connected." };
resource 'Estr' (26156, purgeable) { pstring "The camera library was given a wrong value." };
resource 'Estr' (26182, purgeable) { pstring "The value is outside the camera's range." };
resource 'Estr' (27943, purgeable) { pstring "The camera does not offer that." };
resource 'Estr' (16262, purgeable) { pstring "The camera did not deliver the frame in time; the acquisition was given up." };
resource 'Estr' (-2801, purgeable) { pstring "The DCAM camera library could not be loaded." };
