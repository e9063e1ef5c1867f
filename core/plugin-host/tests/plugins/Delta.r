// A module with menus and windows whose messages the shared entry dispatcher turns into module calls.
resource 'MDIR' (128) {
    ostype 'PLG+', ostype 'Delt', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 128, word 4000
};
resource 'STR ' (128) { "Delta" };
