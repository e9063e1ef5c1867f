// The focus manager: its module descriptor (signature 'focu', no menus; the window flag lets the
// application-starting message through, on which the drives are invited to register; idle time for the current
// drive's polling) and its texts. The module's resources are numbered from its resource base, 9000.

resource 'MDIR' (9000) {
    ostype 'PLG+', ostype 'focu', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 9000, word 9000
};
resource 'STR ' (9000) { "Focus Drives" };

// What the focus tasks report: a position or an increment outside the drive's reach (7).
resource 'STR#' (9005, "Task texts", purgeable) {
    "";
    "";
    "";
    "";
    "";
    "";
    "The focus position must lie between -999999.9 and 999999.9 µm.";
};

// The serial focus controller's name.
resource 'STR#' (9008, "Controller", purgeable) {
    "Conix Focus Controller";
};

// The controller's log line (2: %1 its firmware version, followed by 3 or 4 for the units it speaks).
resource 'STR#' (9012, "Controller log", purgeable) {
    "";
    "Conix focus controller found, version %1";
    ", positions in micrometres.";
    ", positions in tenths of a micrometre.";
};

// The name shown without a current drive (1), a controller whose serial line could not be set up (2), a drive
// registered (3: ^1 its name).
resource 'STR#' (9013, "Drive texts", purgeable) {
    "No Focus Drive";
    "The Conix focus controller could not be set up.";
    "Found the focus drive ^1.";
};

// The name of the focus position in a captured layer's user data.
resource 'STR#' (9015, "User data", purgeable) {
    "Focus Position";
};
