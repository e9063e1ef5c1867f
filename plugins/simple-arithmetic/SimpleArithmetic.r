// The simple-arithmetic plug-in: its module descriptor and texts. It has no menu of its own; its work is done by
// automation tasks. The module's resources are numbered from its resource base, 21100.

resource 'MDIR' (21100) {
    ostype 'PLG+', ostype 'IMAR', word 0, word 0,
    byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 21100, word 21100
};
resource 'STR ' (21100) { "Simple Arithmetic" };

// The operations, in the order of their codes.
resource 'MENU' (21102, "Operations") {
    21102, textMenuProc, allEnabled, enabled, "",
    {
        "Add", noIcon, noKey, noMark, plain;
        "Subtract", noIcon, noKey, noMark, plain;
        "Multiply", noIcon, noKey, noMark, plain;
        "Divide", noIcon, noKey, noMark, plain;
    }
};

resource 'STR#' (21150, "Task names", purgeable) {
    "Arithmetic on the Current Layer";
    "Arithmetic on the Selected Layers";
};

resource 'STR#' (21151, "Task messages", purgeable) {
    "The layer's image type is not supported: only 8-bit grey, deep grey and 32-bit colour layers can take arithmetic."; // 1
    "The target document has no current layer."; // 2
    "The operation must be 1 (add), 2 (subtract), 3 (multiply) or 4 (divide): nothing was changed."; // 3
    "Division by zero is refused: nothing was changed."; // 4
    "The task's settings are damaged: nothing was changed."; // 5
};

resource 'STR#' (21152, "Set-up labels", purgeable) {
    "Operand:";
};
