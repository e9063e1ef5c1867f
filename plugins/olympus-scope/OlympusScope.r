// The Olympus stands: the module descriptor (signature 'OLYS', no preference panel, no menus; the window flag lets
// the application-starting messages through; idle time for the status checker) and the texts of its devices.
// The module's resources are numbered from its resource base, 20100.

resource 'MDIR' (20100) {
    ostype 'PLG+', ostype 'OLYS', word 0, word 0,
    byte 0, byte 0, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 20100, word 20100
};
resource 'STR ' (20100) { "Olympus Stands" };

// The focus drive (1), the stand (2), the older controller's line on the serial page (3), the cube turret (4).
resource 'STR#' (20100, "Device names", purgeable) {
    "Olympus z-drive";
    "Olympus Stand";
    "Olympus Stand Controller";
    "Olympus Cube Turret";
};

// The BX or IX2 controller's line on the serial page and its stand (1), its focus drive (2), and the units its unit
// list can name: the cube turret (3), the filter wheels (4 to 7), the condenser (8), the BX shutter (9), the IX2
// shutters (10), the universal condenser's turret (12) and top lens (13).
resource 'STR#' (20108, "BX device names", purgeable) {
    "Olympus BX Controller";
    "Olympus BX z-drive";
    "Olympus BX Cube Turret";
    "Olympus BX Filter Wheel";
    "Olympus BX Filter Wheel 1";
    "Olympus BX Filter Wheel 2";
    "Olympus BX Filter Wheel 3";
    "Olympus BX Condenser";
    "Olympus BX Shutter";
    "Olympus IX2 Shutter";
    "Olympus BX Unit";
    "Olympus BX Condenser Turret";
    "Olympus BX Condenser Top Lens";
};

// The light paths of an IX2 stand's prism.
resource 'STR#' (20109, "BX light paths", purgeable) {
    "Observation";
    "Camera";
};

// The prefix of a device that could not be set up in the session log (1); the settings discovery's progress
// window: its title (2) and its messages while the objectives (3) and the observation methods (4) are tried.
resource 'STR#' (20104, "Log texts", purgeable) {
    "An Olympus device could not be set up: ";
    "Discovering the Olympus stand's settings";
    "Trying each objective and measuring its apertures…";
    "Trying each observation method and cube…";
};

// The units whose versions the older controller reports, in the order it is asked.
resource 'STR#' (20106, "Unit names", purgeable) {
    "Olympus frame";
    "Olympus transmitted-light focus control";
    "Olympus transmitted-light field stop";
    "Olympus universal condenser";
    "Olympus reflected-light focus control";
    "Olympus reflected-light illuminator";
    "Olympus photo unit";
    "Olympus auto-focus unit";
    "Olympus photo unit (manual)";
    "Olympus control box";
};

// A unit's version line (1: %1 the unit, %2 its version) and the line of a unit without one (2).
resource 'STR#' (20107, "Version lines", purgeable) {
    "%1: version %2.";
    "%1: no version.";
};

// The stand's refusals by its error code 1 to 5.
resource 'Estr' (20100, purgeable) { pstring "The Olympus stand refused the command (error 1)." };
resource 'Estr' (20101, purgeable) { pstring "The Olympus stand refused the command (error 2)." };
resource 'Estr' (20102, purgeable) { pstring "The Olympus stand refused the command (error 3)." };
resource 'Estr' (20103, purgeable) { pstring "The Olympus stand refused the command (error 4)." };
resource 'Estr' (20104, purgeable) { pstring "The Olympus stand refused the command (error 5)." };

// The shutters by slot: the lamp shutters (1 transmitted, 2 reflected), then the two filter units' positions 1 to 6
// on the transmitted side (3 to 8) and on the reflected side (9 to 14).
resource 'STR#' (20102, "Shutter names", purgeable) {
    "Olympus Transmitted Shutter";
    "Olympus Reflected Shutter";
    "Olympus Transmitted Filter 1";
    "Olympus Transmitted Filter 2";
    "Olympus Transmitted Filter 3";
    "Olympus Transmitted Filter 4";
    "Olympus Transmitted Filter 5";
    "Olympus Transmitted Filter 6";
    "Olympus Reflected Filter 1";
    "Olympus Reflected Filter 2";
    "Olympus Reflected Filter 3";
    "Olympus Reflected Filter 4";
    "Olympus Reflected Filter 5";
    "Olympus Reflected Filter 6";
};

// The apertures by slot.
resource 'STR#' (20103, "Aperture names", purgeable) {
    "Olympus Transmitted Field Stop";
    "Olympus Reflected Field Stop";
    "Olympus Transmitted Aperture Stop";
    "Olympus Reflected Aperture Stop";
    "Olympus Transmitted ND Filter";
    "Olympus Reflected ND Filter";
};

// The older stand's light paths: binocular, first and second camera port.
resource 'STR#' (20105, "Light paths", purgeable) {
    "Eyepieces";
    "Camera port 1";
    "Camera port 2";
};

// The stand's custom menu: the observation side, the nine methods and the settings discovery.
resource 'MENU' (20100, "Olympus stand") {
    20100, textMenuProc, allEnabled, enabled, "Olympus",
    {
        "Transmitted Light#20100", noIcon, noKey, noMark, plain;
        "Reflected Light#20101", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Brightfield#20102", noIcon, noKey, noMark, plain;
        "Darkfield#20103", noIcon, noKey, noMark, plain;
        "Fluorescence#20104", noIcon, noKey, noMark, plain;
        "DIC#20105", noIcon, noKey, noMark, plain;
        "Phase Contrast#20106", noIcon, noKey, noMark, plain;
        "Polarisation#20107", noIcon, noKey, noMark, plain;
        "Fluorescence + Phase#20108", noIcon, noKey, noMark, plain;
        "Fluorescence + DIC#20109", noIcon, noKey, noMark, plain;
        "Fluorescence + Brightfield#20110", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Discover Settings…#20111", noIcon, noKey, noMark, plain;
    }
};

// Asked before the settings discovery, which moves every objective and every method and cube.
resource 'ALRT' (20100, purgeable) {
    {0, 0, 130, 420}, 20120,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (20120, purgeable) {
    {
        {98, 330, 118, 410}, button { enabled, "Discover" };
        {98, 240, 118, 320}, button { enabled, "Cancel" };
        {12, 68, 86, 410}, staticText { disabled, "The discovery moves the stand to every objective and every observation method and cube. Clear the stage before you go on." };
    }
};

// A focus target beyond the drive's travel of 0 to 20 mm.
resource 'Estr' (20105, purgeable) { pstring "The focus target lies beyond the Olympus focus drive's travel." };
