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

// The session log: the prefix of a device that could not be set up (1).
resource 'STR#' (20104, "Log texts", purgeable) {
    "An Olympus device could not be set up: ";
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
