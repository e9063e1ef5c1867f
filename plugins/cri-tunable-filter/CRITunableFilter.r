// The CRI filters: the module descriptor (signature 'CRIt', no preference panel, no menus; the window flag lets the
// application-starting messages through) and their texts. The module's resources are numbered from its resource
// base, 24600; the tunable filter keeps its stores in 'CRIH' 24600.

resource 'MDIR' (24600) {
    ostype 'PLG+', ostype 'CRIt', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 24600, word 24600
};
resource 'STR ' (24600) { "CRI Filters" };

// The RGB filter (1) and the tunable filter (2), also their lines on the serial page.
resource 'STR#' (24600, "Device names", purgeable) {
    "CRI RGB Filter";
    "CRI Tunable Filter";
};

// The session log's line of the tunable filter's version: %1 its name, %2 its version, %3 its serial number.
resource 'STR#' (24601, "Log texts", purgeable) {
    "The %1 is online: version %2, serial number %3.";
};
