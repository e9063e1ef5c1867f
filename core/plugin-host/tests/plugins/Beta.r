// A plain add-on and the two drivers that Shift at start-up leaves out.
resource 'MDIR' (128) {
    ostype 'PLG+', ostype 'Beta', word 0, word 0,
    byte 0, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 128, word 2000
};
resource 'MDIR' (129) {
    ostype 'PLG+', ostype 'ssrv', word 0, word 0, fill 8, long 0, long 0, word 0, word 0, word 129, word 2100
};
resource 'MDIR' (130) {
    ostype 'PLG+', ostype 'VMGR', word 0, word 0, fill 8, long 0, long 0, word 0, word 0, word 130, word 2200
};
resource 'STR ' (128) { "Beta" };
resource 'STR ' (129) { "Serial Server" };
resource 'STR ' (130) { "Capture Hub" };
