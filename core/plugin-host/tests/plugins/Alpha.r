// Two modules in one bundle: an add-on with menus, windows, preferences and idle time, and an internal one.
resource 'MDIR' (128) {
    ostype 'PLG+', ostype 'Alph', word 0x0001, word 0,
    byte 1, byte 1, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 128, word 1000
};
resource 'MDIR' (129) {
    ostype 'PLG+', ostype 'Int1', word 0, word 0,
    fill 6, byte 1, byte 0,
    long 30, long 0, word 0, word 0, word 129, word 1100
};
resource 'STR ' (128) { "Alpha" };
resource 'STR ' (129) { "Internal One" };
resource 'Estr' (-4321) { pstring "Alpha's own words for it" };
