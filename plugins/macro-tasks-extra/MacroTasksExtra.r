// The layer-selection tasks: the module descriptor, the qualifier and layer-type menus, the text of the delete
// task and the set-up panels (the runner shows panel 21710 + n for task n of 1 to 3). Resources from 21700.

resource 'MDIR' (21700) {
    ostype 'PLG+', ostype 'MTSX', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 21700, word 21700
};
resource 'STR ' (21700) { "Layer Selection Tasks" };

resource 'STR#' (21701, "Texts", purgeable) {
    "Some selected layers are locked and were not deleted."; // 1
};

resource 'Estr' (21700, purgeable) { pstring "The task needs its parameter: give it a value or a variable." };

resource 'MENU' (21701, "Name qualifiers") {
    21701, textMenuProc, allEnabled, enabled, "",
    {
        "contains", noIcon, noKey, noMark, plain;
        "starts with", noIcon, noKey, noMark, plain;
        "ends with", noIcon, noKey, noMark, plain;
        "is", noIcon, noKey, noMark, plain;
        "is not", noIcon, noKey, noMark, plain;
        "does not contain", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (21702, "Type qualifiers") {
    21702, textMenuProc, allEnabled, enabled, "",
    {
        "is", noIcon, noKey, noMark, plain;
        "is not", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (21703, "Layer types") {
    21703, textMenuProc, allEnabled, enabled, "",
    {
        "Image", noIcon, noKey, noMark, plain;
        "Marker", noIcon, noKey, noMark, plain;
        "Red separation", noIcon, noKey, noMark, plain;
        "Green separation", noIcon, noKey, noMark, plain;
        "Blue separation", noIcon, noKey, noMark, plain;
        "Cyan separation", noIcon, noKey, noMark, plain;
        "Magenta separation", noIcon, noKey, noMark, plain;
        "Yellow separation", noIcon, noKey, noMark, plain;
        "Black separation", noIcon, noKey, noMark, plain;
        "Separation", noIcon, noKey, noMark, plain;
        "Overlay", noIcon, noKey, noMark, plain;
        "Video", noIcon, noKey, noMark, plain;
        "Background", noIcon, noKey, noMark, plain;
        "Flat field", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (21704, "Position qualifiers") {
    21704, textMenuProc, allEnabled, enabled, "",
    {
        "is", noIcon, noKey, noMark, plain;
        "is not", noIcon, noKey, noMark, plain;
        "is greater than", noIcon, noKey, noMark, plain;
        "is less than", noIcon, noKey, noMark, plain;
        "is at least", noIcon, noKey, noMark, plain;
        "is at most", noIcon, noKey, noMark, plain;
        "is even", noIcon, noKey, noMark, plain;
        "is odd", noIcon, noKey, noMark, plain;
        "is a multiple of", noIcon, noKey, noMark, plain;
        "is not more than", noIcon, noKey, noMark, plain;
        "is among the last", noIcon, noKey, noMark, plain;
    }
};

resource 'CNTL' (21711) { {0, 0, 20, 160}, 1, visible, 0, 21701, popupMenuProc, 0, "" };
resource 'CNTL' (21712) { {0, 0, 20, 160}, 1, visible, 0, 21702, popupMenuProc, 0, "" };
resource 'CNTL' (21713) { {0, 0, 20, 160}, 1, visible, 0, 21703, popupMenuProc, 0, "" };
resource 'CNTL' (21714) { {0, 0, 20, 160}, 1, visible, 0, 21704, popupMenuProc, 0, "" };

resource 'DITL' (21711, "Select by name") {
    {
        {10, 10, 30, 170}, control { enabled, 21711 }; // 1
        {0, 0, 0, 0}, staticText { disabled, "" }; // 2
        {40, 10, 56, 300}, checkBox { enabled, "Search only within current selection" }; // 3
        {60, 10, 76, 300}, checkBox { enabled, "Leave current selection" }; // 4
    }
};
resource 'DITL' (21712, "Select by type") {
    {
        {10, 10, 30, 170}, control { enabled, 21712 }; // 1
        {10, 180, 30, 340}, control { enabled, 21713 }; // 2
        {40, 10, 56, 300}, checkBox { enabled, "Search only within current selection" }; // 3
        {60, 10, 76, 300}, checkBox { enabled, "Leave current selection" }; // 4
    }
};
resource 'DITL' (21713, "Select by index position") {
    {
        {10, 10, 30, 170}, control { enabled, 21714 }; // 1
        {0, 0, 0, 0}, staticText { disabled, "" }; // 2
        {40, 10, 56, 300}, checkBox { enabled, "Search only within current selection" }; // 3
        {60, 10, 76, 300}, checkBox { enabled, "Leave current selection" }; // 4
    }
};
