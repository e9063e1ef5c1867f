// The Jenoptik C14 camera plug-in: its module descriptor (no menus, windows or idle time), its one grabber and
// its texts, numbered from its resource base 17400. The grabber's own resources are in C14Grabber.r.

resource 'MDIR' (17400) {
    ostype 'PLG+', ostype 'JC14', word 0, word 0,
    byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 17400, word 17400
};
resource 'STR ' (17400) { "Jenoptik Camera" };

// One grabber: number 1, named by 'STR ' 17401, no flags, maker 'JNPK', card 'C14 '.
resource 'FGRB' (17400) $"0000 0000 0000 0000 0001 0001 43F9 0000 0000 0000 4A4E 504B 4331 3420";
resource 'STR ' (17401) { "Jenoptik C14" };

resource 'STR#' (17450, "Scan-mode state", purgeable) {
    "%1: Jenoptik C14 scan mode %2";
    "Jenoptik C14 Scan Mode";
};
