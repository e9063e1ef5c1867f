// The slide-show plug-in: its module descriptor and name. The module's resources are numbered from its resource
// base, 8900.

resource 'MDIR' (8900) {
    ostype 'PLG+', ostype 'pres', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 8900, word 8900
};
resource 'STR ' (8900) { "Slide Show" };
