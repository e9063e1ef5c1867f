// A module that takes part in LIFF files and offers a save filter of the older protocol.
resource 'MDIR' (128) {
    ostype 'PLG+', ostype 'Epsl', word 0x0001, word 0,
    byte 0, byte 0, byte 0, byte 0, byte 0, byte 1, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 128, word 4000
};
resource 'STR ' (128) { "Epsilon" };
