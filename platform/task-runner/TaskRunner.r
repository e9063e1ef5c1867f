// The automation runner: its module descriptor (signature 'AUTO', with menus and windows) and its name. The
// module's resources are numbered from its resource base, 29000.

resource 'MDIR' (29000) {
    ostype 'PLG+', ostype 'AUTO', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 29000, word 29000
};
resource 'STR ' (29000) { "Task Runner" };
