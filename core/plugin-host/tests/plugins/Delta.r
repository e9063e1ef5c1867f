// A module with menus, windows and a preferences panel whose messages the shared entry dispatcher turns into module
// calls.
resource 'MDIR' (128) {
    ostype 'PLG+', ostype 'Delt', word 0, word 0,
    byte 1, byte 1, byte 0, byte 1, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 128, word 4000
};
resource 'STR ' (128) { "Delta" };
// Its panel: icon 4000, record 'Dlta' 4001, items 4002, named "Delta".
resource 'pDSC' (4000) $"0FA0 0FA1 0FA2 0000 0000 446C 7461 0000 0000 0544 656C 7461 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
// The window its tests give it.
resource 'WIND' (4010) { {60, 40, 260, 340}, documentProc, invisible, goAway, 0, "Delta" };
