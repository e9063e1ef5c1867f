// The shutter controller: the module descriptor (signature 'UniB', no preference panel, no menus, no idle time; the
// window flag lets the application-starting messages through) and the names of its shutters. The module's
// resources are numbered from its resource base, 24200.

resource 'MDIR' (24200) {
    ostype 'PLG+', ostype 'UniB', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 24200, word 24200
};
resource 'STR ' (24200) { "Uniblitz Shutters" };

// The shutters 1 to 3; the first also names the controller's line on the serial page.
resource 'STR#' (24200, "Shutter names", purgeable) {
    "Uniblitz Shutter 1";
    "Uniblitz Shutter 2";
    "Uniblitz Shutter 3";
};
