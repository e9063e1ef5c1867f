// The Leica DC camera plug-in: its module descriptor (no menus, windows or idle time), its grabbers and its
// texts, numbered from its resource base 17200. The DC500 grabber's own resources are in C14Grabber.r.

resource 'MDIR' (17200) {
    ostype 'PLG+', ostype 'LDCC', word 0, word 0,
    byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 17200, word 17200
};
resource 'STR ' (17200) { "Leica DC Camera" };

// Grabber 1: named by 'STR ' 17201, no flags, maker 'LEIC', card 'D500'.
resource 'FGRB' (17200) $"0000 0000 0000 0000 0001 0001 4331 0000 0000 4C45 4943 4435 3030";
resource 'STR ' (17201) { "Leica DC500" };

resource 'STR#' (17202, "Camera states", purgeable) {
    "%1: Leica DC500 scan mode %2";
    "Leica DC500 Scan Mode";
};
