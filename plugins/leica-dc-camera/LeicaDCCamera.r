// The Leica DC camera plug-in: its module descriptor (no menus, windows or idle time), its grabbers and its
// texts, numbered from its resource base 17200. The DC500 grabber's own resources are in C14Grabber.r.

resource 'MDIR' (17200) {
    ostype 'PLG+', ostype 'LDCC', word 0, word 0,
    byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 17200, word 17200
};
resource 'STR ' (17200) { "Leica DC Camera" };

// Grabbers 1 and 2: named by 'STR ' 17201 and 17205, no flags, maker 'LEIC', cards 'D500' and 'D300'.
resource 'FGRB' (17200) $"0000 0000 0000 0000 0002 0001 4331 0000 0000 0000 4C45 4943 4435 3030 0002 4335 0000 0000 0000 4C45 4943 4433 3030";
resource 'STR ' (17201) { "Leica DC500" };
resource 'STR ' (17205) { "Leica DC300" };

// The DC300's scan modes: names by the library's mode code, colours by component count (%1: bits per colour).
resource 'STR#' (17200, "DC300 modes", purgeable) {
    "normal";
    "fast";
    "single";
    "live";
    "averaged";
    "reserved";
};

resource 'STR#' (17201, "DC300 colours", purgeable) {
    "Grey %1-bit, ";
    "";
    "Colour %1-bit, ";
};

// The states: their description (%1 the state's name, %2 the camera's scan mode) and the strategies' names.
resource 'STR#' (17202, "Camera states", purgeable) {
    "%1: %2";
    "Leica DC500 Scan Mode";
    "Leica DC300 Scan Mode";
};

resource 'STR#' (17203, "DC300 camera", purgeable) {
    "Camera: %1, serial number %2.";
};

resource 'STR#' (17204, "DC300 controls", purgeable) {
    "Scan Mode";
    "White Balance";
    "Reset White Balance";
    "";
    "Gain";
};

// The scan-mode pop-up; its items are the camera's own, made when the pop-up is.
resource 'MENU' (17200, "DC300 scan mode") {
    17200, textMenuProc, allEnabled, enabled, "Scan Mode", { "-", noIcon, noKey, noMark, plain; }
};

resource 'Estr' (17202, purgeable) { pstring "The acquisition was stopped." };
resource 'Estr' (17290, purgeable) { pstring "The camera did not deliver the frame in time; the acquisition was stopped." };
resource 'Estr' (17291, purgeable) { pstring "White balance needs light in every colour of the measured area." };
