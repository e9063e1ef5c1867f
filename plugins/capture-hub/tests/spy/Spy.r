// The acquisition manager's test spy: windows (so that it hears start-up), resources from 12000.
resource 'MDIR' (12000) {
    ostype 'PLG+', ostype 'Spy ', word 0, word 0,
    byte 0, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 12000, word 12000
};
resource 'STR ' (12000) { "Spy" };
// Four grabbers: numbers 1-4, named by 'STR ' 12001-12004, flags 1, maker 'SPY ', cards 1-4.
resource 'FGRB' (12000) $"0000 0000 0000 0000 0004 0001 2EE1 0000 0000 0001 5350 5920 0000 0001 0002 2EE2 0000 0000 0001 5350 5920 0000 0002 0003 2EE3 0000 0000 0001 5350 5920 0000 0003 0004 2EE4 0000 0000 0001 5350 5920 0000 0004";
resource 'STR ' (12001) { "Spy One" };
resource 'STR ' (12002) { "Spy Two" };
resource 'STR ' (12003) { "Spy Three" };
resource 'STR ' (12004) { "Spy Four" };
